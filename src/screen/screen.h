// The window program's own interfaces: the X11 character screen, the command loop
// and the quit path. Only window-side files include this header.
#pragma once

// Runs the command loop until loop_running is 0.
void main_loop();
