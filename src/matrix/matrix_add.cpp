// Adding and subtracting two ranges element by element into a third.
#include "frontend.h"
#include "matrix/matrix_cells.h"
#include "sheet/sheet.h"

int matrix_ask_operands(CellRect rect[3]) {
  static const char *const prompts[3] = {"1st matrix range:", "2nd matrix range:",
                                         "result matrix range:"};
  for (int k = 0; k < 3; k++) {
    char buf[64];
    MatrixPos pos[2];
    const char *answer = matrix_ask(buf, sizeof buf, prompts[k], 15);
    if (!answer)
      return -1;  // cancelled: nothing to say, nothing changed
    if (parse_range(answer, pos) < 0) {
      show_error("Input syntax error");
      return -1;
    }
    rect[k] = matrix_rect(pos[0], pos[1]);
  }
  return 0;
}

// One result element: a copy of the first operand's cell holding a + b or a - b,
// or an empty cell unless both operands hold numbers.
struct SumCell {
  Cell *tmpl;
  int has_value;
  double value;
};

// The sizes in the order they are reported; 0 when they allow the operation.
static int elementwise_check(const CellRect r[3], int sign) {
  int rows = matrix_rows(r[0]), cols = matrix_cols(r[0]);
  if (rows != matrix_rows(r[1]) || cols != matrix_cols(r[1])) {
    show_error(sign > 0 ? "Size of two matrices don't match, can't be added"
                        : "Size of two matrices don't match, can't be subtracted");
    return -1;
  }
  if (rows != matrix_rows(r[2]) || cols != matrix_cols(r[2])) {
    show_error("Size of source and destination matrices don't match");
    return -1;
  }
  return 0;
}

// Every element is read before the erase, so the result may overlap an operand.
static SumCell *elementwise_read(const CellRect r[3], int sign) {
  int rows = matrix_rows(r[0]), cols = matrix_cols(r[0]);
  SumCell *sums = static_cast<SumCell *>(zarnxmalloc(sizeof(SumCell) * rows * cols));
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) {
      SumCell &s = sums[i * cols + j];
      double a, b;
      s.has_value = matrix_number(r[0].r1 + i, r[0].c1 + j, &a) && matrix_number(r[1].r1 + i, r[1].c1 + j, &b);
      s.value = s.has_value ? (sign > 0 ? a + b : a - b) : 0.0;
      s.tmpl = s.has_value ? matrix_snapshot(r[0].r1 + i, r[0].c1 + j) : nullptr;
    }
  return sums;
}

static void matrix_elementwise(int sign) {
  CellRect r[3];
  if (matrix_ask_operands(r) < 0 || elementwise_check(r, sign) < 0)
    return;
  SumCell *sums = elementwise_read(r, sign);
  matrix_erase(r[2], sign > 0 ? "add matrices" : "subtract matrices");
  int rows = matrix_rows(r[0]), cols = matrix_cols(r[0]);
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) {
      SumCell &s = sums[i * cols + j];
      matrix_write(r[2].r1 + i, r[2].c1 + j, s.tmpl, r[0].r1 + i, r[0].c1 + j, s.has_value, s.value);
      matrix_free_snapshot(s.tmpl);
    }
  zarnxfree(sums);
  matrix_done();
}

void matrix_add() { matrix_elementwise(1); }

void matrix_subtract() { matrix_elementwise(-1); }
