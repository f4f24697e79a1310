// A line of text drawn in a band of one text row, scrolled sideways so that one
// character of it shows, with "<" or ">" in the column of a side that is cut: the
// line being edited and the answers of the prompts. Counts display columns (a wide
// character takes two, a combining mark none), never bytes.
#include "text/utf8.h"
#include "session/screen.h"

// Columns of the character at byte offset at (at least 1: a cut text's "_" or a
// control character still takes its column).
static int scroll_char_cols(const char *text, int length, int at) {
  unsigned cp;
  utf8_decode(text + at, length - at, &cp);
  int w = utf8_char_width(cp);
  return w > 0 ? w : 1;
}

// The start of the character that the one at byte offset at is drawn with: a
// combining mark is drawn over the character before it.
static int scroll_cluster_start(const char *text, int length, int at) {
  while (at > 0) {
    unsigned cp;
    utf8_decode(text + at, length - at, &cp);
    if (utf8_char_width(cp) != 0)
      break;
    at = static_cast<int>(utf8_prev(text, length, at));
  }
  return at;
}

// The first character that starts at column col or right of it.
static int scroll_byte_from(const char *text, int length, int col) {
  int b = static_cast<int>(utf8_col_to_byte(text, length, col));
  if (b < length && utf8_byte_to_col(text, length, b) < col)
    b += static_cast<int>(utf8_cut(text + b, length - b, 2));  // past a wide character's half
  return b;
}

void scrolled_line_draw(int row, int col, int width, const char *text, int length, int at,
                        int cursor) {
  if (width <= 0 || length <= 0)
    return;
  if (at >= length)
    at = length - 1;  // (an edit position past the line's end shows on its mark)
  if (at < 0)
    at = 0;
  at = scroll_cluster_start(text, length, at);
  int total = utf8_width(text, length);
  int at_col = utf8_byte_to_col(text, length, at);
  int at_cols = scroll_char_cols(text, length, at);
  int from = 0;  // the first column of the text in the band
  if (total > width && at_col + at_cols > width - 1)
    from = at_col + at_cols - (width - 1);  // the character ends in the last column but one
  if (from > at_col)
    from = at_col;
  bool cut_left = from > 0, cut_right = from + width < total;
  int first = scroll_byte_from(text, length, from + (cut_left ? 1 : 0));
  int first_col = utf8_byte_to_col(text, length, first) - from;
  int room = width - first_col - (cut_right ? 1 : 0);
  int shown = room > 0 ? static_cast<int>(utf8_cut(text + first, length - first, room)) : 0;
  if (shown > 0)
    draw_text(row, col + first_col, text + first, shown, TEXT_NORMAL);
  if (cut_left)
    draw_text(row, col, "<", 1, TEXT_NORMAL);
  if (cut_right)
    draw_text(row, col + width - 1, ">", 1, TEXT_NORMAL);
  if (cursor && at_col - from + at_cols <= width) {
    int n = static_cast<int>(utf8_cut(text + at, length - at, at_cols));
    draw_text(row, col + at_col - from, text + at, n > 0 ? n : 1, TEXT_INVERSE);
  }
}
