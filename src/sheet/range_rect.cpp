// Putting the two corners of a range in order and inside the table.
#include <algorithm>
#include "sheet/sheet.h"

CellRect table_rect(int row1, int col1, int row2, int col2) {
  CellRect r = rect_sorted(row1, col1, row2, col2);
  r.r1 = std::max(r.r1, 0);
  r.c1 = std::max(r.c1, 0);
  check_bounds(&r.r2, &r.c2);
  return r;
}

CellRect table_clip(int row1, int col1, int row2, int col2) {
  CellRect r = rect_sorted(row1, col1, row2, col2);
  r.r1 = std::max(r.r1, 0);
  r.c1 = std::max(r.c1, 0);
  r.r2 = std::min(r.r2, table.alloc_rows - 1);
  r.c2 = std::min(r.c2, table.alloc_cols - 1);
  return r;
}
