// Which screen the program draws on: the X window or the terminal it was started
// from. Chosen once by the option parsing, before open_screen; session/window.h is
// then passed to that screen (screens.cpp).
#pragma once

enum ScreenKind { SCREEN_X11, SCREEN_TERMINAL };
extern ScreenKind screen_kind;  // SCREEN_X11 unless -t was given
