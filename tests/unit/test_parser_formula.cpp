// Formulas as the grammar reads them: precedence, grouping and the tree shapes of
// every operator, operand and function call form, cell and range notation.
#include <gtest/gtest.h>
#include <functional>
#include "expr_trees.h"
#include "fake_ui.h"
#include "sheet/range_names.h"
#include "database_text.h"
#include "formula/formula.h"
#include "sheet_fixture.h"

using namespace trees;

namespace {

// Each test starts on a reset sheet and must leave a consistent table. check_table_invariants
// reports by text, with an empty string for no complaint, so a parse that returns the right tree
// but upsets the table still fails its test.
struct FormulaTest : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

// expected is a function rather than a finished tree: a fresh tree is built when expect_shape
// calls it, and expect_shape frees it. The rows own no nodes themselves, so a table can be
// declared without allocating anything that needs freeing.
struct ShapeCase {
  const char *name;
  const char *text;
  std::function<ExprNode *()> expected;
};

// Owns both trees, the parsed one and the wanted one. The comparison is an EXPECT, not an ASSERT,
// so a mismatch still reaches the two free_expr calls and the remaining rows of the table still
// run.
void expect_shape(const ShapeCase &c) {
  ExprNode *got = parse_text(c.text);
  ExprNode *want = c.expected();
  // The streamed operands are evaluated when the check fails, so a pass costs no dump. Both trees
  // must be alive at this point, which is why the frees come afterwards.
  EXPECT_TRUE(expr_equal(got, want)) << c.name << ": " << c.text << "\n got  " << dump(got)
                                     << "\n want " << dump(want) << "\n msg  "
                                     << fake_ui_last_message();
  free_expr(got);
  free_expr(want);
}

// Takes the expected value of a real literal from scan_number instead of writing it in C++, so a
// row can compare exactly without relying on the compiler rounding the last bit alike. Pass text
// that is a number: v has no value until scan_number sets it.
double scanned(const char *text) {
  double v;
  scan_number(text, &v);
  return v;
}

// A conditional is stored as two nodes: ? holds the condition on its left and a : node on its
// right, whose children are the two branches. 1?2:3?4:5 therefore becomes (1?2:3)?4:5, the
// opposite of the grouping in C, while 1?2?3:4:5 puts the inner conditional in the first branch.
TEST_F(FormulaTest, PrecedenceAndGrouping) {
  // Read from loosest to tightest, the rows place the conditional first, then or, and,
  // comparisons, sums and products. A unary minus, kept apart from subtraction as op 'm', binds
  // tighter than ^, so -2^2 is (-2)^2. Chains of ^ group left like the other operators: 2^3^2 is
  // (2^3)^2.
  const ShapeCase cases[] = {
      {"mul binds tighter than add", "1+2*3", [] { return bin('+', k(1), bin('*', k(2), k(3))); }},
      {"parentheses group", "(1+2)*3", [] { return bin('*', bin('+', k(1), k(2)), k(3)); }},
      {"minus binds to the operand", "-2^2", [] { return bin('^', un('m', k(2)), k(2)); }},
      {"minus of a reference", "-B0^2", [] { return bin('^', un('m', r(0, 1)), k(2)); }},
      {"power groups left", "2^3^2", [] { return bin('^', bin('^', k(2), k(3)), k(2)); }},
      {"power of a negation", "2^-1", [] { return bin('^', k(2), un('m', k(1))); }},
      {"sub groups left", "1-2-3", [] { return bin('-', bin('-', k(1), k(2)), k(3)); }},
      {"div and mod group left", "8/4%3", [] { return bin('%', bin('/', k(8), k(4)), k(3)); }},
      {"concat with add", "1#2+3", [] { return bin('+', bin('#', k(1), k(2)), k(3)); }},
      {"and binds tighter than or", "1|2&3", [] { return bin('|', k(1), bin('&', k(2), k(3))); }},
      {"or groups left", "1|2|3", [] { return bin('|', bin('|', k(1), k(2)), k(3)); }},
      {"and over comparisons", "1<2&3>4",
       [] { return bin('&', bin('<', k(1), k(2)), bin('>', k(3), k(4))); }},
      {"comparison over sums", "1+2=3*4",
       [] { return bin('=', bin('+', k(1), k(2)), bin('*', k(3), k(4))); }},
      {"conditional groups left", "1?2:3?4:5",
       [] { return bin('?', bin('?', k(1), bin(':', k(2), k(3))), bin(':', k(4), k(5))); }},
      {"conditional in the middle", "1?2?3:4:5",
       [] { return bin('?', k(1), bin(':', bin('?', k(2), bin(':', k(3), k(4))), k(5))); }},
      {"conditional of an or", "1|2?3:4|5",
       [] { return bin('?', bin('|', k(1), k(2)), bin(':', k(3), bin('|', k(4), k(5)))); }},
  };
  for (const ShapeCase &c : cases)
    expect_shape(c);
}

TEST_F(FormulaTest, Comparisons) {
  // There is no node for <=, >= or the two spellings of not equal: each is '~' over the opposite
  // comparison, so 1<=2 is stored as ~(1>2). The rows with a blank show that the two characters
  // need not touch. In the last two rows the - or ! after < starts the right operand and is not
  // part of the comparison.
  const ShapeCase cases[] = {
      {"less", "A0<B0", [] { return bin('<', r(0, 0), r(0, 1)); }},
      {"equal", "A0=B0", [] { return bin('=', r(0, 0), r(0, 1)); }},
      {"greater", "A0>B0", [] { return bin('>', r(0, 0), r(0, 1)); }},
      {"less or equal", "A0<=B0", [] { return un('~', bin('>', r(0, 0), r(0, 1))); }},
      {"less or equal with a blank", "1 < = 2", [] { return un('~', bin('>', k(1), k(2))); }},
      {"greater or equal", "A0>=B0", [] { return un('~', bin('<', r(0, 0), r(0, 1))); }},
      {"greater or equal with a blank", "1> =2", [] { return un('~', bin('<', k(1), k(2))); }},
      {"not equal with bang", "A0!=B0", [] { return un('~', bin('=', r(0, 0), r(0, 1))); }},
      {"not equal with a blank", "1 ! = 2", [] { return un('~', bin('=', k(1), k(2))); }},
      {"not equal with angles", "A0<>B0", [] { return un('~', bin('=', r(0, 0), r(0, 1))); }},
      {"less than a negation", "1<-2", [] { return bin('<', k(1), un('m', k(2))); }},
      {"less than a not", "1<!2", [] { return bin('<', k(1), un('~', k(2))); }},
  };
  for (const ShapeCase &c : cases)
    expect_shape(c);
}

TEST_F(FormulaTest, Operands) {
  // The lambdas have to capture pi: a const double, unlike a const int with a constant
  // initializer, cannot be read inside a lambda without a capture.
  const double pi = 3.141592653589793;
  // Columns count from A = 0 in either case, so A to Z are 0 to 25, aa is 26 and ab3 is row 3,
  // column 27. r takes the row first. A $ before the letters sets FIXED_COL and one before the
  // digits FIXED_ROW. In strings, a backslash before a quote stays in the text, so that row
  // expects both characters, whereas a doubled quote shrinks to one.
  const ShapeCase cases[] = {
      {"relative cell", "A0", [] { return r(0, 0); }},
      {"fixed column", "$A0", [] { return r(0, 0, FIXED_COL); }},
      {"fixed row", "A$0", [] { return r(0, 0, FIXED_ROW); }},
      {"both fixed", "$B$12", [] { return r(12, 1, FIXED_ROW | FIXED_COL); }},
      {"two letters lower case", "ab3", [] { return r(3, 27); }},
      {"unary plus vanishes", "+A0", [] { return r(0, 0); }},
      {"tilde not", "~A0", [] { return un('~', r(0, 0)); }},
      {"bang not", "!A0", [] { return un('~', r(0, 0)); }},
      {"double minus", "- -1", [] { return un('m', un('m', k(1))); }},
      {"fixed takes one term", "fixed A0+B0", [] { return bin('+', un('f', r(0, 0)), r(0, 1)); }},
      {"fixed of a group", "fixed (A0+B0)", [] { return un('f', bin('+', r(0, 0), r(0, 1))); }},
      {"real literal", "12.5e2", [] { return k(scanned("12.5e2")); }},
      {"fraction", "0.3", [] { return k(scanned("0.3")); }},
      {"integer too big for a row", "40000", [] { return k(40000); }},
      {"pi", "pi", [pi] { return k(pi); }},
      {"at pi", "@pi", [pi] { return k(pi); }},
      {"string", "\"a b\"", [] { return s("a b"); }},
      {"string with backslash quote", "\"a\\\"b\"", [] { return s("a\\\"b"); }},
      {"unclosed string runs to the end", "\"abc", [] { return s("abc"); }},
      {"two quotes inside are one", "\"a\"\"b\"", [] { return s("a\"b"); }},
      {"empty string", "\"\"", [] { return s(""); }},
      {"a pair at the end", "\"a\"\"\"", [] { return s("a\""); }},
      {"hint skipped", "1+[hint]2", [] { return bin('+', k(1), k(2)); }},
  };
  for (const ShapeCase &c : cases)
    expect_shape(c);
}

// A date does not survive as a tree: the parser hands back a plain number node already holding the
// value. The test builds the equivalent month, day and year call by hand and requires its
// evaluation to give exactly that number.
TEST_F(FormulaTest, DateLiteralIsOneNumber) {
  ExprNode *e = parse_text("12_25_95");
  // An ASSERT, since the next lines read through e and a refused formula gives null.
  ASSERT_NE(e, nullptr) << fake_ui_last_message();
  EXPECT_EQ(e->op, OP_NUMBER);
  // The argument order is month, then a pair of day and year, and the two-digit 95 has become 1995
  // by now.
  ExprNode *dts = bin(OP_DTS, k(12), bin(OP_ARGS, k(25), k(1995)));
  // Comparing with eval_number instead of a fixed stamp keeps the test independent of the time
  // zone it runs in, because both sides are worked out in the same one.
  EXPECT_EQ(e->e.k, eval_number(dts));
  free_expr(e);
  free_expr(dts);
}

TEST_F(FormulaTest, DateLiteralYears) {
  // The rows sit on both sides of the century split: 69 is still 2069 and 70 is already 1970. A
  // year written with four digits is taken as it stands, as 2000 is in the leap day row.
  struct { const char *text; int month, day, year; } cases[] = {
      {"1_1_05", 1, 1, 2005}, {"3_4_69", 3, 4, 2069}, {"3_4_70", 3, 4, 1970},
      {"12_31_99", 12, 31, 1999}, {"2_29_2000", 2, 29, 2000},
  };
  for (const auto &c : cases) {
    ExprNode *e = parse_text(c.text);
    // Leaves the whole test on a refused date, because the lines below read the node.
    ASSERT_NE(e, nullptr) << c.text;
    ExprNode *dts = bin(OP_DTS, k(c.month), bin(OP_ARGS, k(c.day), k(c.year)));
    EXPECT_EQ(e->op, OP_NUMBER) << c.text;
    EXPECT_EQ(e->e.k, eval_number(dts)) << c.text;
    free_expr(e);
    free_expr(dts);
  }
}

// A function's spelling after the @ and the op code its node must carry, shared by the tables of
// the next two tests.
struct NamedOp {
  const char *name;
  int op;
};

TEST_F(FormulaTest, OneArgumentFunctions) {
  // The argument A0+1 shows that a whole formula fits between the parentheses, not just a cell.
  // The last row repeats sqrt in capitals: function names are matched in either case.
  const NamedOp fns[] = {
      {"abs", OP_ABS}, {"acos", OP_ACOS}, {"asin", OP_ASIN}, {"atan", OP_ATAN},
      {"ceil", OP_CEIL}, {"cos", OP_COS}, {"exp", OP_EXP}, {"fabs", OP_FABS},
      {"floor", OP_FLOOR}, {"ln", OP_LN}, {"log", OP_LOG}, {"sin", OP_SIN}, {"sqrt", OP_SQRT},
      {"tan", OP_TAN}, {"dtr", OP_DTR}, {"rtd", OP_RTD}, {"rnd", OP_RND}, {"hour", OP_HOUR},
      {"minute", OP_MINUTE}, {"second", OP_SECOND}, {"month", OP_MONTH}, {"day", OP_DAY},
      {"year", OP_YEAR}, {"ston", OP_STON}, {"date", OP_DATE}, {"upper", OP_UPPER},
      {"lower", OP_LOWER}, {"capital", OP_CAPITAL}, {"coltoa", OP_COLTOA}, {"SQRT", OP_SQRT},
  };
  for (const NamedOp &f : fns) {
    // The case keeps a bare pointer into this string, so the string has to be a named variable
    // that lives until expect_shape returns.
    std::string text = std::string("@") + f.name + "(A0+1)";
    int op = f.op;
    expect_shape({f.name, text.c_str(), [op] { return un(op, bin('+', r(0, 0), k(1))); }});
  }
}

TEST_F(FormulaTest, TwoAndThreeArgumentFunctions) {
  // With two arguments the node simply holds them as its left and right children.
  const NamedOp two[] = {{"atan2", OP_ATAN2}, {"hypot", OP_HYPOT}, {"pow", OP_POWF},
                         {"round", OP_ROUND}, {"eqs", OP_EQS},     {"fmt", OP_FMT},
                         {"ext", OP_EXT},     {"nval", OP_NVAL},   {"sval", OP_SVAL}};
  for (const NamedOp &f : two) {
    std::string text = std::string("@") + f.name + "(A0,2)";
    int op = f.op;
    expect_shape({f.name, text.c_str(), [op] { return bin(op, r(0, 0), k(2)); }});
  }
  // A node has two children, so the third argument needs a helper node: the first argument goes
  // left, and a ',' node on the right pairs the other two. @if(A0,2,3) is if(A0, ','(2,3)).
  const NamedOp args[] = {{"if", OP_IF}, {"dts", OP_DTS}, {"tts", OP_TTS}, {"substr", OP_SUBSTR}};
  for (const NamedOp &f : args) {
    std::string text = std::string("@") + f.name + "(A0,2,3)";
    int op = f.op;
    expect_shape({f.name, text.c_str(), [op] { return bin(op, r(0, 0), bin(',', k(2), k(3))); }});
  }
  // The same three arguments, but the helper on the right is a ':' node. Code that walks these
  // trees has to expect both pairings.
  const NamedOp alt[] = {{"pv", OP_PV}, {"fv", OP_FV}, {"pmt", OP_PMT}};
  for (const NamedOp &f : alt) {
    std::string text = std::string("@") + f.name + "(A0,2,3)";
    int op = f.op;
    expect_shape({f.name, text.c_str(), [op] { return bin(op, r(0, 0), bin(':', k(2), k(3))); }});
  }
}

TEST_F(FormulaTest, RangeAndListFunctions) {
  // A range is one leaf with both corners as typed: B5:A1 stays row 5, column 1 to row 1, column
  // 0. A lone range or cell in max or min gives the range op; a list gives OP_MAX or OP_MIN with
  // the first argument on the right and the rest listed on the left, so @max(1,2,3) holds 1 right
  // and 2, 3 left. Where a function mixes values and a range, the range leaf carries the
  // function's op plus 128. The two-value lookups pair their values with a ',' node on the left,
  // as in @vlookup(B0,A0:C9,2) with B0 and 2.
  const ShapeCase cases[] = {
      {"sum of a range", "@sum(A0:B3)", [] { return rng(OP_SUM, 0, 0, 3, 1); }},
      {"corners kept as written", "@prod(B5:A1)", [] { return rng(OP_PROD, 5, 1, 1, 0); }},
      {"avg of one cell", "@avg(C2)", [] { return rng(OP_AVG, 2, 2, 2, 2); }},
      {"stddev with fixed corner", "@stddev($A$0:B3)",
       [] { return rng(OP_STDDEV, 0, 0, 3, 1, FIXED_ROW | FIXED_COL, 0); }},
      {"count", "@count(A0:A9)", [] { return rng(OP_COUNT, 0, 0, 9, 0); }},
      {"max of a range", "@max(A0:A9)", [] { return rng(OP_RANGE_MAX, 0, 0, 9, 0); }},
      {"max of one cell is the range form", "@max(A0)", [] { return rng(OP_RANGE_MAX, 0, 0, 0, 0); }},
      {"min of a range", "@min($B1:A0)", [] { return rng(OP_RANGE_MIN, 1, 1, 0, 0, FIXED_COL, 0); }},
      {"max of a list", "@max(1,2,3)", [] { return bin(OP_MAX, list({k(2), k(3)}), k(1)); }},
      {"max of a cell and a number", "@max(A0,1)", [] { return bin(OP_MAX, list({k(1)}), r(0, 0)); }},
      {"max list starting with a cell formula", "@max(A0*2,B0)",
       [] { return bin(OP_MAX, list({r(0, 1)}), bin('*', r(0, 0), k(2))); }},
      {"min of a list", "@min(3,A0,B0+1)",
       [] { return bin(OP_MIN, list({r(0, 0), bin('+', r(0, 1), k(1))}), k(3)); }},
      {"index", "@index(1,A0:A9)", [] { return bin(OP_INDEX, k(1), rng(OP_INDEX + 128, 0, 0, 9, 0)); }},
      {"lookup", "@lookup(B0,A0:A9)",
       [] { return bin(OP_LOOKUP, r(0, 1), rng(OP_LOOKUP + 128, 0, 0, 9, 0)); }},
      {"stindex of one cell", "@stindex(2,C1)",
       [] { return bin(OP_STINDEX, k(2), rng(OP_STINDEX + 128, 1, 2, 1, 2)); }},
      {"vlookup", "@vlookup(B0,A0:C9,2)",
       [] { return bin(OP_VLOOKUP, bin(',', r(0, 1), k(2)), rng(OP_VLOOKUP + 128, 0, 0, 9, 2)); }},
      {"hlookup", "@hlookup(1,A0:C9,A1)",
       [] { return bin(OP_HLOOKUP, bin(',', k(1), r(1, 0)), rng(OP_HLOOKUP + 128, 0, 0, 9, 2)); }},
      {"now", "@now", [] { return fn0(OP_NOW); }},
      {"myrow", "@myrow+@mycol", [] { return bin('+', fn0(OP_MYROW), fn0(OP_MYCOL)); }},
      {"numiter", "@numiter", [] { return fn0(OP_NUMITER); }},
      {"matrix add", "@matrix_add(A0:A1,B0:B1,C0:C1)",
       [] {
         // The three ranges are spread over two levels: the first is the left child, and a ':'
         // node on the right pairs the second and third. All three leaves carry the same op, the
         // function's own plus 128.
         int a = OP_MATRIX_ADD + 128;
         return bin(OP_MATRIX_ADD, rng(a, 0, 0, 1, 0), bin(':', rng(a, 0, 1, 1, 1), rng(a, 0, 2, 1, 2)));
       }},
      {"matrix sub", "@matrix_sub(A0,B0,C0)",
       [] {
         int a = OP_MATRIX_SUB + 128;
         return bin(OP_MATRIX_SUB, rng(a, 0, 0, 0, 0), bin(':', rng(a, 0, 1, 0, 1), rng(a, 0, 2, 0, 2)));
       }},
      {"matrix mult", "@matrix_mult(A0:B1,C0:D1,E0:F1)",
       [] {
         int a = OP_MATRIX_MULT + 128;
         return bin(OP_MATRIX_MULT, rng(a, 0, 0, 1, 1), bin(':', rng(a, 0, 2, 1, 3), rng(a, 0, 4, 1, 5)));
       }},
      {"matrix inv", "@matrix_inv(A0:B1,C0:D1)",
       [] { return bin(OP_MATRIX_INV, rng(OP_MATRIX_INV + 128, 0, 0, 1, 1), rng(OP_MATRIX_INV + 128, 0, 2, 1, 3)); }},
      {"matrix trans", "@matrix_trans(A0:B1,C0:D1)",
       [] { return bin(OP_MATRIX_TRANS, rng(OP_MATRIX_TRANS + 128, 0, 0, 1, 1), rng(OP_MATRIX_TRANS + 128, 0, 2, 1, 3)); }},
  };
  for (const ShapeCase &c : cases)
    expect_shape(c);
}

TEST_F(FormulaTest, MatrixNodesHaveTheRangeShape) {
  // The loop relies on the matrix op codes being consecutive from OP_MATRIX_ADD to
  // OP_MATRIX_TRANS. A new matrix op has to be numbered between those two to be covered here.
  for (int op = OP_MATRIX_ADD; op <= OP_MATRIX_TRANS; op++)
    EXPECT_TRUE(is_range_op(op + OP_RANGE_ARG)) << op;
}

TEST_F(FormulaTest, RangeAndCellNames) {
  // The final argument tells the two kinds of name apart: 1 makes total a range, 0 makes rate a
  // single cell. A cell name can stand as an operand and brings its fixed flags into the
  // reference; a range name is accepted where a range is.
  define_range_name(zarnxstrdup("total"), 0, lookup_cell(0, 0), 0, lookup_cell(9, 1), 1);
  define_range_name(zarnxstrdup("rate"), FIXED_ROW | FIXED_COL, lookup_cell(2, 1),
                    FIXED_ROW | FIXED_COL, lookup_cell(2, 1), 0);
  const ShapeCase cases[] = {
      {"range name as a range", "@sum(total)", [] { return rng(OP_SUM, 0, 0, 9, 1); }},
      {"range name in max", "@max(total)", [] { return rng(OP_RANGE_MAX, 0, 0, 9, 1); }},
      {"cell name as an operand", "rate*2",
       [] { return bin('*', r(2, 1, FIXED_ROW | FIXED_COL), k(2)); }},
      {"cell name in a lookup range", "@index(1,rate)",
       [] {
         // A cell name in a range position becomes a range whose corners are the same cell, B2
         // here, and each corner takes the name's flags.
         int f = FIXED_ROW | FIXED_COL;
         return bin(OP_INDEX, k(1), rng(OP_INDEX + 128, 2, 1, 2, 1, f, f));
       }},
  };
  for (const ShapeCase &c : cases)
    expect_shape(c);
}

// Forms the grammar refuses, each with the point where it stopped.
TEST_F(FormulaTest, RefusedFormulas) {
  define_range_name(zarnxstrdup("total"), 0, lookup_cell(0, 0), 0, lookup_cell(9, 1), 1);
  // The <= in a message is inserted by the error report right after the last token read, and is
  // not part of the formula. In 1<2<3 the second < is the token that cannot follow, so the text
  // reads 1<2<, then the mark, then 3. A word the lexer does not know gives "Unintelligible word";
  // a known word in the wrong place, like fmt, gives "syntax error".
  struct { const char *name, *text, *message; } cases[] = {
      {"comparisons do not chain", "1<2<3", "syntax error:  1<2<<=3"},
      {"equal does not chain", "1=2=3", "syntax error:  1=2=<=3"},
      {"max needs two formulas", "@max(1)", "syntax error:  @max(1)<="},
      {"max of a range and more", "@max(A0:A1,2)", "syntax error:  @max(A0:A1,<=2)"},
      {"now takes no parentheses", "@now()", "syntax error:  @now(<=)"},
      {"range name as an operand", "A0+total", "syntax error:  A0+total<="},
      {"upper-case PI is a column", "@PI", "syntax error:  @PI<="},
      {"function without at", "sum(A0:A1)", "syntax error:  sum<=(A0:A1)"},
      {"function word alone", "1 + fmt", "syntax error:  1 + fmt<="},
      {"unknown word", "1 + bogus", "Unintelligible word:  1 + bogus<="},
      {"missing operand", "1 +", "syntax error:  1 +<="},
      {"unclosed group", "(1+2", "syntax error:  (1+2<="},
      {"extra closing", "1)", "syntax error:  1)<="},
      {"half a date", "1_2", "syntax error:  1_2<="},
      {"real in a date", "1_2.5_3", "syntax error:  1_2.5<=_3"},
      {"column without row", "A+1", "syntax error:  A+<=1"},
      {"real row", "A1.5", "syntax error:  A1.5<="},
      {"range as an operand", "A0:A1", "syntax error:  A0:<=A1"},
      {"sum of a formula", "@sum(1)", "syntax error:  @sum(1<=)"},
      {"one-argument function with two", "@abs(1,2)", "syntax error:  @abs(1,<=2)"},
      {"two-argument function with one", "@pow(1)", "syntax error:  @pow(1)<="},
      {"index needs a range", "@index(1,2)", "syntax error:  @index(1,2<=)"},
      {"matrix needs three ranges", "@matrix_add(A0,B0)", "syntax error:  @matrix_add(A0,B0)<="},
      {"bare conditional", "1?2", "syntax error:  1?2<="},
      {"bang alone", "1 ! 2", "syntax error:  1 ! 2<="},
      {"error keyword", "error", "syntax error:  error<="},
  };
  for (const auto &c : cases) {
    // Clears the previous row's message, so a refusal that reports nothing cannot pass on an old
    // text.
    fake_ui_reset();
    ExprNode *e = parse_text(c.text);
    EXPECT_EQ(e, nullptr) << c.name;
    EXPECT_EQ(fake_ui_last_message(), c.message) << c.name;
    // e is null when the row passes; the call matters when a formula is wrongly accepted, so that
    // the failure does not also leak a tree.
    free_expr(e);
  }
}

// --- nesting ---

std::string nested(int depth, const char *open, const char *inner, const char *close) {
  // Builds depth copies of open, then inner, then depth copies of close: depth 2 gives ((1)) with
  // parentheses and 1?1?1:1:1 with the conditional pieces.
  std::string text;
  for (int i = 0; i < depth; i++)
    text += open;
  text += inner;
  // With prefix operators close is empty and there is nothing to add, so --1 ends at the operand.
  for (int i = 0; *close && i < depth; i++)
    text += close;
  return text;
}

TEST_F(FormulaTest, NestingLimit) {
  // The outermost operand takes a level of its own.
  const int deepest = MAX_NESTING - 1;
  // The pairs one level apart pin the limit from both sides, so moving it in either direction
  // fails a row. Minus signs have no closing part but use up levels just as parentheses do.
  struct { const char *name; std::string text; bool fits; } cases[] = {
      {"parentheses at the limit", nested(deepest, "(", "1", ")"), true},
      {"parentheses past the limit", nested(deepest + 1, "(", "1", ")"), false},
      {"two hundred parentheses", nested(200, "(", "1", ")"), false},
      {"minus signs at the limit", nested(deepest, "-", "1", ""), true},
      {"minus signs past the limit", nested(deepest + 1, "-", "1", ""), false},
      {"function calls past the limit", nested(deepest + 1, "@abs(", "1", ")"), false},
      {"conditionals past the limit", nested(MAX_NESTING + 1, "1?", "1", ":1"), false},
  };
  for (const auto &c : cases) {
    fake_ui_reset();
    ExprNode *e = parse_text(c.text.c_str());
    EXPECT_EQ(e != nullptr, c.fits) << c.name;
    if (!c.fits) {
      // rfind with position 0 can match nowhere but at the start, so this is a prefix test; the
      // formula text that follows in the message is left out of the comparison.
      EXPECT_EQ(fake_ui_last_message().rfind("yacc stack overflow: ", 0), 0u) << c.name;
    }
    free_expr(e);
  }
}

// Chains nest a level a link without parentheses: a formula as deep as the limit
// loads, recalculates, saves and loads again (the walkers recurse that deep without
// running out of stack); one level more is refused with a message, not a crash.
TEST_F(FormulaTest, ChainDepthLimit) {
  // links counts the operators, so there is one operand more: chain(2, "B0", "+", "B0") is
  // B0+B0+B0. Grouped to the left, each operator adds a level above the first operand, which makes
  // the tree links + 1 deep.
  auto chain = [](int links, const char *first, const char *op, const char *link) {
    std::string text = first;
    for (int i = 0; i < links; i++)
      text = text + op + link;
    return text;
  };
  const int links = MAX_FORMULA_DEPTH - 1;  // the operators of a chain as deep as the limit
  // This limit is on the depth of the tree and has its own message, apart from the parser's
  // nesting limit above. B0 is 1, so the sum equals the number of operands, links + 1, a whole
  // number that a double holds exactly.
  struct { const char *name; std::string line; bool fits; double value; } cases[] = {
      {"a sum at the limit", "let A0 = " + chain(links, "B0", "+", "B0"), true, links + 1.0},
      {"a sum past the limit", "let A0 = " + chain(links + 1, "B0", "+", "B0"), false, 0},
      {"a string chain past the limit", "label A0 = " + chain(links + 1, "\"x\"", "#", "\"y\""), false, 0},
      {"arguments past the limit", "let A0 = @max(" + chain(links + 1, "B0", ",", "B0") + ")", false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Without the reset, the formula accepted in the first row would still be in A0 and the
    // refused rows would seem to have stored something.
    reset_sheet();
    database_load_text("let B0 = 1\n" + c.line + "\n");
    recalc();
    Cell *a0 = cell_peek(0, 0);
    if (!c.fits) {
      // A refused line may leave no cell at all or an empty one; both count as unchanged. The
      // label is tested as well because one row is a string formula.
      EXPECT_TRUE(!a0 || (!a0->expr && !a0->label)) << "a refused formula changes nothing";
      EXPECT_EQ(fake_ui_last_message().rfind("formula nested too deeply: ", 0), 0u) << fake_ui_last_message();
      continue;
    }
    ASSERT_NE(a0, nullptr);
    EXPECT_EQ(a0->value, c.value);
    // The text is kept so that the second save can be compared with it: a formula this deep has to
    // come out the same after being written and read back.
    std::string saved = database_text();
    reload(saved);
    recalc();
    // Looked up afresh, since a0 was fetched before the reload.
    ASSERT_NE(cell_peek(0, 0), nullptr);
    EXPECT_EQ(cell_peek(0, 0)->value, c.value);
    EXPECT_EQ(database_text(), saved);
  }
}

}  // namespace
