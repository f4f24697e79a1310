// The parse-error report shared by the grammar and the lexer: the message with the
// line cut in two at the point reached, "<=" between the halves.
#include <cstdio>
#include <cstring>
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"

// Only the first report of a key is shown: a message already on the line stays.
void parse_error(const char *message) {
  parse_error_count++;
  if (message_shown)
    return;
  int length = int(strnlen(line_buf, LINE_BUF_SIZE - 1));
  int split = line_pos < 0 ? 0 : (line_pos > length ? length : line_pos);
  char text[LINE_BUF_SIZE + 256];
  snprintf(text, sizeof text, "%s: %.*s<=%.*s", message, split, line_buf, length - split,
           line_buf + split);
  show_note(text);
}
