// Multiplying two ranges into a third. Operand positions without a number count
// as 0, so every element keeps its place in the product.
#include "frontend.h"
#include "matrix/matrix_cells.h"
#include "sheet/sheet.h"

// The operand values; positions without a number hold 0.
static void multiply_load(const CellRect &r, double m[MULTIPLY_LIMIT][MULTIPLY_LIMIT]) {
  for (int i = 0; i < matrix_rows(r); i++)
    for (int j = 0; j < matrix_cols(r); j++)
      if (!matrix_number(r.r1 + i, r.c1 + j, &m[i][j]))
        m[i][j] = 0.0;
}

// The sizes in the order they are reported; 0 when they allow the product.
static int multiply_check(const CellRect r[3]) {
  if (matrix_cols(r[0]) != matrix_rows(r[1])) {
    show_error("The size of two matrices doesn't match,cann't multply");
    return -1;
  }
  if (matrix_rows(r[2]) != matrix_rows(r[0]) || matrix_cols(r[2]) != matrix_cols(r[1])) {
    show_error("Size of source and destination matrices don't match");
    return -1;
  }
  if (matrix_rows(r[0]) > MULTIPLY_LIMIT || matrix_cols(r[0]) > MULTIPLY_LIMIT ||
      matrix_cols(r[1]) > MULTIPLY_LIMIT) {
    show_error("Matrices larger than %d x %d can't be multiplied", MULTIPLY_LIMIT, MULTIPLY_LIMIT);
    return -1;
  }
  return 0;
}

void matrix_multiply() {
  CellRect r[3];
  if (matrix_ask_operands(r) < 0 || multiply_check(r) < 0)
    return;
  static double a[MULTIPLY_LIMIT][MULTIPLY_LIMIT], b[MULTIPLY_LIMIT][MULTIPLY_LIMIT];
  multiply_load(r[0], a);
  multiply_load(r[1], b);
  int rows = matrix_rows(r[0]), inner = matrix_cols(r[0]), cols = matrix_cols(r[1]);
  double product[MULTIPLY_LIMIT][MULTIPLY_LIMIT];
  Cell *tmpl[MULTIPLY_LIMIT][MULTIPLY_LIMIT];
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) {
      double sum = 0.0;
      for (int k = 0; k < inner; k++)
        sum += a[i][k] * b[k][j];
      product[i][j] = sum;
      // The template: the cell in the first operand's row and the second's column.
      double v;
      int trow = r[0].r1 + i, tcol = r[1].c1 + j;
      tmpl[i][j] = matrix_number(trow, tcol, &v) ? matrix_snapshot(trow, tcol) : nullptr;
    }
  matrix_erase(r[2], "multiply matrices");
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) {
      matrix_write(r[2].r1 + i, r[2].c1 + j, tmpl[i][j], r[0].r1 + i, r[1].c1 + j, 1, product[i][j]);
      matrix_free_snapshot(tmpl[i][j]);
    }
  matrix_done();
}
