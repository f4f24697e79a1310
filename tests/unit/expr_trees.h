// Test helpers for formula trees: builders for expected trees, a structural
// comparison, a dump that names every node (for failure messages), and the
// parsing of one formula text on its own.
#pragma once
#include <cstdio>
#include <string>
#include "formula/expr.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "formula/parser.h"
#include "sheet/sheet.h"

namespace trees {

inline ExprNode *k(double v) { return new_number_node(OP_NUMBER, v); }
inline ExprNode *s(const char *text) { return new_string_node(zarnxstrdup(text)); }
inline ExprNode *r(int row, int col, int flags = 0) {
  return new_ref_node(OP_REF, CellRef{flags, lookup_cell(row, col)});
}
inline ExprNode *bin(int op, ExprNode *a, ExprNode *b) { return new_node(op, a, b); }
inline ExprNode *un(int op, ExprNode *a) { return new_node(op, nullptr, a); }
inline ExprNode *fn0(int op) { return new_node(op, nullptr, nullptr); }
inline ExprNode *rng(int op, int r1, int c1, int r2, int c2, int f1 = 0, int f2 = 0) {
  return new_range_node(op, RangeRef{{f1, lookup_cell(r1, c1)}, {f2, lookup_cell(r2, c2)}});
}
// An OP_LIST chain of the elements in written order (linked backwards).
inline ExprNode *list(std::initializer_list<ExprNode *> elements) {
  ExprNode *chain = nullptr;
  for (ExprNode *e : elements)
    chain = new_node(OP_LIST, chain, e);
  return chain;
}

inline bool same_ref(const CellRef &a, const CellRef &b) {
  return a.flags == b.flags && a.cell == b.cell;
}

// Numbers compare exactly, or with printed set only as far as "%.15g" shows them.
inline bool same_number(double a, double b, bool printed) {
  if (a == b || (a != a && b != b))
    return true;
  if (!printed)
    return false;
  char ta[40], tb[40];
  snprintf(ta, sizeof ta, "%.15g", a);
  snprintf(tb, sizeof tb, "%.15g", b);
  return std::string(ta) == tb;
}

inline bool expr_equal(const ExprNode *a, const ExprNode *b, bool printed = false) {
  if (!a || !b)
    return a == b;
  if (a->op != b->op)
    return false;
  if (is_range_op(a->op))
    return same_ref(expr_range(a).first, expr_range(b).first) && same_ref(expr_range(a).second, expr_range(b).second);
  switch (a->op) {
    case OP_NUMBER: return same_number(a->e.k, b->e.k, printed);
    case OP_STRING: return std::string(a->e.s) == b->e.s;
    case OP_REF: return same_ref(expr_ref(a), expr_ref(b));
    default:
      return expr_equal(expr_left(a), expr_left(b), printed) &&
             expr_equal(expr_right(a), expr_right(b), printed);
  }
}

inline std::string dump_ref(const CellRef &ref) {
  if (!ref.cell)
    return "null";
  return std::string(ref.flags & FIXED_COL ? "$" : "") + column_name(ref.cell->col) +
         (ref.flags & FIXED_ROW ? "$" : "") + std::to_string(ref.cell->row);
}

// Every node as (code children...), leaves by value.
inline std::string dump(const ExprNode *e) {
  if (!e)
    return "nil";
  if (is_range_op(e->op))
    return "[" + std::to_string(e->op) + " " + dump_ref(expr_range(e).first) + ":" +
           dump_ref(expr_range(e).second) + "]";
  char num[40];
  switch (e->op) {
    case OP_NUMBER: snprintf(num, sizeof num, "%.17g", e->e.k); return num;
    case OP_STRING: return std::string("\"") + e->e.s + "\"";
    case OP_REF: return dump_ref(expr_ref(e));
    default: {
      std::string code = e->op < 256 ? std::string(1, char(e->op)) : std::to_string(e->op);
      return "(" + code + " " + dump(expr_left(e)) + " " + dump(expr_right(e)) + ")";
    }
  }
}

// Parses text as one whole formula; null (and the error reported) when it is not.
// A blank goes first so that the statement words are not looked up.
inline ExprNode *parse_text(const char *text) {
  line_buf_reserve(strlen(text) + 2);
  snprintf(line_buf, size_t(line_buf_size), " %s", text);
  line_pos = 1;
  parser_start();
  ExprNode *e = parse_formula();
  if (e && !parser_at_end()) {
    free_expr(e);
    e = nullptr;
  }
  if (parser.string_owned)
    zarnxfree(parser.value.sval);
  parser.string_owned = 0;
  return e;
}

// The text of a tree printed from the start of an empty line.
inline std::string print(ExprNode *e) {
  line_pos = 0;
  line_buf[0] = '\0';
  expr_to_text(e, 0);
  return std::string(line_buf, size_t(line_pos));
}

}  // namespace trees
