// Keeping the command line aside and putting it back (see saved_line.h).
#include "formula/saved_line.h"

void line_keep(SavedLine *saved) {
  saved->line = line_buf_keep();
  saved->state = parser;
}

void line_restore(SavedLine *saved) {
  line_buf_restore(&saved->line);
  parser = saved->state;
}
