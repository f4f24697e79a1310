// Drawing UTF-8 text in the character grid and the graph window: one glyph per
// display column from a font with ISO 10646 glyphs (a wide character takes its two
// columns, with U+FFFD and a blank when the font lacks it), combining marks drawn
// over the character before them, and the 8-bit fallback for a font without ISO
// 10646 glyphs (ISO 8859-1 as it is, anything else as "?"). An invalid byte shows
// U+FFFD ("?" in the fallback). ASCII text is drawn as before, in one request.
#include <cstring>
#include "format/utf8.h"
#include "x11/x11_private.h"

int font_is_unicode;

enum { TEXT_MAX = 1024 };  // glyphs drawn by one call; the grid is never wider

// Whether the loaded font has a glyph for cp: inside its ranges, with metrics.
static bool text_has_glyph(unsigned cp) {
  unsigned byte1 = cp >> 8, byte2 = cp & 0xFF;
  if (byte1 < font->min_byte1 || byte1 > font->max_byte1 || byte2 < font->min_char_or_byte2 ||
      byte2 > font->max_char_or_byte2)
    return false;
  if (!font->per_char)
    return true;
  unsigned per_row = font->max_char_or_byte2 - font->min_char_or_byte2 + 1;
  const XCharStruct &m =
      font->per_char[(byte1 - font->min_byte1) * per_row + byte2 - font->min_char_or_byte2];
  return m.width || m.ascent || m.descent || m.lbearing || m.rbearing;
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
  int n = 0;
  for (int i = 0; i < length && n < TEXT_MAX;) {
    unsigned cp;
    i += utf8_decode(text + i, length - i, &cp);
    int w = utf8_char_width(cp);
    if (w == 0)
      continue;
    cells[n++] = cp < 0x100 ? static_cast<char>(cp) : '?';
    if (w == 2 && n < TEXT_MAX)
      cells[n++] = ' ';
  }
  XDrawImageString(display, where, gc, x, y, cells, n);
}

void text_draw(Drawable where, GC gc, int x, int y, const char *text, int length) {
  if (length <= 0)
    return;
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
  int n = 0, n_marks = 0;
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
    // shows U+FFFD in its first column.
    cells[n++] = text_char2b(w == 2 ? text_glyph(UTF8_REPLACEMENT) : text_glyph(cp));
    if (w == 2)
      cells[n++] = text_char2b(' ');
  }
  XDrawImageString16(display, where, gc, x, y, cells, n);
  for (int k = 0; k < n_marks; k++)
    XDrawString16(display, where, gc, x + mark_col[k] * char_width, y, &marks[k], 1);
}

int text_width(const char *text, int length) {
  if (length <= 0)
    return 0;
  if (text_is_ascii(text, length))
    return XTextWidth(font, text, length);
  return utf8_width(text, length) * char_width;
}
