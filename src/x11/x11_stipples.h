// The fill patterns the window draws bars and pie slices with (pattern 1..20 of
// window.h's graph fills): plain data, no X type.
#pragma once

struct Stipple {
  int width, height;
  const unsigned char *bits;  // rows padded to whole bytes, low bit leftmost
};
extern const Stipple graph_pie_stipples[20];
