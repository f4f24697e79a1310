// ncursesw for the files of src/tty. Its key macros take names the window's key
// codes use too (KEY_LEFT, KEY_HOME ...): their values are kept as CURSES_KEY_*
// and the macros undefined, so that session/window.h means its own codes.
#pragma once
#include <curses.h>

enum {
  CURSES_KEY_LEFT = KEY_LEFT,
  CURSES_KEY_RIGHT = KEY_RIGHT,
  CURSES_KEY_UP = KEY_UP,
  CURSES_KEY_DOWN = KEY_DOWN,
  CURSES_KEY_HOME = KEY_HOME,
  CURSES_KEY_END = KEY_END,
  CURSES_KEY_NEXT = KEY_NEXT,
};
#undef KEY_LEFT
#undef KEY_RIGHT
#undef KEY_UP
#undef KEY_DOWN
#undef KEY_HOME
#undef KEY_END
#undef KEY_NEXT
