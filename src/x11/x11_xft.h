// The Xft side of the cell font, for the files of src/x11 that draw with it: the
// font fontconfig matched for -fn and the fonts it finds for what that one lacks.
#pragma once
#include <X11/Xft/Xft.h>

extern XftFont *xft_font;  // the cell font when it is drawn by Xft, else null

// The font that draws cp: the cell font when it has it, else a font fontconfig
// matches for cp at the cell font's pixel size (found once, then kept); null when
// no font on the machine has it.
XftFont *xft_font_for(unsigned cp);
