// Expression trees: the constructors and the node free list, freeing, copying with
// relative references moved (and "fixed" operands left alone), the constant test.
#include <gtest/gtest.h>
#include <cstring>
#include "formula/expr.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

namespace {

// Builds trees with the node constructors, then checks their layout, freeing, copying and constant
// test, mostly by comparing the short form that text() prints. An operator and its operands share
// one block, so an operand's old pointer must not be used once new_node() has taken it; reach it
// through expr_left() and expr_right(). Each test frees its own trees, and the fixture checks the
// cell table after every test.
struct ExprTest : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

ExprNode *num(double v) { return new_number_node(OP_NUMBER, v); }
// The node gets its own copy of the text, which is released with the tree, so literals can be
// passed.
ExprNode *str(const char *s) { return new_string_node(zarnxstrdup(s)); }
// Building a reference creates its target cell, so these helpers change the sheet.
ExprNode *ref(int row, int col, int flags = 0) { return new_ref_node(OP_REF, CellRef{flags, lookup_cell(row, col)}); }
ExprNode *range(int op, int r1, int c1, int f1, int r2, int c2, int f2) {
  return new_range_node(op, RangeRef{{f1, lookup_cell(r1, c1)}, {f2, lookup_cell(r2, c2)}});
}

// A reference as text, "$" marks as written, to compare copied trees briefly.
std::string ref_text(const CellRef &r) {
  // Rows count from 0 as in the cell itself, so row 3, column 3 with FIXED_COL prints as "$D3".
  std::string s;
  if (r.flags & FIXED_COL)
    s += "$";
  s += column_name(r.cell->col);
  if (r.flags & FIXED_ROW)
    s += "$";
  return s + std::to_string(r.cell->row);
}

// Enough of a printer for the shapes these tests build.
std::string text(const ExprNode *n) {
  if (!n)
    return "";
  // Must come before the switch, because range kinds have codes that are not characters; they
  // print as numbers, as in "@171(A1:B4)".
  if (is_range_op(n->op))
    return "@" + std::to_string(n->op) + "(" + ref_text(expr_range(n).first) + ":" + ref_text(expr_range(n).second) + ")";
  switch (n->op) {
    case OP_REF: return ref_text(expr_ref(n));
    // Drops any fraction, so trees compared through this text should use whole numbers.
    case OP_NUMBER: return std::to_string(int(n->e.k));
    case OP_STRING: return std::string("\"") + n->e.s + "\"";
    case OP_FIXED: return "fixed " + text(expr_right(n));
    // Works only for operators whose code is a character, such as '+'. A missing left operand
    // prints as nothing.
    default: return "(" + text(expr_left(n)) + std::string(1, char(n->op)) + text(expr_right(n)) + ")";
  }
}

size_t free_blocks() { return expr_blocks_free(); }

// --- kinds ---

TEST(ExprKinds, CodesAndShapes) {
  // Pins the numeric codes themselves; text() above and the expected strings below depend on them.
  struct { int op, code; bool range; } cases[] = {
      {OP_ADD, '+', false}, {OP_OR, '|', false}, {OP_NEG, 'm', false}, {OP_NOT, '~', false},
      {OP_FIXED, 'f', false}, {OP_NUMBER, 'k', false}, {OP_STRING, '$', false},
      {OP_REF, 'v', false}, {OP_PROD, 170, true}, {OP_SUM, 171, true}, {OP_AVG, 225, true},
      {OP_COUNT, 227, true}, {OP_STDDEV, 243, true}, {OP_RANGE_MIN, 401, true},
      {OP_RANGE_MAX, 402, true}, {OP_ACOS, 256, false}, {OP_RND, 275, false},
      {OP_NOW, 282, false}, {OP_MAX, 290, false}, {OP_ABS, 303, false}, {OP_NUMITER, 314, false},
      {OP_MATRIX_TRANS, 319, false}, {OP_STINDEX + OP_RANGE_ARG, 425, true},
      {OP_LOOKUP + OP_RANGE_ARG, 426, true}, {OP_INDEX + OP_RANGE_ARG, 428, true},
      {OP_HLOOKUP + OP_RANGE_ARG, 432, true}, {OP_VLOOKUP + OP_RANGE_ARG, 433, true},
  };
  for (auto &c : cases) {
    EXPECT_EQ(c.op, c.code);
    EXPECT_EQ(is_range_op(c.op), c.range) << c.code;
  }
}

// --- constructors and the free list ---

TEST_F(ExprTest, ConstructorsFillTheirShape) {
  ExprNode *n = num(2.5);
  EXPECT_EQ(n->op, OP_NUMBER);
  EXPECT_EQ(n->e.k, 2.5);
  ExprNode *s = str("hi");
  EXPECT_EQ(s->op, OP_STRING);
  EXPECT_STREQ(s->e.s, "hi");
  ExprNode *r = ref(1, 2, FIXED_COL);
  EXPECT_EQ(r->e.v.cell, cell_peek(1, 2));
  EXPECT_EQ(ref_flags(r), FIXED_COL);
  // The first corner lies below the second on purpose, to show that the constructor does not sort
  // them.
  ExprNode *g = range(OP_SUM, 5, 1, 0, 0, 0, FIXED_ROW);
  EXPECT_EQ(g->e.r.first.cell, cell_peek(5, 1)) << "corners stay as written";
  EXPECT_EQ(range_second_flags(g), FIXED_ROW);
  ExprNode *op = new_node(OP_NEG, nullptr, n);  // n is now part of op's block
  EXPECT_EQ(expr_left(op), nullptr);
  ASSERT_NE(expr_right(op), nullptr);
  EXPECT_EQ(expr_right(op)->op, OP_NUMBER);
  EXPECT_EQ(expr_right(op)->e.k, 2.5);
  // This moves op, s, r and g into one block, so from here on only all may be used or freed.
  ExprNode *all = new_node(OP_ADD, op, new_node(OP_CONCAT, s, new_node(OP_MUL, r, g)));
  ExprNode *mul = expr_right(expr_right(all));
  EXPECT_STREQ(expr_left(expr_right(all))->e.s, "hi");
  EXPECT_EQ(expr_left(mul)->e.v.cell, cell_peek(1, 2));
  EXPECT_EQ(ref_flags(expr_left(mul)), FIXED_COL);
  EXPECT_EQ(expr_right(mul)->e.r.first.cell, cell_peek(5, 1));
  EXPECT_EQ(range_second_flags(expr_right(mul)), FIXED_ROW);
  // Each operator takes 8 bytes, a number, string or reference 16 and a range 24, which makes 104
  // here; the characters of the string are not included.
  EXPECT_EQ(expr_tree_size(all), 8 + (8 + 16) + 8 + 16 + 8 + 16 + 24u);
  free_expr(all);
}

TEST_F(ExprTest, FreedBlocksAreReusedBeforeTheHeap) {
  ExprNode *tree = new_node(OP_ADD, num(1), new_node(OP_MUL, str("x"), ref(0, 0)));
  EXPECT_EQ(expr_tree_size(tree), 64u) << "two operators and three leaves in one block";
  // Counted while the tree is still alive, so freeing it must add exactly one block, not one per
  // node.
  size_t before = free_blocks();
  free_expr(tree);
  EXPECT_EQ(free_blocks(), before + 1);
  // A lone 16-byte leaf is taken in between and must not use up the freed 64-byte block.
  ExprNode *leaf = num(3);
  ExprNode *again = new_node(OP_SUB, num(2), new_node(OP_DIV, num(4), ref(1, 1)));
  EXPECT_EQ(again, tree) << "the next formula of its size takes the freed block";
  EXPECT_EQ(text(again), "(2-(4/B1))");
  free_expr(again);
  free_expr(leaf);
}

// An operand taken out of its operator keeps its strings; the rest are freed with
// the operator (the sanitizer build sees a string freed twice or lost).
TEST_F(ExprTest, TakingAnOperandKeepsItsStringsAndFreesTheRest) {
  ExprNode *tree = new_node(OP_CONCAT, str("a"), new_node(OP_CONCAT, str("b"), str("c")));
  // Taking the operand uses up the whole tree: "a" is released here and tree must not be freed
  // again.
  ExprNode *right = take_right(tree);
  EXPECT_EQ(text(right), "(\"b\"#\"c\")");
  // The same from the other side, with the unwanted operand an operator of its own, so "d" has to
  // be found one level down.
  ExprNode *left = take_left(new_node(OP_CONCAT, right, new_node(OP_NEG, nullptr, str("d"))));
  EXPECT_EQ(text(left), "(\"b\"#\"c\")");
  ExprNode *copy = copy_expr(left, 1, 1);
  // The source goes first, so the comparison after it would read freed strings if the copy shared
  // them. The clone is tested the same way below.
  free_expr(left);
  EXPECT_EQ(text(copy), "(\"b\"#\"c\")");
  ExprNode *clone = clone_expr(copy);
  // One operator of 8 bytes, and two leaves of 16 bytes, each with 2 bytes for a letter and its
  // terminator: 44 in all.
  EXPECT_EQ(expr_bytes_held(clone), 8 + 2 * (16 + 2u));
  free_expr(copy);
  EXPECT_EQ(text(clone), "(\"b\"#\"c\")");
  free_expr(clone);
}

TEST_F(ExprTest, FreeingNullDoesNothing) {
  size_t before = free_blocks();
  free_expr(nullptr);
  EXPECT_EQ(free_blocks(), before);
}

// --- copy with offsets ---

TEST_F(ExprTest, CopyMovesOnlyRelativeCoordinates) {
  // A0+$B$1+C$2+$D3 one row down, one column right
  ExprNode *e = new_node(OP_ADD, new_node(OP_ADD, new_node(OP_ADD, ref(0, 0), ref(1, 1, FIXED_ROW | FIXED_COL)),
                                           ref(2, 2, FIXED_ROW)),
                         ref(3, 3, FIXED_COL));
  ExprNode *c = copy_expr(e, 1, 1);
  // A0 moves both ways to B1, $B$1 stays, C$2 moves only its column and $D3 only its row.
  EXPECT_EQ(text(c), "(((B1+$B$1)+D$2)+$D4)");
  EXPECT_EQ(text(e), "(((A0+$B$1)+C$2)+$D3)") << "the original is untouched";
  free_expr(c);
  free_expr(e);
}

TEST_F(ExprTest, FixedAppliesToItsOperandOnly) {
  ExprNode *term = new_node(OP_ADD, new_node(OP_FIXED, nullptr, ref(0, 0)), ref(0, 1));
  ExprNode *whole = new_node(OP_FIXED, nullptr, new_node(OP_ADD, ref(0, 0), ref(0, 1)));
  ExprNode *c1 = copy_expr(term, 1, 0);
  ExprNode *c2 = copy_expr(whole, 3, 2);
  // Only A0 stands under "fixed", so B0 still moves down to B1. In the second tree the operand is
  // the whole sum, and neither reference moves.
  EXPECT_EQ(text(c1), "(fixed A0+B1)");
  EXPECT_EQ(text(c2), "fixed (A0+B0)");
  EXPECT_EQ(expr_left(c2), nullptr);
  for (ExprNode *n : {term, whole, c1, c2})
    free_expr(n);
}

TEST_F(ExprTest, CopyMovesRangeCorners) {
  // The copy goes one row down and no column across, so in the last case, with both rows fixed,
  // the range comes out unchanged.
  struct { const char *what; int f1, f2; const char *copied; } cases[] = {
      {"relative", 0, 0, "@171(A1:B4)"},
      {"first corner absolute", FIXED_ROW | FIXED_COL, 0, "@171($A$0:B4)"},
      {"fixed row only", FIXED_ROW, FIXED_ROW, "@171(A$0:B$3)"},
  };
  for (auto &k : cases) {
    ExprNode *e = range(OP_SUM, 0, 0, k.f1, 3, 1, k.f2);
    ExprNode *c = copy_expr(e, 1, 0);
    EXPECT_EQ(text(c), k.copied) << k.what;
    free_expr(c);
    free_expr(e);
  }
}

TEST_F(ExprTest, CopyDuplicatesStringsAndNumbers) {
  ExprNode *e = new_node(OP_CONCAT, str("a\\\"b"), num(42));
  ExprNode *c = copy_expr(e, 5, 5);
  EXPECT_STREQ(expr_left(c)->e.s, "a\\\"b");
  // Equal text is not enough: the two pointers must differ, or freeing one tree would leave the
  // other with a dead string.
  EXPECT_NE(expr_left(c)->e.s, expr_left(e)->e.s);
  EXPECT_EQ(expr_right(c)->e.k, 42);
  free_expr(e);
  EXPECT_STREQ(expr_left(c)->e.s, "a\\\"b") << "the copy owns its text";
  free_expr(c);
  EXPECT_EQ(copy_expr(nullptr, 1, 1), nullptr);
}

TEST_F(ExprTest, CopyCreatesTargetsAndGrowsTheTable) {
  ExprNode *e = ref(99, 29);
  ExprNode *c = copy_expr(e, 10, 10);
  // 99 + 10 and 29 + 10: the copy creates the cell it points to, even where the table has to grow
  // for it.
  EXPECT_EQ(c->e.v.cell->row, 109);
  EXPECT_EQ(c->e.v.cell->col, 39);
  EXPECT_EQ(cell_peek(109, 39), c->e.v.cell);
  // The sums -101 and -171 are negative, so each coordinate stops at 0 by itself.
  ExprNode *up = copy_expr(e, -200, -200);
  EXPECT_EQ(up->e.v.cell, cell_peek(0, 0)) << "clamped into the table";
  for (ExprNode *n : {e, c, up})
    free_expr(n);
}

// --- constant test ---

TEST_F(ExprTest, ConstantFormulas) {
  // A tree is constant only if every node in it is, so one reference or @now anywhere makes it 0.
  // @ext, @nval, @sval, @myrow, @mycol and @numiter are not constant even with constant operands
  // or none, since their results depend on more than those. For @max the first argument is the
  // right operand and the others form the list on the left.
  struct { const char *what; ExprNode *tree; int constant; } cases[] = {
      {"1+2*3", new_node(OP_ADD, num(1), new_node(OP_MUL, num(2), num(3))), 1},
      {"@sqrt(2)", new_node(OP_SQRT, nullptr, num(2)), 1},
      {"@upper(\"a\")", new_node(OP_UPPER, nullptr, str("a")), 1},
      {"@max(1,2,3)", new_node(OP_MAX, new_node(OP_LIST, new_node(OP_LIST, nullptr, num(2)), num(3)), num(1)), 1},
      {"@max(1,A0)", new_node(OP_MAX, new_node(OP_LIST, nullptr, ref(0, 0)), num(1)), 0},
      {"@if(1,2,3)", new_node(OP_IF, num(1), new_node(OP_ARGS, num(2), num(3))), 1},
      {"A0+1", new_node(OP_ADD, ref(0, 0), num(1)), 0},
      {"@sum(A0:A9)", range(OP_SUM, 0, 0, 0, 9, 0, 0), 0},
      {"@now", new_node(OP_NOW, nullptr, nullptr), 0},
      {"@ext(\"date\",0)", new_node(OP_EXT, str("date"), num(0)), 0},
      {"@nval(\"A\",0)", new_node(OP_NVAL, str("A"), num(0)), 0},
      {"@sval(\"A\",0)", new_node(OP_SVAL, str("A"), num(0)), 0},
      {"@myrow", new_node(OP_MYROW, nullptr, nullptr), 0},
      {"@mycol", new_node(OP_MYCOL, nullptr, nullptr), 0},
      {"@numiter", new_node(OP_NUMITER, nullptr, nullptr), 0},
      {"-(@now)", new_node(OP_NEG, nullptr, new_node(OP_NOW, nullptr, nullptr)), 0},
      {"\"x\"", str("x"), 1},
  };
  for (auto &k : cases) {
    EXPECT_EQ(is_constant_expr(k.tree), k.constant) << k.what;
    free_expr(k.tree);
  }
  EXPECT_EQ(is_constant_expr(nullptr), 1);
}

}  // namespace
