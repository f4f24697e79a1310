// Builders of formula trees for the evaluator tests, shaped as the grammar
// builds them, and helpers that evaluate a tree and free it.
#pragma once
#include <string>
#include "formula/formula.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

namespace tree {

inline ExprNode *n(double v) { return new_number_node(OP_NUMBER, v); }
inline ExprNode *s(const char *text) { return new_string_node(zarnxstrdup(text)); }
inline ExprNode *ref(int row, int col) { return new_ref_node(OP_REF, CellRef{0, lookup_cell(row, col)}); }
inline ExprNode *op(int kind, ExprNode *left, ExprNode *right) { return new_node(kind, left, right); }
inline ExprNode *fn(int kind, ExprNode *arg) { return new_node(kind, nullptr, arg); }
inline ExprNode *fn2(int kind, ExprNode *a, ExprNode *b) { return new_node(kind, a, b); }
// Functions of three arguments whose last two sit in a pair node.
inline ExprNode *fn3(int kind, int pair_kind, ExprNode *a, ExprNode *b, ExprNode *c) {
  return new_node(kind, a, new_node(pair_kind, b, c));
}
inline ExprNode *pv(int kind, ExprNode *a, ExprNode *b, ExprNode *c) { return fn3(kind, OP_ALT, a, b, c); }
inline ExprNode *dts(double m, double d, double y) { return fn3(OP_DTS, OP_ARGS, n(m), n(d), n(y)); }
inline ExprNode *tts(double h, double m, double s) { return fn3(OP_TTS, OP_ARGS, n(h), n(m), n(s)); }
inline ExprNode *cond(ExprNode *c, ExprNode *a, ExprNode *b) { return fn3(OP_COND, OP_ALT, c, a, b); }
inline ExprNode *iff(ExprNode *c, ExprNode *a, ExprNode *b) { return fn3(OP_IF, OP_ARGS, c, a, b); }
inline RangeRef range(int r1, int c1, int r2, int c2) {
  return RangeRef{{0, lookup_cell(r1, c1)}, {0, lookup_cell(r2, c2)}};
}
inline ExprNode *rng(int kind, int r1, int c1, int r2, int c2) {
  return new_range_node(kind, range(r1, c1, r2, c2));
}
// A function whose range operand hangs in right: @index, @stindex, @lookup.
inline ExprNode *ranged(int kind, ExprNode *left, int r1, int c1, int r2, int c2) {
  return new_node(kind, left, rng(kind + OP_RANGE_ARG, r1, c1, r2, c2));
}
// @hlookup and @vlookup: left = (key, offset).
inline ExprNode *hv(int kind, ExprNode *key, int r1, int c1, int r2, int c2, double offset) {
  return new_node(kind, new_node(OP_ARGS, key, n(offset)), rng(kind + OP_RANGE_ARG, r1, c1, r2, c2));
}
// @max(first, rest...): the list chain is linked backwards from the last element.
inline ExprNode *list(int kind, std::initializer_list<ExprNode *> items) {
  auto it = items.begin();
  ExprNode *first = *it++, *chain = nullptr;
  for (; it != items.end(); ++it)
    chain = new_node(OP_LIST, chain, *it);
  return new_node(kind, chain, first);
}

}  // namespace tree

// Evaluates a tree from a clean error state and frees it.
struct NumberResult {
  double value;
  int error;
};
inline NumberResult eval_and_free(ExprNode *e) {
  eval_error = EVAL_OK;
  double v = eval_number(e);
  free_expr(e);
  return {v, eval_error};
}

struct StringResult {
  bool null;
  std::string text;
  int error;
};
inline StringResult eval_string_and_free(ExprNode *e) {
  eval_error = EVAL_OK;
  char *s = eval_string(e);
  free_expr(e);
  StringResult r{s == nullptr, s ? s : "", eval_error};
  if (s)
    zarnxfree(s);
  return r;
}

inline Cell *put_value(int row, int col, double v) {
  Cell *c = lookup_cell(row, col);
  c->value = v;
  c->flags |= CELL_VALID;
  return c;
}
inline Cell *put_text(int row, int col, const char *text) {
  Cell *c = lookup_cell(row, col);
  set_label(c, text, -1);
  return c;
}
