// The parse-error report shared by the grammar and the lexer: the message with the
// line cut in two at the point reached, "<=" between the halves.
#include <cstdio>
#include <cstring>
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"

// At most this much of the line stands on either side of the "<=": a line of a
// file may be far longer than a typed one, and the message line shows little.
enum { ERROR_CONTEXT = LINE_BUF_SIZE - 1 };

// Only the first report of a key is shown: a message already on the line stays.
void parse_error(const char *message) {
  parse_error_count++;
  if (message_shown)
    return;
  int length = int(strnlen(line_buf, size_t(line_buf_size) - 1));
  int split = line_pos < 0 ? 0 : (line_pos > length ? length : line_pos);
  int from = split > ERROR_CONTEXT ? split - ERROR_CONTEXT : 0;
  int to = length - split > ERROR_CONTEXT ? split + ERROR_CONTEXT : length;
  char text[2 * ERROR_CONTEXT + 256];
  snprintf(text, sizeof text, "%s: %.*s<=%.*s", message, split - from, line_buf + from, to - split,
           line_buf + split);
  show_note(text);
}
