// Keys sent on a connection of the test's own, for the cases the session's input
// cannot serve: a key after which the window is gone (the session would wait for
// the window to be idle), and a keysym the server's keymap lacks.
#pragma once
#include <gtest/gtest.h>
#include "e2e_harness.h"
// After gtest: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Presses a key (with Control or Shift held when asked) on a connection of our
// own, without the session's wait for idleness: for keys after which the window
// is gone.
inline void press_key_and_leave(KeySym sym, KeySym modifier = 0) {
  Display *d = XOpenDisplay(e2e_display_name());
  ASSERT_NE(d, nullptr);
  KeyCode held = modifier ? XKeysymToKeycode(d, modifier) : 0, code = XKeysymToKeycode(d, sym);
  if (held)
    XTestFakeKeyEvent(d, held, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  if (held)
    XTestFakeKeyEvent(d, held, False, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
}

// Types a keysym the server's keymap lacks: binds it to a keycode without keysyms
// first (the program hears of it through MappingNotify), then presses that key.
inline void press_unmapped_keysym(KeySym sym) {
  Display *d = XOpenDisplay(e2e_display_name());
  ASSERT_NE(d, nullptr);
  int min, max, per;
  XDisplayKeycodes(d, &min, &max);
  KeySym *map = XGetKeyboardMapping(d, min, max - min + 1, &per);
  int spare = 0;
  for (int code = max; code >= min && !spare; code--) {
    bool empty = true;
    for (int i = 0; i < per; i++)
      empty = empty && map[(code - min) * per + i] == NoSymbol;
    if (empty)
      spare = code;
  }
  XFree(map);
  ASSERT_NE(spare, 0);
  KeySym both[2] = {sym, sym};  // the same keysym with and without Shift
  XChangeKeyboardMapping(d, spare, 2, both, 1);
  XSync(d, False);
  XTestFakeKeyEvent(d, spare, True, CurrentTime);
  XTestFakeKeyEvent(d, spare, False, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
}

