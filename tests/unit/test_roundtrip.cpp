// Text to tree to text to tree: for a corpus of formulas and for randomly built
// trees of every shape the grammar makes, printing and reading back gives the
// same tree, and the printed text is stable.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include "expr_trees.h"
#include "fake_ui.h"
#include "sheet/range_names.h"
#include "sheet_fixture.h"

using namespace trees;

namespace {

// Every test starts on a fresh sheet, and the table is checked after it even when the test failed.
// The trees hold pointers to cells of this sheet, so they are built and freed inside the test
// body.
struct RoundTripTest : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

// Prints tree, reads the text back, prints and reads that once more: the trees
// agree (numbers as far as they are printed: "%.15g" keeps 15 digits of pi), the
// second and third are identical, and so are the two texts.
void expect_round_trip(ExprNode *tree, const std::string &origin) {
  std::string text = print(tree);
  // Cleared before the parse, so that a message shown with a failure belongs to this text.
  fake_ui_reset();
  ExprNode *second = parse_text(text.c_str());
  // A failed ASSERT returns from this helper only, not from the calling test. The caller still
  // frees its tree and decides whether to go on.
  ASSERT_NE(second, nullptr) << origin << "\n printed " << text << "\n " << fake_ui_last_message();
  // The flag true allows for digits lost in printing. The comparison of second and third goes
  // without it, since both were read from printed text and no further digits may be lost.
  EXPECT_TRUE(expr_equal(tree, second, true)) << origin << "\n printed " << text << "\n first  "
                                              << dump(tree) << "\n second " << dump(second);
  std::string text2 = print(second);
  EXPECT_EQ(text2, text) << origin;
  ExprNode *third = parse_text(text2.c_str());
  EXPECT_TRUE(expr_equal(second, third)) << origin << "\n second " << dump(second) << "\n third  "
                                         << dump(third);
  // Only the trees parsed here are freed; the first one stays with the caller.
  free_expr(second);
  free_expr(third);
}

TEST_F(RoundTripTest, Corpus) {
  // Both names must exist before the loop parses the formulas that use them. "rate" has the same
  // cell, B2, at both corners, while "block" runs from A0 to B3.
  define_range_name(zarnxstrdup("rate"), 0, lookup_cell(2, 1), 0, lookup_cell(2, 1), 0);
  define_range_name(zarnxstrdup("block"), 0, lookup_cell(0, 0), 0, lookup_cell(3, 1), 1);
  // Several entries differ only in parentheses, such as "-(B0^2)" and "-B0^2", or the nested
  // conditionals: the printer has to keep the grouping wherever it changes the tree. "1e999" is
  // beyond the range of a double.
  const char *corpus[] = {
      "1+2*3", "-2^2", "2^3^2", "(1+2)*3", "1+(2*3)", "A0<=B0", "A0>=B0", "A0!=B0", "A0<>B0",
      "1 < = 2", "-(B0^2)", "-B0^2", "@index(1,A0:A9)", "@vlookup(B0,A0:C9,2)", "@max(1,2,3)",
      "@sum($A$0:B5)", "A0+$B$1+C$2+$D3", "fixed A0+B0", "fixed (A0+B0)", "@sum(A0:B3)",
      "\"a\"#\"b\"", "12_25_95", "pi", "@pi*2", "0.1", "1e20", "1/3", "12.5e2", "40000",
      "@if(A0>0,\"pos\",\"neg\")", "A0?B0:C0?D0:E0", "A0?(B0?C0:D0):E0", "A0?B0:(C0?D0:E0)",
      "(1<2)<3", "~(1=2)=3", "1|2&3|4", "(1|2)&(3|4)", "@max(A0)", "@min(A0:B9)",
      "@max(A0,B0,C0+1)", "@now", "@myrow+@mycol*@numiter", "@ext(\"date\",0)",
      "@substr(\"abc\",1,2)#@upper(\"x\")", "@pv(1,2,3)+@fv(A0,B0,C0)-@pmt(1,0.1,3)",
      "@dts(12,25,1995)+@tts(1,2,3)", "@hlookup(A0,B0:D9,2)", "@stindex(A0,B0:B9)",
      "@lookup(\"k\",C0:C9)", "@matrix_add(A0:A1,B0:B1,C0:C1)", "@matrix_inv(A0:B1,C0:D1)",
      "@matrix_trans(A0:B1,C0:D1)", "@matrix_mult(A0:B1,C0:D1,E0:F1)",
      "@matrix_sub(A0:A1,B0:B1,C0:C1)", "rate*2", "@sum(block)", "@avg(block)+rate",
      "@round(@sqrt(@fabs(A0)),2)", "@fmt(\"%.2f\",A0)", "@eqs(\"a\\\"b\",A0)", "!A0&~B0",
      "- -A0", "A0%B0/C0*D0", "@nval(\"A\",1)+@sval(\"B\",2)", "@coltoa(@mycol)", "1e999",
  };
  for (const char *text : corpus) {
    fake_ui_reset();
    ExprNode *tree = parse_text(text);
    ASSERT_NE(tree, nullptr) << text << ": " << fake_ui_last_message();
    expect_round_trip(tree, text);
    free_expr(tree);
  }
}

// --- random trees ---

struct TreeMaker {
  std::mt19937 rng;
  // Gives 0 to n-1, so n must be positive. Every draw moves the one shared generator, so adding or
  // removing a draw changes all trees that follow.
  int pick(int n) { return int(rng() % unsigned(n)); }

  // Short number texts, read the language's way, print back to the same text.
  ExprNode *number() {
    static const char *texts[] = {"0", "1", "7", "42", "32767", "40000", "0.5", "0.3", "12.25",
                                  "3.75", "1e3", "2.5e-3", "1e20", "123456"};
    double v;
    scan_number(texts[pick(int(std::size(texts)))], &v);
    return k(v);
  }
  ExprNode *string() {
    // The fourth text is the four characters a, backslash, quote, b: the node is given the escape,
    // not a bare quote.
    static const char *texts[] = {"", "a", "hello world", "a\\\"b", "%g", "[not a hint]", "x y z"};
    return s(texts[pick(int(std::size(texts)))]);
  }
  CellRef cell() {
    // Flags run from 0 to 3, every combination of the two lowest bits. Columns go up to 29, past
    // Z, so names of two letters occur as well.
    int flags = pick(4);
    return CellRef{flags, lookup_cell(pick(40), pick(30))};
  }
  // The corners are drawn independently, so the first may lie below or to the right of the second.
  RangeRef range() { return RangeRef{cell(), cell()}; }
  ExprNode *ref() { return new_ref_node(OP_REF, cell()); }
  ExprNode *leaf() {
    switch (pick(4)) {
      case 0: return number();
      case 1: return string();
      case 2: return fn0(OP_NOW);
      default: return ref();
    }
  }

  ExprNode *binary(int depth) {
    static const int ops[] = {OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_POW, OP_LT, OP_EQ,
                              OP_GT, OP_AND, OP_OR, OP_CONCAT};
    // C++ leaves the order in which the two subtrees are drawn to the compiler, so one seed can
    // give different trees on different compilers.
    return bin(ops[pick(int(std::size(ops)))], tree(depth - 1), tree(depth - 1));
  }
  ExprNode *unary(int depth) {
    static const int ops[] = {OP_NEG, OP_NOT, OP_FIXED};
    int op = ops[pick(3)];
    // NOT over LT, EQ and GT stands for >=, != and <= in turn.
    if (pick(3) == 0) {  // the not-comparison forms of <=, >=, !=
      static const int cmp[] = {OP_LT, OP_EQ, OP_GT};
      return un(OP_NOT, bin(cmp[pick(3)], tree(depth - 1), tree(depth - 1)));
    }
    return un(op, tree(depth - 1));
  }
  ExprNode *conditional(int depth) {
    return bin(OP_COND, tree(depth - 1), bin(OP_ALT, tree(depth - 1), tree(depth - 1)));
  }

  // The arrays group the operators by the shape of their nodes, which has to be the shape the
  // parser builds, or the trees would not compare equal. Some picks below use a literal count,
  // which must follow the array's length.
  ExprNode *function(int depth) {
    static const int no_args[] = {OP_NOW, OP_MYROW, OP_MYCOL, OP_NUMITER};
    static const int one[] = {OP_ABS, OP_SQRT, OP_LN, OP_UPPER, OP_COLTOA, OP_DATE, OP_STON};
    static const int two[] = {OP_ATAN2, OP_HYPOT, OP_POWF, OP_ROUND, OP_EQS, OP_FMT, OP_EXT,
                              OP_NVAL, OP_SVAL};
    static const int args3[] = {OP_IF, OP_DTS, OP_TTS, OP_SUBSTR};
    static const int alt3[] = {OP_PV, OP_FV, OP_PMT};
    static const int ranges[] = {OP_SUM, OP_PROD, OP_AVG, OP_COUNT, OP_STDDEV, OP_RANGE_MAX, OP_RANGE_MIN};
    static const int lookups[] = {OP_INDEX, OP_LOOKUP, OP_STINDEX};
    static const int hv[] = {OP_HLOOKUP, OP_VLOOKUP};
    static const int matrix3[] = {OP_MATRIX_ADD, OP_MATRIX_SUB, OP_MATRIX_MULT};
    static const int matrix2[] = {OP_MATRIX_INV, OP_MATRIX_TRANS};
    int d = depth - 1;
    switch (pick(11)) {
      case 0: return fn0(no_args[pick(4)]);
      case 1: return un(one[pick(int(std::size(one)))], tree(d));
      case 2: return bin(two[pick(int(std::size(two)))], tree(d), tree(d));
      // Three arguments hang on two nodes: @dts(12,25,1995) is OP_DTS over 12 and an OP_ARGS pair
      // of 25 and 1995. The next case pairs them with OP_ALT instead.
      case 3: return bin(args3[pick(4)], tree(d), bin(OP_ARGS, tree(d), tree(d)));
      case 4: return bin(alt3[pick(3)], tree(d), bin(OP_ALT, tree(d), tree(d)));
      case 5: return new_range_node(ranges[pick(int(std::size(ranges)))], range());
      case 6: {
        int op = lookups[pick(3)];
        // The range's node has an opcode of its own, the function's plus OP_RANGE_ARG.
        return bin(op, tree(d), new_range_node(op + OP_RANGE_ARG, range()));
      }
      case 7: {
        int op = hv[pick(2)];
        return bin(op, bin(OP_ARGS, tree(d), tree(d)), new_range_node(op + OP_RANGE_ARG, range()));
      }
      case 8: {
        int op = pick(2) ? OP_MAX : OP_MIN;
        // The chain leans left and starts from null; the last argument is not in it but is the
        // operator's right child. With n = 2, a, b and c give OP_MAX(LIST(LIST(null, a), b), c),
        // so calls have two to four arguments.
        ExprNode *chain = nullptr;
        for (int i = 0, n = 1 + pick(3); i < n; i++)
          chain = new_node(OP_LIST, chain, tree(d));
        return bin(op, chain, tree(d));
      }
      case 9: {
        int op = matrix3[pick(3)], a = op + OP_RANGE_ARG;
        return bin(op, new_range_node(a, range()),
                   bin(OP_ALT, new_range_node(a, range()), new_range_node(a, range())));
      }
      default: {
        int op = matrix2[pick(2)], a = op + OP_RANGE_ARG;
        return bin(op, new_range_node(a, range()), new_range_node(a, range()));
      }
    }
  }

  ExprNode *tree(int depth) {
    // Ends the recursion, as each level passes on depth - 1. Below, 4 and 5 both fall to binary,
    // which gets a third of the draws.
    if (depth <= 0)
      return leaf();
    switch (pick(6)) {
      case 0: return leaf();
      case 1: return unary(depth);
      case 2: return conditional(depth);
      case 3: return function(depth);
      default: return binary(depth);
    }
  }
};

TEST_F(RoundTripTest, RandomTrees) {
  TreeMaker maker{std::mt19937(20261222)};
  for (int i = 0; i < 4000; i++) {
    // Depths cycle from 1 to 5, 800 trees of each.
    ExprNode *tree = maker.tree(1 + i % 5);
    expect_round_trip(tree, "random tree " + std::to_string(i));
    free_expr(tree);
    // Also true after a failed EXPECT, so the loop stops at the first bad tree, whose number is in
    // the message.
    if (HasFailure())
      break;
  }
}

// The block copy (copy_expr, clone_expr) against the copy node by node, on trees
// of every shape: the same nodes, the same cells, the same bytes.
TEST_F(RoundTripTest, BlockCopiesAgreeWithCopiesNodeByNode) {
  TreeMaker maker{std::mt19937(20270104)};
  // A separate generator, so that drawing offsets leaves the sequence of trees alone.
  std::mt19937 offsets(7);
  for (int i = 0; i < 2000; i++) {
    ExprNode *tree = maker.tree(1 + i % 6);
    // Each offset lies between -4 and 4. Cells start at row and column 0, so some references would
    // move off the sheet, for example row 2 by -4, and both copies must treat them alike.
    int dr = int(offsets() % 9) - 4, dc = int(offsets() % 9) - 4;
    std::string origin = "random tree " + std::to_string(i) + " by " + std::to_string(dr) + "," +
                         std::to_string(dc) + "\n " + dump(tree);
    ExprNode *slow = copy_expr_by_nodes(tree, dr, dc);
    ExprNode *fast = copy_expr(tree, dr, dc);
    EXPECT_TRUE(expr_equal(slow, fast)) << origin << "\n slow " << dump(slow) << "\n fast " << dump(fast);
    EXPECT_EQ(expr_tree_size(fast), expr_tree_size(slow)) << origin;
    // The clone is not moved, so it is held against the original tree itself.
    ExprNode *clone = clone_expr(tree);
    EXPECT_TRUE(expr_equal(tree, clone)) << origin;
    EXPECT_EQ(expr_bytes_held(clone), expr_bytes_held(tree)) << origin;
    EXPECT_EQ(is_constant_expr(clone), is_constant_expr(tree)) << origin;
    free_expr(slow);
    free_expr(fast);
    free_expr(clone);
    free_expr(tree);
    if (HasFailure())
      break;
  }
}

}  // namespace
