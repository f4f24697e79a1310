// The display format of columns: width, precision and format kind ("format" lines).
#include <algorithm>
#include "frontend.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// A column at or beyond the table's edge grows the table; when it cannot, the
// column is lowered to the last one.
static int col_reach(int col) {
  if (col < 0)
    return 0;
  if (col >= table.alloc_cols && !grow_table(TABLE_ADD_COLS, 0, col))
    return table.alloc_cols - 1;
  return std::min(col, table.alloc_cols - 1);
}

void format_cols(int col1, int col2, int width, int precision, int kind) {
  col1 = col_reach(col1);
  col2 = col_reach(col2);
  if (col1 > col2)
    std::swap(col1, col2);
  // What is cut to its limit is applied all the same: the one message says so (a
  // second message would hide the first on the message line).
  int widest = screen_cols - 6;
  bool too_wide = width > widest;
  width = std::max(std::min(width, widest), 1);
  bool too_precise = precision > width;
  precision = std::max(std::min(precision, width), 0);
  if (too_wide && too_precise)
    show_error("Format too large - Maximum = %d, Precision too large: width %d and precision %d "
               "applied", widest, width, precision);
  else if (too_wide)
    show_error("Format too large - Maximum = %d: width %d applied", widest, width);
  else if (too_precise)
    show_error("Precision too large: precision %d applied", precision);
  if (undo_recording)
    undo_record_col_attrs(col1, col2);
  for (int c = col1; c <= col2; c++) {
    table.col_width[c] = width;
    table.col_precision[c] = precision;
    table.col_format[c] = kind;
  }
  redraw_all++;
  modified++;
}
