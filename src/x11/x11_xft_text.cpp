// Drawing UTF-8 text on the character grid with an Xft cell font: each glyph at its
// own cell (so the grid holds whatever the font's advances are), a wide character
// centred on its two cells, a combining mark centred over the cell before it, each
// from the first font that has it (x11_font.cpp finds them). A character no font has
// shows U+FFFD in its first column. A run is drawn on its background box, as image
// text is with a core font, and clipped to it when a glyph's ink would reach out of
// it: no glyph leaves ink outside the box, where no later redraw would clear it.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>
#include "text/utf8.h"
#include "x11/x11_private.h"
#include "x11/x11_xft.h"

enum { RUN_MAX = 1024 };  // columns drawn by one call; the grid is never wider

static XftDraw *main_draw, *graph_draw;  // made on first use in each window
static bool main_clipped, graph_clipped;  // a clip is set on the draw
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
    graph_clipped = false;
  }
}

// Clips to the box, or lets the clip go (a request only when it was set).
static void xft_clip(Drawable where, XftDraw *draw, const XRectangle *box) {
  bool &clipped = where == main_window ? main_clipped : graph_clipped;
  if (box)
    XftDrawSetClipRectangles(draw, 0, 0, box, 1);
  else if (clipped)
    XftDrawSetClip(draw, nullptr);
  clipped = box != nullptr;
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

static XGlyphInfo xft_extents(XftFont *f, FT_UInt glyph) {
  XGlyphInfo info;
  XftGlyphExtents(display, f, &glyph, 1, &info);
  return info;
}

// Whether the glyph's ink reaches above or below the text box of its baseline.
static bool xft_glyph_tall(XftFont *f, FT_UInt glyph) {
  XGlyphInfo info = xft_extents(f, glyph);
  return info.y > xft_font->ascent || info.height - info.y > xft_font->descent;
}

static XftFont *ascii_font;        // the font ascii_glyphs belong to
static FT_UInt ascii_glyphs[128];  // the cell font's glyph of each ASCII character, 0 for none
static bool ascii_tall[128];       // xft_glyph_tall of each

static XftFont *xft_ascii_font(unsigned cp, FT_UInt *glyph) {
  if (ascii_font != xft_font) {
    for (unsigned c = 0; c < 128; c++) {
      ascii_glyphs[c] = XftCharIndex(display, xft_font, c);
      ascii_tall[c] = ascii_glyphs[c] && xft_glyph_tall(xft_font, ascii_glyphs[c]);
    }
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

// The glyphs of one run, each placed at its pixel origin.
struct XftRun {
  XftGlyphFontSpec specs[2 * RUN_MAX];
  int n = 0;
  int cols = 0;
  bool tall = false;  // a glyph's ink reaches above or below the box
};

static void xft_run_add(XftRun *run, XftFont *f, FT_UInt glyph, int x, int y, bool tall) {
  run->specs[run->n++] = XftGlyphFontSpec{f, glyph, static_cast<short>(x), static_cast<short>(y)};
  run->tall = run->tall || tall;
}

// Whether the ink of the run's glyphs stays inside box: above and below as each
// glyph was checked, and the first and last glyphs' sides (the others' ink may reach
// into a neighbour's cell, which the box holds too).
static bool xft_run_fits(const XftRun *run, const XRectangle &box) {
  if (run->tall)
    return false;
  for (const XftGlyphFontSpec *g : {&run->specs[0], &run->specs[run->n - 1]}) {
    XGlyphInfo info = xft_extents(g->font, g->glyph);
    int left = g->x - info.x;
    if (left < box.x || left + info.width > box.x + box.width)
      return false;
  }
  return true;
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
  xft_run_add(run, f, glyph, centre + info.x - info.width / 2, y, xft_glyph_tall(f, glyph));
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
    xft_run_add(run, f, glyph, left, y, cp < 128 && f == xft_font ? ascii_tall[cp] : xft_glyph_tall(f, glyph));
}

// --- glyphs held back ---

// A request of glyphs costs the server much more than a glyph in it, and Xft has the
// server gather each request's glyphs in a mask as large as their extent, so the
// glyphs of the main window's runs in one text row wait here, in one list per
// colour, and go in one request each when a run of another row comes, anything else
// is to be drawn, the program is about to wait, or a run is to be drawn over a cell
// whose glyphs still wait. Backgrounds are filled at once.
enum { PENDING_MAX = 2 * RUN_MAX, PENDING_WORDS = RUN_MAX / 64 };

struct XftPending {
  XftGlyphFontSpec specs[PENDING_MAX];
  int n = 0;
};
static XftPending pending[2];              // black glyphs, white glyphs
static int pending_row = -1;               // their text row; -1 when none waits
static uint64_t pending_cells[PENDING_WORDS];  // the columns of the row they cover

void xft_text_flush() {
  for (int white = 0; white < 2; white++)
    if (pending[white].n) {
      XftDraw *draw = xft_draw_of(main_window);
      xft_clip(main_window, draw, nullptr);
      XftDrawGlyphFontSpec(draw, xft_color(white), pending[white].specs, pending[white].n);
      pending[white].n = 0;
    }
  if (pending_row >= 0)
    std::fill_n(pending_cells, PENDING_WORDS, 0);
  pending_row = -1;
}

// Whether a cell of columns [col, col + cols) of row has glyphs waiting.
static bool xft_pending_taken(int row, int col, int cols) {
  if (row != pending_row)
    return false;
  for (int c = col; c < col + cols; c++)
    if (pending_cells[c / 64] >> (c % 64) & 1)
      return true;
  return false;
}

// Adds the run's glyphs, its cells [col, col + run->cols) of row, to those waiting.
static void xft_pending_add(const XftRun *run, bool white, int row, int col) {
  if (row != pending_row || pending[white].n + run->n > PENDING_MAX)
    xft_text_flush();
  pending_row = row;
  for (int c = col; c < col + run->cols; c++)
    pending_cells[c / 64] |= uint64_t(1) << (c % 64);
  XftPending &list = pending[white];
  std::copy_n(run->specs, run->n, list.specs + list.n);
  list.n += run->n;
}

// --- cells that show only the background ---

// A cleared row is white until something is drawn on it; a run of the normal
// colours over such cells needs no background of its own (the sheet is drawn so
// after each full clear). Per text row: whether it was cleared, and the columns
// drawn on since. Only what the program itself cleared counts.
struct XftRowState {
  bool cleared = false;
  uint64_t drawn[PENDING_WORDS] = {};
};
static std::vector<XftRowState> row_states;
static int cleared_below = -1;  // every row from here down was cleared; -1 none

static XftRowState &xft_row_state(int row) {
  while (static_cast<int>(row_states.size()) <= row) {
    XftRowState state;
    state.cleared = cleared_below >= 0 && static_cast<int>(row_states.size()) >= cleared_below;
    row_states.push_back(state);
  }
  return row_states[row];
}

void xft_rows_cleared(int first, int last) {
  if (last < 0) {
    cleared_below = first;
    last = std::max(first, static_cast<int>(row_states.size()) - 1);
  }
  for (int r = first; r <= last; r++) {
    XftRowState &state = xft_row_state(r);
    state.cleared = true;
    std::fill_n(state.drawn, PENDING_WORDS, 0);
  }
}

// Marks the cells as drawn on (drawn true) or as filled with the background again.
static void xft_cells_mark(int row, int col, int cols, bool drawn) {
  XftRowState &state = xft_row_state(row);
  if (!drawn && !state.cleared)
    return;
  for (int c = col; c < col + cols && c < RUN_MAX; c++) {
    uint64_t bit = uint64_t(1) << (c % 64);
    state.drawn[c / 64] = drawn ? state.drawn[c / 64] | bit : state.drawn[c / 64] & ~bit;
  }
}

void xft_text_forget() {
  xft_text_flush();
  row_states.clear();
  cleared_below = -1;
}

void xft_cells_drawn(int row, int col, int cols) {
  if (row >= 0 && col >= 0)
    xft_cells_mark(row, col, cols, true);
}

static bool xft_cells_blank(int row, int col, int cols) {
  if (col + cols > RUN_MAX)
    return false;
  const XftRowState &state = xft_row_state(row);
  if (!state.cleared)
    return false;
  for (int c = col; c < col + cols; c++)
    if (state.drawn[c / 64] >> (c % 64) & 1)
      return false;
  return true;
}

// --- drawing ---

void xft_text_draw(Drawable where, bool inverse, int x, int y, const char *text, int length) {
  static XftRun run;
  run.n = run.cols = 0;
  run.tall = false;
  // as many columns as X's 16-bit coordinates and sizes hold
  int cols_max = x < -32768 || x >= 32767 ? 0 : std::min({int(RUN_MAX), (32767 - x) / char_width, 65535 / char_width});
  for (int i = 0; i < length && run.cols < cols_max;) {
    unsigned cp;
    i += utf8_decode(text + i, length - i, &cp);
    int width = utf8_char_width(cp);
    if (width == 0)
      xft_run_mark(&run, cp, x, y);
    else
      xft_run_char(&run, cp, width == 2 && run.cols + 1 < cols_max ? 2 : 1, x, y);
  }
  if (run.cols == 0)
    return;
  XRectangle box{static_cast<short>(x), static_cast<short>(y - xft_font->ascent),
                 static_cast<unsigned short>(run.cols * char_width),
                 static_cast<unsigned short>(char_height)};
  // where the main window's runs lie on the grid (all of them do), the cells they
  // cover; only those in the first RUN_MAX columns wait or skip their background
  int row = (box.y - 2) / char_height, col = box.x / char_width;
  bool in_grid = where == main_window && box.y >= 2 && (box.y - 2) % char_height == 0 &&
                 box.x >= 0 && box.x % char_width == 0;
  bool on_grid = in_grid && col + run.cols <= RUN_MAX;
  if (where == main_window && (!on_grid || xft_pending_taken(row, col, run.cols)))
    xft_text_flush();  // the background must not cover glyphs still to come
  if (!on_grid || inverse || !xft_cells_blank(row, col, run.cols))
    XFillRectangle(display, where, inverse ? normal_gc : inverse_gc, box.x, box.y, box.width,
                   box.height);
  if (in_grid)
    xft_cells_mark(row, col, run.cols, inverse || run.n > 0);  // blanks on white: background
  if (run.n == 0)
    return;
  bool fits = xft_run_fits(&run, box);
  if (on_grid && fits) {
    xft_pending_add(&run, inverse, row, col);
    return;
  }
  XftDraw *draw = xft_draw_of(where);
  xft_clip(where, draw, fits ? nullptr : &box);
  XftDrawGlyphFontSpec(draw, xft_color(inverse), run.specs, run.n);
}
