// Drawing UTF-8 text in the character grid and the graph window: one glyph per
// display column from a font with ISO 10646 glyphs, combining marks drawn over the
// character before them, and the 8-bit fallback for a font without ISO 10646
// glyphs (ISO 8859-1 as it is, anything else as "?"). A wide character takes its
// two columns: drawn from a double-width ISO 10646 font that pairs with the cell
// font (the same height, exactly twice the width: 18x18ja with 9x18, 12x13ja with
// 6x13) when one has it, else as U+FFFD and a blank. An invalid byte shows U+FFFD
// ("?" in the fallback). ASCII text is drawn as before, in one request. An Xft
// cell font draws in x11_xft_text.cpp instead.
#include <cstdlib>
#include <cstring>
#include "text/utf8.h"
#include "x11/x11_private.h"
#include "x11/x11_xft.h"

int font_is_unicode;

enum { TEXT_MAX = 1024 };  // glyphs drawn by one call; the grid is never wider

// Whether a font has a glyph for cp: inside its ranges, with metrics.
static bool text_font_has_glyph(const XFontStruct *f, unsigned cp) {
  unsigned byte1 = cp >> 8, byte2 = cp & 0xFF;
  if (cp > 0xFFFF || byte1 < f->min_byte1 || byte1 > f->max_byte1 ||
      byte2 < f->min_char_or_byte2 || byte2 > f->max_char_or_byte2)
    return false;
  if (!f->per_char)
    return true;
  unsigned per_row = f->max_char_or_byte2 - f->min_char_or_byte2 + 1;
  const XCharStruct &m = f->per_char[(byte1 - f->min_byte1) * per_row + byte2 - f->min_char_or_byte2];
  return m.width || m.ascent || m.descent || m.lbearing || m.rbearing;
}

static bool text_has_glyph(unsigned cp) { return text_font_has_glyph(font, cp); }

// ---- the double-width fonts ----

enum { WIDE_FONTS_MAX = 4 };  // 18x18ja and 18x18ko pair with 9x18, for instance

// Looked for the first time a wide character is drawn; null entries past the end.
static XFontStruct *wide_fonts[WIDE_FONTS_MAX];
static bool wide_fonts_looked_for;

// The pixel size the cell font was made for (its height when it does not say).
static unsigned long text_pixel_size() {
  Atom pixel_size = XInternAtom(display, "PIXEL_SIZE", True);
  unsigned long value;
  if (pixel_size != None && XGetFontProperty(font, pixel_size, &value) && value > 0)
    return value;
  return static_cast<unsigned long>(font->ascent + font->descent);
}

// A font pairs with the cell font when its glyphs fill two cells exactly.
static bool text_font_pairs(const XFontStruct *f) {
  return f->max_bounds.width == 2 * char_width && f->min_bounds.width == 2 * char_width &&
         f->ascent + f->descent == font->ascent + font->descent;
}

// Field k (1 foundry ... 7 pixel size ... 12 average width) of a font name, as a
// number; -1 when it is missing or no number.
static long text_name_field(const char *name, int k) {
  for (int i = 0; i < k; i++) {
    name = strchr(name, '-');
    if (!name)
      return -1;
    name++;
  }
  char *end;
  long value = strtol(name, &end, 10);
  return end != name && (*end == '-' || *end == '\0') ? value : -1;
}

// The ISO 10646 fonts of the cell font's pixel size and twice its width. The
// names come from a list with every size left open, where the server names each
// bitmap font by its own size: asking for the size outright would also bring
// bitmaps it scales to that size from other fonts.
static void text_find_wide_fonts() {
  wide_fonts_looked_for = true;
  long pixels = static_cast<long>(text_pixel_size()), tenths = 20L * char_width;
  int count = 0;
  char **names = XListFonts(display, "-*-*-*-*-*-*-*-*-*-*-c-*-iso10646-1", 4096, &count);
  int taken[WIDE_FONTS_MAX];  // the names of wide_fonts[0..n), which a list may repeat
  int n = 0;
  for (int i = 0; i < count && n < WIDE_FONTS_MAX; i++) {
    if (text_name_field(names[i], 7) != pixels || text_name_field(names[i], 12) != tenths)
      continue;
    bool again = false;
    for (int k = 0; k < n; k++)
      again = again || strcmp(names[i], names[taken[k]]) == 0;
    XFontStruct *f = again ? nullptr : XLoadQueryFont(display, names[i]);
    if (f && text_font_pairs(f)) {
      taken[n] = i;
      wide_fonts[n++] = f;
    } else if (f) {
      XFreeFont(display, f);
    }
  }
  if (names)
    XFreeFontNames(names);
}

// The double-width font that draws cp, or null.
static XFontStruct *text_wide_font(unsigned cp) {
  if (!wide_fonts_looked_for)
    text_find_wide_fonts();
  for (XFontStruct *f : wide_fonts)
    if (f && text_font_has_glyph(f, cp))
      return f;
  return nullptr;
}

// Wide characters waiting to be drawn over the two blanks left for each.
struct WideGlyph {
  int col;  // the first of its two columns
  unsigned cp;
  XFontStruct *font;
};

// Draws them with their fonts, the box of each on the cells' box (the two fonts'
// baselines may differ), then gives the GC its font back.
static void text_draw_wide(Drawable where, GC gc, int x, int y, const WideGlyph *glyphs, int n) {
  if (n == 0)
    return;
  for (int k = 0; k < n; k++) {
    const WideGlyph &g = glyphs[k];
    XSetFont(display, gc, g.font->fid);
    XChar2b c{static_cast<unsigned char>(g.cp >> 8), static_cast<unsigned char>(g.cp & 0xFF)};
    XDrawImageString16(display, where, gc, x + g.col * char_width, y - font->ascent + g.font->ascent,
                       &c, 1);
  }
  XSetFont(display, gc, font->fid);
}

// The glyph that shows cp in a column of its own ("?" when even U+FFFD is missing).
static unsigned text_glyph(unsigned cp) {
  if (cp <= 0xFFFF && text_has_glyph(cp))
    return cp;
  return text_has_glyph(UTF8_REPLACEMENT) ? unsigned(UTF8_REPLACEMENT) : '?';
}

static XChar2b text_char2b(unsigned cp) {
  return XChar2b{static_cast<unsigned char>(cp >> 8), static_cast<unsigned char>(cp & 0xFF)};
}

static bool text_is_ascii(const char *text, int length) {
  for (int i = 0; i < length; i++)
    if (static_cast<unsigned char>(text[i]) >= 0x80)
      return false;
  return true;
}

// The 8-bit fallback: one byte per column.
static void text_draw_8bit(Drawable where, GC gc, int x, int y, const char *text, int length) {
  char cells[TEXT_MAX];
  WideGlyph wide[TEXT_MAX / 2];
  int n = 0, n_wide = 0;
  for (int i = 0; i < length && n < TEXT_MAX;) {
    unsigned cp;
    i += utf8_decode(text + i, length - i, &cp);
    int w = utf8_char_width(cp);
    if (w == 0)
      continue;
    XFontStruct *wide_font = w == 2 && n + 1 < TEXT_MAX ? text_wide_font(cp) : nullptr;
    if (wide_font)
      wide[n_wide++] = WideGlyph{n, cp, wide_font};
    cells[n++] = cp < 0x100 && !wide_font ? static_cast<char>(cp) : wide_font ? ' ' : '?';
    if (w == 2 && n < TEXT_MAX)
      cells[n++] = ' ';
  }
  XDrawImageString(display, where, gc, x, y, cells, n);
  text_draw_wide(where, gc, x, y, wide, n_wide);
}

void text_draw(Drawable where, GC gc, int x, int y, const char *text, int length) {
  if (length <= 0)
    return;
  if (xft_font) {
    xft_text_draw(where, gc == inverse_gc, x, y, text, length);
    return;
  }
  if (text_is_ascii(text, length)) {
    XDrawImageString(display, where, gc, x, y, text, length);
    return;
  }
  if (!font_is_unicode) {
    text_draw_8bit(where, gc, x, y, text, length);
    return;
  }
  XChar2b cells[TEXT_MAX], marks[TEXT_MAX];
  int mark_col[TEXT_MAX];
  WideGlyph wide[TEXT_MAX / 2];
  int n = 0, n_marks = 0, n_wide = 0;
  for (int i = 0; i < length && n < TEXT_MAX - 1;) {
    unsigned cp;
    i += utf8_decode(text + i, length - i, &cp);
    int w = utf8_char_width(cp);
    if (w == 0) {
      if (n > 0 && cp <= 0xFFFF && text_has_glyph(cp)) {
        mark_col[n_marks] = n - 1;
        marks[n_marks++] = text_char2b(cp);
      }
      continue;
    }
    // A character cell font draws every glyph one column wide: a wide character
    // comes from a double-width font over two blanks, or shows U+FFFD in its first
    // column.
    XFontStruct *wide_font = w == 2 ? text_wide_font(cp) : nullptr;
    if (wide_font)
      wide[n_wide++] = WideGlyph{n, cp, wide_font};
    cells[n++] = text_char2b(wide_font ? ' ' : w == 2 ? text_glyph(UTF8_REPLACEMENT) : text_glyph(cp));
    if (w == 2)
      cells[n++] = text_char2b(' ');
  }
  XDrawImageString16(display, where, gc, x, y, cells, n);
  text_draw_wide(where, gc, x, y, wide, n_wide);
  for (int k = 0; k < n_marks; k++)
    XDrawString16(display, where, gc, x + mark_col[k] * char_width, y, &marks[k], 1);
}

int text_width(const char *text, int length) {
  if (length <= 0)
    return 0;
  if (!xft_font && text_is_ascii(text, length))
    return XTextWidth(font, text, length);
  return utf8_width(text, length) * char_width;
}

// A core font's box reaches from the baseline up by its ascent, so the grid's fixed
// offsets fit the default font's descent of 3. An Xft font's box is put where that
// one's is, from 2 pixels into the row, and its baseline below by the font's ascent:
// the cleared bands and the cursor box keep their places on the boxes whatever the
// font's descent.
int text_row_baseline(int row) {
  if (xft_font)
    return row * char_height + 2 + xft_font->ascent;
  return (row + 1) * char_height - 1;
}

void text_flush() {
  if (xft_font)
    xft_text_flush();
}
