// Putting the two corners of a range in order and inside the table.
#include <algorithm>
#include "sheet/sheet.h"

CellRect table_rect(int row1, int col1, int row2, int col2) {
  CellRect r = {std::min(row1, row2), std::min(col1, col2), std::max(row1, row2),
                std::max(col1, col2)};
  r.row1 = std::max(r.row1, 0);
  r.col1 = std::max(r.col1, 0);
  check_bounds(&r.row2, &r.col2);
  return r;
}
