// The range functions (@sum, @prod, @avg, @count, @stddev, @max and @min over a
// rectangle) and @max/@min over a list of expressions.
#include <algorithm>
#include <cmath>
#include "formula/eval_functions.h"

CellRect range_bounds(const ExprCorners *range) {
  return rect_sorted(range->first.cell->row, range->first.cell->col, range->second.cell->row,
                     range->second.cell->col);
}

// The corners in order, cut to the allocated table.
static CellRect range_in_table(const ExprCorners *range) {
  CellRect b = range_bounds(range);
  if (b.r2 >= table.alloc_rows) b.r2 = table.alloc_rows - 1;
  if (b.c2 >= table.alloc_cols) b.c2 = table.alloc_cols - 1;
  return b;
}

// What one pass over a rectangle gathers from the cells that take part.
struct RangeTotals {
  int count;
  double sum, product;
  double largest, smallest;
};

static void range_add(RangeTotals *t, const Cell *cell) {
  double v = cell->value;
  if (cell->error)
    eval_error = EVAL_INVALID;
  if (t->count == 0) {
    t->largest = v;
    t->smallest = v;
  } else {
    if (v > t->largest) t->largest = v;
    if (v < t->smallest) t->smallest = v;
  }
  t->count++;
  t->sum += v;
  t->product *= v;
}

// Visits the rectangle row by row; only existing cells with a value take part.
static RangeTotals range_totals(const ExprCorners *range) {
  RangeTotals t = {0, 0.0, 1.0, 0.0, 0.0};
  CellRect b = range_in_table(range);
  for (int r = b.r1; r <= b.r2; r++) {
    Cell *const *row = table.rows[r];
    for (int c = b.c1, end = std::min(b.c2, row_vec_cols(row) - 1); c <= end; c++) {
      const Cell *cell = row[c];
      if (cell && (cell->flags & CELL_VALID))
        range_add(&t, cell);
    }
  }
  return t;
}

// Sample standard deviation in two passes: the mean first, then the squares of
// the differences from it, less the square of their sum, which takes out what
// rounding left in the mean. The one-pass n*q - s^2 cancels away every digit of
// data with a large common offset (100000003 and 100000005 gave 0).
static double range_stddev(const ExprCorners *range, const RangeTotals *t) {
  if (t->count < 2)
    return 0.0;
  double n = t->count, mean = t->sum / n, squares = 0.0, deviations = 0.0;
  CellRect b = range_in_table(range);
  for (int r = b.r1; r <= b.r2; r++)
    for (int c = b.c1, end = std::min(b.c2, table_row_cols(r) - 1); c <= end; c++) {
      const Cell *cell = table.rows[r][c];
      if (!cell || !(cell->flags & CELL_VALID))
        continue;
      double d = cell->value - mean;
      squares += d * d;
      deviations += d;
    }
  double spread = (squares - deviations * deviations / n) / (n - 1.0);
  return spread < 0.0 ? 0.0 : sqrt(spread);
}

double range_function(int op, const ExprCorners *range) {
  RangeTotals t = range_totals(range);
  switch (op) {
  case OP_SUM: return t.sum;
  case OP_PROD: return t.product;
  case OP_COUNT: return t.count;
  case OP_AVG: return t.count ? t.sum / t.count : 0.0;
  case OP_STDDEV: return range_stddev(range, &t);
  case OP_RANGE_MAX: return t.largest;
  case OP_RANGE_MIN: return t.smallest;
  default: eval_error = EVAL_ERROR; return 0.0;
  }
}

// @max(e1, e2, ...) and @min. The first expression sits in right; left is the
// list chain, whose top is the element written last. An error raised before
// them in the formula stays.
double list_extreme(int op, ExprNode *node) {
  double best = eval_number(expr_right(node));
  for (ExprNode *item = expr_left(node); item; item = expr_left(item)) {
    double v = eval_number(expr_right(item));
    if (op == OP_MAX ? v > best : v < best)
      best = v;
  }
  return best;
}
