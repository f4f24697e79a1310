// Inverting a square range by Gauss-Jordan elimination on the augmented matrix
// [I | A]. A zero pivot is swapped with the first later row that has a non-zero
// entry in its column; when there is none the matrix is singular.
#include "frontend.h"
#include "matrix/matrix_cells.h"
#include "sheet/sheet.h"

enum { WORK_COLS = 2 * INVERT_LIMIT };
typedef double InvertTable[INVERT_LIMIT][WORK_COLS];

// Left half the identity, right half the source (no number counts as 0).
static void invert_load(const CellRect &src, InvertTable w) {
  int n = matrix_rows(src);
  for (int i = 0; i < n; i++)
    for (int q = 0; q < 2 * n; q++)
      w[i][q] = q == i ? 1.0 : 0.0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      if (!matrix_number(src.r1 + i, src.c1 + j, &w[i][n + j]))
        w[i][n + j] = 0.0;
}

// Makes (p, c) non-zero by exchanging row p with a later row; -1 when none can.
static int invert_pivot(InvertTable w, int n, int p, int c) {
  if (w[p][c] != 0.0)
    return 0;
  for (int r = p + 1; r < n; r++)
    if (w[r][c] != 0.0) {
      for (int q = 0; q < 2 * n; q++) {
        double t = w[p][q];
        w[p][q] = w[r][q];
        w[r][q] = t;
      }
      return 0;
    }
  return -1;
}

// Elimination over the right half; the left half ends as the inverse. 0, or -1
// for a singular matrix.
static int matrix_gauss_jordan(InvertTable w, int n) {
  for (int c = n; c < 2 * n; c++) {
    int p = c - n;
    if (invert_pivot(w, n, p, c) < 0)
      return -1;
    double pivot = w[p][c];
    for (int q = 0; q < 2 * n; q++)
      w[p][q] /= pivot;
    for (int r = 0; r < n; r++) {
      if (r == p)
        continue;
      for (int q = 0; q < 2 * n; q++)
        if (q != c)
          w[r][q] -= w[p][q] * w[r][c];
    }
  }
  return 0;
}

// The sizes in the order they are reported; 0 when the source can be inverted.
static int invert_check(const CellRect &dest, const CellRect &src) {
  if (matrix_rows(dest) != matrix_rows(src) || matrix_cols(dest) != matrix_cols(src)) {
    show_error("Size of source and destination matrices don't match");
    return -1;
  }
  if (matrix_rows(src) != matrix_cols(src)) {
    show_error("Only a square matrix can be inverted");
    return -1;
  }
  if (matrix_rows(src) > INVERT_LIMIT) {
    show_error("Matrices larger than %d x %d can't be inverted", INVERT_LIMIT, INVERT_LIMIT);
    return -1;
  }
  return 0;
}

// Every result cell gets its element; a numeric source cell is its template.
static void invert_write(const CellRect &dest, const CellRect &src, InvertTable w) {
  int n = matrix_rows(src);
  Cell *tmpl[INVERT_LIMIT][INVERT_LIMIT];
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      double v;
      tmpl[i][j] = matrix_number(src.r1 + i, src.c1 + j, &v) ? matrix_snapshot(src.r1 + i, src.c1 + j) : nullptr;
    }
  matrix_erase(dest, "invert matrix");
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      matrix_write(dest.r1 + i, dest.c1 + j, tmpl[i][j], src.r1 + i, src.c1 + j, 1, w[i][j]);
      matrix_free_snapshot(tmpl[i][j]);
    }
  matrix_done();
}

void matrix_invert() {
  char buf[64];
  MatrixPos pos[4];
  const char *answer = matrix_ask(buf, sizeof buf, "invert [dest_range src_range] ", 28);
  if (!answer)
    return;  // cancelled
  if (parse_range_pair(answer, pos) < 0) {
    show_error("Input syntax error");
    return;
  }
  CellRect dest = matrix_rect(pos[0], pos[1]), src = matrix_rect(pos[2], pos[3]);
  if (invert_check(dest, src) < 0)
    return;
  InvertTable w;
  invert_load(src, w);
  if (matrix_gauss_jordan(w, matrix_rows(src)) < 0) {
    show_error("Matrix is singular");
    return;
  }
  invert_write(dest, src, w);
}
