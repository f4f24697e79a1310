// The help screens ('?' in the command loop).
#pragma once

void show_help();
