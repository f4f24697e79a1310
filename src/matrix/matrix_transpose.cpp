// Transposing a range into another: each result cell is a copy of its source.
#include "frontend.h"
#include "matrix/matrix_cells.h"
#include "sheet/sheet.h"

// Asks "dest_range src_range"; 0 with both rectangles, -1 after the message.
static int transpose_ask(CellRect *dest, CellRect *src) {
  char buf[64];
  MatrixPos pos[4];
  const char *answer = matrix_ask(buf, sizeof buf, "transpose [dest_range src_range] ", 28);
  if (!answer)
    return -1;  // cancelled
  if (parse_range_pair(answer, pos) < 0) {
    show_error("Input syntax");
    return -1;
  }
  *dest = matrix_rect(pos[0], pos[1]);
  *src = matrix_rect(pos[2], pos[3]);
  return 0;
}

void matrix_transpose() {
  CellRect dest, src;
  if (transpose_ask(&dest, &src) < 0)
    return;
  int rows = matrix_rows(src), cols = matrix_cols(src);
  if (rows != matrix_cols(dest) || cols != matrix_rows(dest)) {
    show_error("Destination matrix range, source matrix range don't match");
    return;
  }
  // The sources are copied before the erase, so an overlap reads the old cells.
  Cell **copies = static_cast<Cell **>(zarnxmalloc(sizeof(Cell *) * rows * cols));
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++)
      copies[i * cols + j] = matrix_snapshot(src.r1 + i, src.c1 + j);
  matrix_erase(dest, "transpose matrix");
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) {
      Cell *copy = copies[i * cols + j];
      matrix_write(dest.r1 + j, dest.c1 + i, copy, src.r1 + i, src.c1 + j, 0, 0.0);
      matrix_free_snapshot(copy);
    }
  zarnxfree(copies);
  matrix_done();
}
