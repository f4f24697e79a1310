// Small builders for command tests: cells with numbers, labels and formulas made of
// references, and a compact text of a formula's references ("A5+$B$6", "@sum(A0:B2)")
// that names the cells the references point at now.
#pragma once
#include <string>
#include "formula/expr.h"
#include "sheet/sheet.h"

inline Cell *put_number(int row, int col, double v) {
  Cell *c = lookup_cell(row, col);
  c->value = v;
  c->flags |= CELL_VALID;
  return c;
}

inline Cell *put_label(int row, int col, const char *text) {
  Cell *c = lookup_cell(row, col);
  set_label(c, text, -1);
  return c;
}

inline ExprNode *ref(int row, int col, int flags = 0) {
  return new_ref_node(OP_REF, CellRef{flags, lookup_cell(row, col)});
}

inline ExprNode *num(double v) { return new_number_node(OP_NUMBER, v); }

inline ExprNode *add(ExprNode *a, ExprNode *b) { return new_node(OP_ADD, a, b); }

inline ExprNode *mul(ExprNode *a, ExprNode *b) { return new_node(OP_MUL, a, b); }

inline ExprNode *sum(int r1, int c1, int r2, int c2) {
  return new_range_node(OP_SUM, RangeRef{{0, lookup_cell(r1, c1)}, {0, lookup_cell(r2, c2)}});
}

// Gives the cell a formula (and a value, as a recalculation would have).
inline Cell *put_formula(int row, int col, ExprNode *e, double value = 0) {
  Cell *c = lookup_cell(row, col);
  free_expr(c->expr);
  c->expr = e;
  c->value = value;
  c->flags |= CELL_VALID;
  return c;
}

inline std::string ref_text(const CellRef &r) {
  std::string s;
  if (r.flags & FIXED_COL)
    s += "$";
  s += column_name(r.cell->col);
  if (r.flags & FIXED_ROW)
    s += "$";
  return s + std::to_string(r.cell->row);
}

inline std::string formula_text(const ExprNode *e) {
  if (!e)
    return "";
  if (is_range_op(e->op))
    return std::string(e->op == OP_SUM ? "@sum(" : "@range(") + ref_text(expr_range(e).first) + ":" +
           ref_text(expr_range(e).second) + ")";
  switch (e->op) {
  case OP_REF:
    return ref_text(expr_ref(e));
  case OP_NUMBER: {
    char buf[32];
    snprintf(buf, sizeof buf, "%g", e->e.k);
    return buf;
  }
  default:
    return formula_text(expr_left(e)) + std::string(1, (char)e->op) + formula_text(expr_right(e));
  }
}

// The formula of the cell now at (row, col), or "" when there is none.
inline std::string formula_at(int row, int col) {
  if (row >= table.alloc_rows || col >= table.alloc_cols || !cell_peek(row, col))
    return "";
  return formula_text(cell_peek(row, col)->expr);
}

inline Cell *slot(int row, int col) {
  if (row < 0 || col < 0 || row >= table.alloc_rows || col >= table.alloc_cols)
    return nullptr;
  return cell_peek(row, col);
}

inline std::string label_at(int row, int col) {
  Cell *c = slot(row, col);
  return c && c->label ? c->label : "";
}

inline int pull_count() { return pull_buffer.n; }
