// The fill patterns the screens draw bars and pie slices with (pattern 1..20 of
// window.h's graph fills), kept beside that interface because both screens draw
// them: plain data, no X or curses type.
#pragma once

struct Stipple {
  int width, height;
  const unsigned char *bits;  // rows padded to whole bytes, low bit leftmost
};
extern const Stipple graph_pie_stipples[20];
