// Finding a cell by position or key: @index and @stindex, @lookup, @hlookup and
// @vlookup, @nval and @sval; and expr_type, which tells string formulas from
// numeric ones (the lookups use it to pick the kind of key).
#include <cctype>
#include <cstring>
#include "formula/eval_functions.h"
#include "frontend.h"

// --- expression type ---

int expr_type(ExprNode *node) {
  if (!node)
    return 1;
  switch (node->op) {
  case OP_CONCAT: case OP_STRING: case OP_DATE: case OP_FMT: case OP_SUBSTR: case OP_EXT:
  case OP_SVAL: case OP_STINDEX: case OP_UPPER: case OP_LOWER: case OP_CAPITAL:
    return 2;
  case OP_COND: case OP_IF:
    return expr_right(node) ? expr_type(expr_left(expr_right(node))) : 1;
  case OP_FIXED:
    return expr_type(expr_right(node));
  case OP_REF: {
    const Cell *cell = node->e.v.cell;
    if (cell->expr)
      return (cell->flags & CELL_STREXPR) ? 2 : 1;
    return cell->label ? 2 : 1;
  }
  default:
    return 1;
  }
}

// --- @index and @stindex ---

enum { INDEX_FOUND, INDEX_OUTSIDE, INDEX_TWO_DIMENSIONS };

// The cell of a one-row or one-column range at position i (from 1).
static int index_slot(int i, const ExprCorners *range, Cell **out) {
  CellRect b = range_bounds(range);
  long long step = static_cast<long long>(i) - 1;
  *out = nullptr;
  if (b.r1 == b.r2) {
    if (step < 0 || b.c1 + step > b.c2) return INDEX_OUTSIDE;
    *out = cell_peek(b.r1, b.c1 + step);
    return INDEX_FOUND;
  }
  if (b.c1 == b.c2) {
    if (step < 0 || b.r1 + step > b.r2) return INDEX_OUTSIDE;
    *out = cell_peek(b.r1 + step, b.c1);
    return INDEX_FOUND;
  }
  return INDEX_TWO_DIMENSIONS;
}

double index_value(ExprNode *index, const ExprCorners *range) {
  Cell *cell;
  int found = index_slot(eval_trunc_int(eval_number(index)), range, &cell);
  if (found == INDEX_TWO_DIMENSIONS) {
    show_error(" range specified to @index");
    eval_error = EVAL_ERROR;
    return 0.0;
  }
  if (!cell || !(cell->flags & CELL_VALID))
    return 0.0;
  if (cell->error)
    eval_error = EVAL_INVALID;
  return cell->value;
}

char *stindex_text(ExprNode *index, const ExprCorners *range) {
  Cell *cell;
  int found = index_slot(eval_trunc_int(eval_number(index)), range, &cell);
  if (found == INDEX_TWO_DIMENSIONS) {
    show_error("range specified to @stindex");
    eval_error = EVAL_ERROR;
    return nullptr;
  }
  if (!cell)
    return nullptr;
  if (cell->error)
    eval_error = EVAL_INVALID;
  return cell->label ? zarnxstrdup(cell->label) : nullptr;
}

// --- @lookup, @hlookup, @vlookup ---

// How a search walks its range and where it finds the answer of a hit: a
// coordinate either follows the hit or sits at a fixed place.
struct LookupWalk {
  CellRect b;
  int row_step, col_step;
  bool row_follows, col_follows;
  long long row_at, col_at;
};

static LookupWalk lookup_walk(int op, int offset, const ExprCorners *range) {
  LookupWalk w = {range_bounds(range), 0, 0, true, true, 0, 0};
  bool one_row = w.b.r1 == w.b.r2, one_col = w.b.c1 == w.b.c2;
  if (op == OP_LOOKUP) {
    if (one_col) { w.row_step = 1; w.col_follows = false; w.col_at = w.b.c1 + 1LL; }
    if (one_row) { w.col_step = 1; w.row_follows = false; w.row_at = w.b.r1 + 1LL; }
  } else if (op == OP_HLOOKUP && offset != 0) {
    w.col_step = 1; w.row_follows = false; w.row_at = w.b.r1 + static_cast<long long>(offset);
  } else if (op == OP_VLOOKUP && offset != 0) {
    w.row_step = 1; w.col_follows = false; w.col_at = w.b.c1 + static_cast<long long>(offset);
  }
  return w;
}

static bool lookup_outside_table(long long row, long long col) {
  return row < 0 || col < 0 || row >= table.alloc_rows || col >= table.alloc_cols;
}

// Numeric key: the entry of the last key not greater than the search key.
static double lookup_number(const LookupWalk *w, ExprNode *key_node) {
  double key = eval_number(key_node), result = 0.0;
  for (int r = w->b.r1, c = w->b.c1; r <= w->b.r2 && c <= w->b.c2;
       r += w->row_step, c += w->col_step) {
    const Cell *cell = cell_peek(r, c);
    if (!cell || !(cell->flags & CELL_VALID))
      continue;
    if (!(cell->value <= key))
      break;
    long long rr = w->row_follows ? r : w->row_at, rc = w->col_follows ? c : w->col_at;
    if (lookup_outside_table(rr, rc)) {
      show_error(" range specified to @[hv]lookup");
      eval_error = EVAL_ERROR;
      result = cell->value;
      continue;
    }
    // An empty entry belongs to this key all the same: its answer is 0.
    const Cell *answer = cell_peek(rr, rc);
    result = 0.0;
    if (answer && (answer->flags & CELL_VALID)) {
      result = answer->value;
      if (answer->error)
        eval_error = EVAL_INVALID;
    }
  }
  return result;
}

// The answer belonging to a key cell that matched a string key.
static double lookup_string_answer(const LookupWalk *w, const Cell *match, int r, int c) {
  long long rr = w->row_follows ? r : w->row_at, rc = w->col_follows ? c : w->col_at;
  if (lookup_outside_table(rr, rc)) {
    show_error(" range specified to @[hv]lookup");
    eval_error = EVAL_ERROR;
    return (match->flags & CELL_VALID) ? match->value : 0.0;
  }
  const Cell *answer = cell_peek(rr, rc);
  if (!answer)
    return 0.0;
  if (answer->error)
    eval_error = EVAL_INVALID;
  return (answer->flags & CELL_VALID) ? answer->value : 0.0;
}

// String key: the first cell whose label equals the key exactly.
static double lookup_string(const LookupWalk *w, ExprNode *key_node) {
  char *key = eval_string(key_node);
  double result = 0.0;
  for (int r = w->b.r1, c = w->b.c1; key && r <= w->b.r2 && c <= w->b.c2;
       r += w->row_step, c += w->col_step) {
    const Cell *cell = cell_peek(r, c);
    if (cell && cell->label && strcmp(cell->label, key) == 0) {
      result = lookup_string_answer(w, cell, r, c);
      break;
    }
  }
  if (key)
    zarnxfree(key);
  return result;
}

// A range that is neither one row nor one column (or an offset of 0) gives a
// walk that would not advance: it yields 0 with an error instead. An error
// raised before the lookup in the formula stays.
double lookup_value(int op, ExprNode *key, int offset, const ExprCorners *range) {
  LookupWalk w = lookup_walk(op, offset, range);
  if (w.row_step == 0 && w.col_step == 0) {
    eval_error = EVAL_ERROR;
    return 0.0;
  }
  return expr_type(key) == 2 ? lookup_string(&w, key) : lookup_number(&w, key);
}

// --- @nval and @sval ---

// Column number of one or two letters in either case; -1 for anything else
// (so "a1" or "[" names no column rather than some column further right).
static int nval_column(const char *text) {
  size_t n = strlen(text);
  if (n < 1 || n > 2)
    return -1;
  for (size_t i = 0; i < n; i++)
    if (!isalpha(static_cast<unsigned char>(text[i])))
      return -1;
  int first = toupper(static_cast<unsigned char>(text[0])) - 'A';
  if (n == 1)
    return first;
  return (first + 1) * 26 + toupper(static_cast<unsigned char>(text[1])) - 'A';
}

// Finds the cell named by a column text and a row number without creating it;
// the row (right) is evaluated first. Null when there is no such cell.
static Cell *nval_cell(ExprNode *col_node, ExprNode *row_node) {
  int row = eval_trunc_int(floor(eval_number(row_node)));
  char *letters = eval_string(col_node);
  if (!letters) {
    eval_error = EVAL_ERROR;
    return nullptr;
  }
  int col = nval_column(letters);
  zarnxfree(letters);
  Cell *cell = cell_peek(row, col);
  if (cell && cell->error)
    eval_error = EVAL_INVALID;
  return cell;
}

double nval_value(ExprNode *col, ExprNode *row) {
  const Cell *cell = nval_cell(col, row);
  return cell && (cell->flags & CELL_VALID) ? cell->value : 0.0;
}

char *sval_text(ExprNode *col, ExprNode *row) {
  const Cell *cell = nval_cell(col, row);
  return zarnxstrdup(cell && cell->label ? cell->label : "");
}
