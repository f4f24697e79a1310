// Keeping the command line aside and putting it back (see saved_line.h).
#include "formula/saved_line.h"
#include <cstring>
#include "formula/formula.h"

void line_keep(SavedLine *saved) {
  memcpy(saved->text, line_buf, LINE_BUF_SIZE);
  saved->pos = line_pos;
  saved->truncated = line_truncated;
  saved->state = parser;
}

void line_restore(const SavedLine *saved) {
  memcpy(line_buf, saved->text, LINE_BUF_SIZE);
  line_pos = saved->pos;
  line_truncated = saved->truncated;
  parser = saved->state;
}
