// Random formula trees of every node kind, shaped as the grammar builds them and
// fed with NaN, infinities, huge and tiny numbers and odd texts: evaluation must
// always come back with a number or a text and a known error state, without
// creating cells (run under the sanitizers to catch the rest).
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include "eval_trees.h"
#include "fake_ui.h"

using namespace tree;

namespace {

// Builds random formula trees and evaluates each one both as a number and as text, over a sheet of
// mixed cells. any() recurses, spending one level of depth per operator, and ends in number(),
// text() or a reference into the 10 x 10 block that fill_block() fills. Trees and cell contents
// draw from the same generator, so an added or removed draw changes everything after it. A first
// batch of trees is built and freed before the cells are counted, because building creates the
// cells named; evaluation must then leave that count alone.
struct TreeMaker {
  std::mt19937 rng;
  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

  ExprNode *number() {
    // Besides plain numbers the list holds both infinities, NaN, a subnormal (1e-320) and values
    // just outside a 32-bit int at either end, which catch an unchecked conversion to int.
    static const double values[] = {0, -0.0, 1, -1, 0.5, 2.5, -2.5, 3, 12, 100, 1e308, -1e308, HUGE_VAL,
                                    -HUGE_VAL, NAN, 1e-320, 2147483648.0, -2147483649.0, 4e9, 1e15, 1e300};
    return n(values[pick(sizeof values / sizeof values[0])]);
  }
  ExprNode *text() {
    // The percent texts can reach OP_FMT as formats, and "\xff\x80" is not valid UTF-8, so the
    // case functions meet broken bytes too.
    static const char *const texts[] = {"", "abc", "%f", "%d", "%s%s", "A", "zz", "AB", "12.5x", "%999f",
                                        "%.3e%%", "x y", "\xff\x80", "echo"};
    return s(texts[pick(sizeof texts / sizeof texts[0])]);
  }
  ExprNode *leaf() {
    switch (pick(3)) {
    case 0: return number();
    case 1: return text();
    default: return ref(pick(10), pick(10));
    }
  }
  // The corners are drawn independently, so the first may lie below or to the right of the second.
  ExprNode *range_node(int kind) {
    return rng_node(kind, pick(10), pick(10), pick(10), pick(10));
  }
  // Inside this struct the plain name rng is the generator, so the tree builder has to be called
  // with its namespace.
  static ExprNode *rng_node(int kind, int r1, int c1, int r2, int c2) { return tree::rng(kind, r1, c1, r2, c2); }

  // One call in four stops early, so even the root can be a single leaf.
  ExprNode *any(int depth) {
    if (depth <= 0 || pick(4) == 0)
      return leaf();
    static const int unary[] = {OP_ACOS, OP_ASIN, OP_ATAN, OP_CEIL, OP_COS, OP_EXP, OP_FABS, OP_FLOOR,
                                OP_LN, OP_LOG, OP_SIN, OP_SQRT, OP_TAN, OP_DTR, OP_RTD, OP_RND, OP_HOUR,
                                OP_MINUTE, OP_SECOND, OP_MONTH, OP_DAY, OP_YEAR, OP_DATE, OP_NEG, OP_NOT,
                                OP_FIXED, OP_STON, OP_UPPER, OP_LOWER, OP_CAPITAL, OP_COLTOA, OP_ABS};
    static const int binary[] = {OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_POW, OP_LT, OP_EQ, OP_GT,
                                 OP_AND, OP_OR, OP_CONCAT, OP_HYPOT, OP_POWF, OP_ATAN2, OP_ROUND,
                                 OP_EQS, OP_FMT, OP_NVAL, OP_SVAL, OP_EXT};
    static const int ranges[] = {OP_SUM, OP_PROD, OP_AVG, OP_COUNT, OP_STDDEV, OP_RANGE_MIN, OP_RANGE_MAX};
    int d = depth - 1;
    switch (pick(10)) {
    case 0: case 1: return fn(unary[pick(sizeof unary / sizeof unary[0])], any(d));
    case 2: case 3: return op(binary[pick(sizeof binary / sizeof binary[0])], any(d), any(d));
    case 4: return range_node(ranges[pick(sizeof ranges / sizeof ranges[0])]);
    case 5: {
      static const int alt[] = {OP_PV, OP_FV, OP_PMT, OP_COND};
      static const int args[] = {OP_SUBSTR, OP_DTS, OP_TTS, OP_IF};
      return pick(2) ? fn3(alt[pick(4)], OP_ALT, any(d), any(d), any(d))
                     : fn3(args[pick(4)], OP_ARGS, any(d), any(d), any(d));
    }
    case 6: {
      // The range operand carries its function's own code plus OP_RANGE_ARG, so both nodes must
      // come from the same kind.
      static const int keyed[] = {OP_INDEX, OP_STINDEX, OP_LOOKUP};
      int kind = keyed[pick(3)];
      return new_node(kind, any(d), range_node(kind + OP_RANGE_ARG));
    }
    case 7: {
      int kind = pick(2) ? OP_HLOOKUP : OP_VLOOKUP;
      return new_node(kind, new_node(OP_ARGS, any(d), any(d)), range_node(kind + OP_RANGE_ARG));
    }
    case 8: {
      // The list nests to the left with a null at its end: two rounds give LIST(LIST(null, a), b).
      // No rounds leave it null, and the right operand below adds one more value, so the function
      // gets one to four.
      ExprNode *chain = nullptr;
      for (int i = pick(4); i > 0; i--)
        chain = new_node(OP_LIST, chain, any(d));
      return new_node(pick(2) ? OP_MAX : OP_MIN, chain, any(d));
    }
    default: {
      static const int bare[] = {OP_MYROW, OP_MYCOL, OP_NUMITER, OP_NOW};
      static const int matrix[] = {OP_MATRIX_ADD, OP_MATRIX_SUB, OP_MATRIX_INV, OP_MATRIX_MULT, OP_MATRIX_TRANS};
      if (pick(2))
        return fn(bare[pick(4)], nullptr);
      return op(matrix[pick(5)], range_node(OP_SUM), range_node(OP_SUM));
    }
    }
  }
};

// A 10 x 10 block of numbers, labels, cells in error and empty cells.
void fill_block(std::mt19937 &rng) {
  static const double values[] = {0, 1, -1, 2.5, 1e308, HUGE_VAL, NAN, 86400, 1e15};
  static const char *const labels[] = {"a", "x", "AB", "12", "", "%f"};
  for (int r = 0; r < 10; r++) {
    for (int c = 0; c < 10; c++) {
      // 0 gives a value only, 1 a label only, 2 both, 3 both with an error state, and 4 leaves the
      // place empty.
      unsigned k = rng() % 5;
      if (k == 4)
        continue;
      Cell *cell = lookup_cell(r, c);
      if (k != 1)
        put_value(r, c, values[rng() % 9]);
      if (k != 0)
        set_label(cell, labels[rng() % 6], -1);
      if (k == 3)
        cell->error = static_cast<uint8_t>(1 + rng() % 2);
    }
  }
}

int cell_count() {
  int n = 0;
  // Walks the allocated size, not just the filled block, so a cell created anywhere in the table
  // is noticed.
  for (int r = 0; r < table.alloc_rows; r++)
    for (int c = 0; c < table.alloc_cols; c++)
      n += cell_peek(r, c) != nullptr;
  return n;
}

TEST(EvalRobustness, RandomTreesAlwaysComeBack) {
  reset_sheet();
  extfun = 0;  // @ext only warns: no commands are run
  TreeMaker maker{std::mt19937(20261222)};
  fill_block(maker.rng);
  for (int i = 0; i < 100; i++)
    free_expr(maker.any(6));  // creates every cell a tree can name
  int cells = cell_count();
  for (int i = 0; i < 50000; i++) {
    ExprNode *e = maker.any(6);
    int type = expr_type(e);
    ASSERT_TRUE(type == 1 || type == 2);
    // eval_error is shared by both evaluators, so it is set back before each call; otherwise the
    // check below could pass or fail on an earlier result.
    eval_error = EVAL_OK;
    double v = eval_number(e);
    (void)v;
    ASSERT_TRUE(eval_error >= EVAL_OK && eval_error <= EVAL_INVALID);
    eval_error = EVAL_OK;
    // Both evaluators run on every tree whatever its type, so numeric trees are also asked for
    // text. Null is an allowed answer; a text returned is freed here.
    char *text = eval_string(e);
    ASSERT_TRUE(eval_error >= EVAL_OK && eval_error <= EVAL_INVALID);
    if (text) {
      ASSERT_LT(strlen(text), 100000u);
      zarnxfree(text);
    }
    free_expr(e);
    // The fake UI collects the warnings of evaluation, so it is emptied now and then during the
    // long run.
    if (i % 1000 == 0)
      fake_ui_reset();
  }
  EXPECT_EQ(cells, cell_count());
  EXPECT_EQ("", check_table_invariants());
}

}  // namespace
