// Drawing UTF-8 text on the character grid with an Xft cell font: each glyph at its
// own cell (so the grid holds whatever the font's advances are), a wide character
// centred on its two cells, a combining mark centred over the cell before it, each
// from the first font that has it (x11_font.cpp finds them). A character no font has
// shows U+FFFD in its first column. A run is drawn on its background box and clipped
// to it, as image text is with a core font, so no glyph leaves ink outside the box.
#include "format/utf8.h"
#include "x11/x11_private.h"
#include "x11/x11_xft.h"

enum { RUN_MAX = 1024 };  // columns drawn by one call; the grid is never wider

static XftDraw *main_draw, *graph_draw;  // made on first use in each window
static XftColor black_color, white_color;
static bool colors_made;

// --- where and in what colour ---

static XftDraw *xft_draw_of(Drawable where) {
  XftDraw *&draw = where == main_window ? main_draw : graph_draw;
  if (draw && XftDrawDrawable(draw) != where)
    XftDrawChange(draw, where);
  if (!draw) {
    int screen = DefaultScreen(display);
    draw = XftDrawCreate(display, where, DefaultVisual(display, screen),
                         DefaultColormap(display, screen));
  }
  return draw;
}

void xft_release_drawable(Drawable where) {
  if (graph_draw && XftDrawDrawable(graph_draw) == where) {
    XftDrawDestroy(graph_draw);
    graph_draw = nullptr;
  }
}

static const XftColor *xft_color(bool white) {
  if (!colors_made) {
    int screen = DefaultScreen(display);
    XRenderColor black{0, 0, 0, 0xFFFF}, whole{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    XftColorAllocValue(display, DefaultVisual(display, screen), DefaultColormap(display, screen),
                       &black, &black_color);
    XftColorAllocValue(display, DefaultVisual(display, screen), DefaultColormap(display, screen),
                       &whole, &white_color);
    colors_made = true;
  }
  return white ? &white_color : &black_color;
}

// --- glyphs ---

static XftFont *ascii_font;        // the font ascii_glyphs belong to
static FT_UInt ascii_glyphs[128];  // the cell font's glyph of each ASCII character, 0 for none

static XftFont *xft_ascii_font(unsigned cp, FT_UInt *glyph) {
  if (ascii_font != xft_font) {
    for (unsigned c = 0; c < 128; c++)
      ascii_glyphs[c] = XftCharIndex(display, xft_font, c);
    ascii_font = xft_font;
  }
  *glyph = ascii_glyphs[cp];
  return *glyph ? xft_font : nullptr;
}

// The font and glyph that show cp; null when no font has it.
static XftFont *xft_glyph(unsigned cp, FT_UInt *glyph) {
  XftFont *f = cp < 128 ? xft_ascii_font(cp, glyph) : xft_font_for(cp);
  if (f && cp >= 128)
    *glyph = XftCharIndex(display, f, cp);
  return f;
}

static XGlyphInfo xft_extents(XftFont *f, FT_UInt glyph) {
  XGlyphInfo info;
  XftGlyphExtents(display, f, &glyph, 1, &info);
  return info;
}

// The glyphs of one run, each placed at its pixel origin.
struct XftRun {
  XftGlyphFontSpec specs[2 * RUN_MAX];
  int n = 0;
  int cols = 0;
};

static void xft_run_add(XftRun *run, XftFont *f, FT_UInt glyph, int x, int y) {
  run->specs[run->n++] = XftGlyphFontSpec{f, glyph, static_cast<short>(x), static_cast<short>(y)};
}

// A combining mark: its ink centred over the cell before it.
static void xft_run_mark(XftRun *run, unsigned cp, int x, int y) {
  FT_UInt glyph;
  XftFont *f = run->cols > 0 ? xft_font_for(cp) : nullptr;
  if (!f)
    return;
  glyph = XftCharIndex(display, f, cp);
  XGlyphInfo info = xft_extents(f, glyph);
  int centre = x + (run->cols - 1) * char_width + char_width / 2;
  xft_run_add(run, f, glyph, centre + info.x - info.width / 2, y);
}

// A character of one or two columns at the run's next column; a wide one is
// centred on its two cells when its advance is narrower.
static void xft_run_char(XftRun *run, unsigned cp, int width, int x, int y) {
  run->cols += width;
  if (cp == ' ')
    return;
  FT_UInt glyph = 0;
  XftFont *f = xft_glyph(cp, &glyph);
  int left = x + (run->cols - width) * char_width;
  if (!f) {
    f = xft_glyph(UTF8_REPLACEMENT, &glyph);  // in the first column
  } else if (width == 2) {
    int advance = xft_extents(f, glyph).xOff;
    if (advance < 2 * char_width)
      left += (2 * char_width - advance) / 2;
  }
  if (f)
    xft_run_add(run, f, glyph, left, y);
}

// --- drawing ---

void xft_text_draw(Drawable where, bool inverse, int x, int y, const char *text, int length) {
  static XftRun run;
  run.n = run.cols = 0;
  for (int i = 0; i < length && run.cols < RUN_MAX;) {
    unsigned cp;
    i += utf8_decode(text + i, length - i, &cp);
    int width = utf8_char_width(cp);
    if (width == 0)
      xft_run_mark(&run, cp, x, y);
    else
      xft_run_char(&run, cp, width == 2 && run.cols + 1 < RUN_MAX ? 2 : 1, x, y);
  }
  if (run.cols == 0)
    return;
  XRectangle box{static_cast<short>(x), static_cast<short>(y - xft_font->ascent),
                 static_cast<unsigned short>(run.cols * char_width),
                 static_cast<unsigned short>(char_height)};
  XFillRectangle(display, where, inverse ? normal_gc : inverse_gc, box.x, box.y, box.width,
                 box.height);
  if (run.n == 0)
    return;
  XftDraw *draw = xft_draw_of(where);
  XftDrawSetClipRectangles(draw, 0, 0, &box, 1);
  XftDrawGlyphFontSpec(draw, xft_color(inverse), run.specs, run.n);
}
