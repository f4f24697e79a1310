// Formulas back into text: parentheses from the precedence table, operator and
// function spellings, reference and range texts with names, numbers, the edit
// lines of a cell, and text longer than a typed line.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include "expr_trees.h"
#include "fake_ui.h"
#include "sheet/range_names.h"
#include "sheet_fixture.h"

using namespace trees;

namespace {

// Formula trees, parsed from typed text or put together node by node, are turned back into text
// and compared letter by letter. The printer writes into the shared line_buf and keeps the end of
// the text in line_pos, so tests of the edit lines look at both after a call. Each test starts
// from a reset sheet, and the table invariants are checked once it has added its cells and names.
// A tree that hangs on no cell is freed by the code that built or parsed it.
struct ExprTextTest : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

// The text of what the grammar read from text.
std::string reprint(const char *text) {
  // A text the grammar refuses gives no tree, so the parser's message is returned as the result
  // and shows up in the failed comparison.
  ExprNode *e = parse_text(text);
  if (!e)
    return "unparsed: " + fake_ui_last_message();
  std::string out = print(e);
  free_expr(e);
  return out;
}

// Each row goes from text to tree to text, so the printed form shows how the grammar grouped it.
// Powers group to the left: 2^3^2 means (2^3)^2 = 64, and only 2^(3^2) = 512 needs its
// parentheses. The minus sign binds tighter than the power, so -B0^2 squares -B0 while -(B0^2)
// negates the square; dropping those parentheses would change the value.
TEST_F(ExprTextTest, ParenthesesOnlyWhereNeeded) {
  struct { const char *name, *text, *printed; } cases[] = {
      {"group on the left kept", "(1+2)*3", "(1+2)*3"},
      {"needless group dropped", "1+(2*3)", "1+2*3"},
      {"equal level on the right kept", "A0-(B0-C0)", "A0-(B0-C0)"},
      {"equal level on the left dropped", "(A0-B0)-C0", "A0-B0-C0"},
      {"power on the right kept", "2^(3^2)", "2^(3^2)"},
      {"power on the left dropped", "(2^3)^2", "2^3^2"},
      {"less or equal as not greater", "A0<=B0", "~(A0>B0)"},
      {"greater or equal as not less", "A0>=B0", "~(A0<B0)"},
      {"not equal", "A0<>B0", "~(A0=B0)"},
      {"negated group", "-(B0^2)", "-(B0^2)"},
      {"negated operand", "-B0^2", "-B0^2"},
      {"negated sum", "-(A0+B0)", "-(A0+B0)"},
      {"not of a not", "!!A0", "~~A0"},
      {"fixed term", "fixed A0+B0", "fixed A0+B0"},
      {"fixed group", "fixed (A0+B0)", "fixed (A0+B0)"},
      {"conditional", "A0?1:2", "A0?1:2"},
      {"conditional left", "(1?2:3)?4:5", "1?2:3?4:5"},
      {"conditional in the middle", "1?(2?3:4):5", "1?(2?3:4):5"},
      {"conditional on the right", "1?2:(3?4:5)", "1?2:(3?4:5)"},
      {"or in a conditional", "1|2?3|4:5|6", "1|2?3|4:5|6"},
      {"and inside or", "1|2&3", "1|2&3"},
      {"or inside and", "(1|2)&3", "(1|2)&3"},
      {"comparison inside and", "A0<1&B0>2", "A0<1&B0>2"},
      {"sum inside comparison", "(A0<1)+2", "(A0<1)+2"},
      {"comparison on the left of a comparison", "(1<2)<3", "(1<2)<3"},
      {"comparison on the right of a comparison", "1=(2>3)", "1=(2>3)"},
      {"concat", "\"a\"#\"b\"#C0", "\"a\"#\"b\"#C0"},
      {"mod and div", "A0%(B0/C0)", "A0%(B0/C0)"},
      {"group in a function argument dropped", "@abs((1+2))", "@abs(1+2)"},
      {"fixed references", "$A0+A$0+$A$0", "$A0+A$0+$A$0"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(reprint(c.text), c.printed) << c.name;
}

TEST_F(ExprTextTest, FunctionSpellings) {
  // Each prints exactly as written.
  const char *texts[] = {
      "@sum(A0:B3)", "@prod(A0:B3)", "@avg(A0:B3)", "@count(A0:B3)", "@stddev(A0:B3)",
      "@max(A0:B3)", "@min(A0:B3)", "@max(1,2,3)", "@min(A0,B0+1)", "@abs(A0)", "@acos(A0)",
      "@asin(A0)", "@atan(A0)", "@atan2(A0,1)", "@ceil(A0)", "@cos(A0)", "@exp(A0)", "@fabs(A0)",
      "@floor(A0)", "@hypot(A0,1)", "@ln(A0)", "@log(A0)", "@pow(A0,2)", "@sin(A0)",
      "@sqrt(A0)", "@tan(A0)", "@dtr(A0)", "@rtd(A0)", "@rnd(A0)", "@round(A0,2)", "@hour(A0)",
      "@minute(A0)", "@second(A0)", "@month(A0)", "@day(A0)", "@year(A0)", "@date(A0)",
      "@upper(\"a\")", "@lower(\"a\")", "@capital(\"a\")", "@dts(1,2,A0)", "@tts(1,2,A0)",
      "@ston(\"1\")", "@fmt(\"%g\",A0)", "@eqs(\"a\",\"b\")", "@now", "@fv(1,2,A0)",
      "@pv(1,2,A0)", "@pmt(1,2,A0)", "@nval(\"A\",1)", "@sval(\"A\",1)", "@ext(\"date\",0)",
      "@substr(\"abc\",1,2)", "@stindex(1, A0:A9)", "@index(1, A0:A9)", "@lookup(A0, B0:B9)",
      "@hlookup(A0,B0:D9,2)", "@vlookup(B0,A0:C9,2)", "@if(A0,1,2)", "@myrow", "@mycol",
      "@coltoa(A0)", "@numiter", "@matrix_add(A0:A1,B0:B1,C0:C1)", "@matrix_sub(A0:A1,B0:B1,C0:C1)",
      "@matrix_inv(A0:B1,C0:D1)", "@matrix_mult(A0:B1,C0:D1,E0:F1)", "@matrix_trans(A0:B1,C0:D1)",
      "@max(A0)",
  };
  for (const char *text : texts) {
    // @max and @min take either a range or a list of values. A single reference is read as a range
    // of one cell, so @max(A0) comes back as @max(A0:A0), the one text here that differs from what
    // was typed.
    std::string want = strcmp(text, "@max(A0)") == 0 ? "@max(A0:A0)" : text;
    EXPECT_EQ(reprint(text), want);
  }
}

// The space after the comma belongs to the printer, not to the typed text: @index gets one even
// when typed without it, while @vlookup gets none.
TEST_F(ExprTextTest, LookupsSpacing) {
  EXPECT_EQ(reprint("@index(1,A0:A9)"), "@index(1, A0:A9)");
  EXPECT_EQ(reprint("@vlookup(B0,A0:C9,2)"), "@vlookup(B0,A0:C9,2)");
}

TEST_F(ExprTextTest, Numbers) {
  // The constants are built directly, so only the printing is tested. The sum 3 * 0.1 is
  // 0.30000000000000004 as a double and still has to print as 0.3, while a third needs sixteen
  // digits. Infinity is written as 1e999, which overflows back to infinity when read, and NaN as
  // the difference of two infinities, in parentheses so that it stays one operand inside a larger
  // formula.
  struct { const char *name; double value; const char *printed; } cases[] = {
      {"tenth", 0.1, "0.1"},
      {"large", 1e20, "1e+20"},
      {"third with the digits that read back", 1.0 / 3, "0.3333333333333333"},
      {"pi with the digits that read back", 3.141592653589793, "3.141592653589793"},
      {"typed 0.3 keeps its text", 3 * 0.1, "0.3"},
      {"integer", 40000, "40000"},
      {"zero", 0, "0"},
      {"infinity reads back", INFINITY, "1e999"},
      {"minus infinity reads back", -INFINITY, "-1e999"},
      {"not a number reads back", NAN, "(1e999-1e999)"},
  };
  for (const auto &c : cases) {
    ExprNode *e = k(c.value);
    EXPECT_EQ(print(e), c.printed) << c.name;
    free_expr(e);
  }
}

TEST_F(ExprTextTest, StringsAndOddTrees) {
  // The node holds the backslash as part of its four characters, a\"b, and printing only puts
  // quotes around them; escaping them again would double the backslash on every save and load.
  ExprNode *str = s("a\\\"b");
  EXPECT_EQ(print(str), "\"a\\\"b\"");
  free_expr(str);
  // Trees with holes must print a placeholder instead of following a null pointer: "?" for a
  // missing node, also as an operand, and "VAR?" for a reference without a cell.
  EXPECT_EQ(print(nullptr), "?");
  ExprNode *ref = new_ref_node(OP_REF, CellRef{0, nullptr});
  EXPECT_EQ(print(ref), "VAR?");
  free_expr(ref);
  ExprNode *half = bin('+', k(1), nullptr);
  EXPECT_EQ(print(half), "1+?");
  free_expr(half);
}

TEST_F(ExprTextTest, NamesInsteadOfReferences) {
  // The last argument tells a cell name (0) from a range name (1). "lonely" covers just F5 but is
  // a range name, so a plain reference to that cell prints F5 and only the range F5:F5 prints the
  // name.
  define_range_name(zarnxstrdup("rate"), 0, lookup_cell(2, 1), 0, lookup_cell(2, 1), 0);
  define_range_name(zarnxstrdup("block"), 0, lookup_cell(0, 0), 0, lookup_cell(3, 1), 1);
  define_range_name(zarnxstrdup("lonely"), 0, lookup_cell(5, 5), 0, lookup_cell(5, 5), 1);
  const int both = FIXED_ROW | FIXED_COL;
  define_range_name(zarnxstrdup("fixed_c4"), both, lookup_cell(4, 2), both, lookup_cell(4, 2), 0);
  define_range_name(zarnxstrdup("bee"), FIXED_ROW, lookup_cell(8, 1), FIXED_ROW, lookup_cell(8, 1), 0);
  // The two corners carry different flags, $C0 and D$1. A range gets the name only when both
  // corners match in cell and flags; with the second corner relative it prints as $C0:D1.
  define_range_name(zarnxstrdup("corner"), FIXED_COL, lookup_cell(0, 2), FIXED_ROW, lookup_cell(1, 3), 1);
  // The trees are made by functions, so each one is built and freed in its own turn of the loop,
  // after all the names are defined. The printed name has to read back as the same reference:
  // using "rate" for B$2 would lose the fixed row, and using "block" for B3:A0 would turn the
  // corners round.
  struct { const char *name; std::function<ExprNode *()> tree; const char *printed; } cases[] = {
      {"single-cell name", [] { return bin('*', r(2, 1), k(2)); }, "rate*2"},
      {"single-cell name only with its flags", [] { return r(2, 1, FIXED_ROW); }, "B$2"},
      {"absolute reference to a relative name", [] { return r(2, 1, FIXED_ROW | FIXED_COL); }, "$B$2"},
      {"absolute name for an absolute reference", [] { return r(4, 2, FIXED_ROW | FIXED_COL); }, "fixed_c4"},
      {"absolute name is no relative reference", [] { return r(4, 2); }, "C4"},
      {"mixed name for the same mix", [] { return r(8, 1, FIXED_ROW); }, "bee"},
      {"mixed name is no other mix", [] { return r(8, 1, FIXED_COL); }, "$B8"},
      {"range name with its corners' flags", [] { return rng(OP_SUM, 0, 2, 1, 3, FIXED_COL, FIXED_ROW); }, "@sum(corner)"},
      {"range name not with other flags", [] { return rng(OP_SUM, 0, 2, 1, 3, FIXED_COL, 0); }, "@sum($C0:D1)"},
      {"relative range name not for a fixed range", [] { return rng(OP_SUM, 0, 0, 3, 1, 0, FIXED_ROW | FIXED_COL); }, "@sum(A0:$B$3)"},
      {"range name", [] { return rng(OP_SUM, 0, 0, 3, 1); }, "@sum(block)"},
      {"range name only in its order", [] { return rng(OP_SUM, 3, 1, 0, 0); }, "@sum(B3:A0)"},
      {"range name is no cell name", [] { return r(5, 5); }, "F5"},
      {"single-cell name is no range name", [] { return rng(OP_SUM, 2, 1, 2, 1); }, "@sum(rate:rate)"},
      {"one-cell range name", [] { return rng(OP_SUM, 5, 5, 5, 5); }, "@sum(lonely)"},
  };
  for (const auto &c : cases) {
    ExprNode *e = c.tree();
    EXPECT_EQ(print(e), c.printed) << c.name;
    free_expr(e);
  }
}

// --- edit lines ---

std::string line() { return std::string(line_buf); }

TEST_F(ExprTextTest, EditLineLet) {
  Cell *b2 = lookup_cell(2, 1);
  b2->expr = bin('+', r(0, 0), k(1));
  b2->flags |= CELL_VALID;
  edit_line_let(2, 1);
  EXPECT_EQ(line(), "let B2 = A0+1");
  EXPECT_EQ(line_pos, int(strlen(line_buf)));

  // With no formula in the cell, its value is what the line offers for editing.
  Cell *c3 = lookup_cell(3, 2);
  c3->value = 3.5;
  c3->flags |= CELL_VALID;
  edit_line_let(3, 2);
  EXPECT_EQ(line(), "let C3 = 3.5");

  // A name for the cell also replaces its address on the left side of the line.
  define_range_name(zarnxstrdup("rate"), 0, c3, 0, c3, 0);
  edit_line_let(3, 2);
  EXPECT_EQ(line(), "let rate = 3.5");

  // The expression of this cell makes its label, as CELL_STREXPR says, so the let line has to show
  // the number 2 and not the string.
  Cell *d0 = lookup_cell(0, 3);
  d0->expr = s("text");
  d0->flags |= CELL_STREXPR;
  d0->value = 2;
  edit_line_let(0, 3);
  EXPECT_EQ(line(), "let D0 = 2") << "a string formula is not a numeric one";
}

TEST_F(ExprTextTest, EditLineLabel) {
  // With neither the centre nor the left flag a label counts as right-aligned. An empty cell gets
  // an opening quote only, so typing can go on inside the string. For a string formula the line
  // shows the formula, not the "ab" it last gave.
  struct { const char *name; uint16_t flags; const char *label; bool strexpr; const char *want; } cases[] = {
      {"empty cell", 0, nullptr, false, "rightstring A0 = \""},
      {"centred label", CELL_CENTRE, "mid", false, "label A0 = \"mid\""},
      {"left label", CELL_LEFT, "west", false, "leftstring A0 = \"west\""},
      {"right label", 0, "east", false, "rightstring A0 = \"east\""},
      {"string formula", CELL_LEFT | CELL_STREXPR, "ab", true, "leftstring A0 = \"a\"#B0"},
  };
  for (const auto &c : cases) {
    // Every row uses A0, so the label, flags and formula of the row before must go first; the cell
    // is looked up only after the reset.
    reset_sheet();
    Cell *a0 = lookup_cell(0, 0);
    a0->flags = c.flags;
    if (c.label)
      a0->label = zarnxstrdup(c.label);
    if (c.strexpr)
      a0->expr = bin('#', s("a"), r(0, 1));
    edit_line_label(0, 0);
    EXPECT_EQ(line(), c.want) << c.name;
    EXPECT_EQ(line_pos, int(strlen(line_buf))) << c.name;
  }
}

TEST_F(ExprTextTest, EditLineFmt) {
  // A cell without a format must leave the line alone. Position 3 is neither the start nor the end
  // of "untouched", so a reset of line_pos would show as well.
  strcpy(line_buf, "untouched");
  line_pos = 3;
  edit_line_fmt(0, 0);
  EXPECT_EQ(line(), "untouched");
  EXPECT_EQ(line_pos, 3);
  cell_set_format(lookup_cell(1, 1), zarnxstrdup("#,0.00"));
  edit_line_fmt(1, 1);
  EXPECT_EQ(line(), "fmt B1 \"#,0.00\"");
  EXPECT_EQ(line_pos, int(strlen(line_buf)));
}

TEST_F(ExprTextTest, FormulaTextOfCellAppends) {
  lookup_cell(0, 0)->expr = bin('*', r(1, 1), k(2));
  strcpy(line_buf, "A0: ");
  // Writing starts at line_pos, here just behind the four characters of the prefix. The four of
  // B1*2 then bring it to 8.
  line_pos = 4;
  formula_text_of_cell(0, 0);
  EXPECT_EQ(line(), "A0: B1*2");
  EXPECT_EQ(line_pos, 8);
}

// --- text longer than a typed line ---

TEST_F(ExprTextTest, LongFormulaIsPrintedWhole) {
  ExprNode *e = r(0, 0);
  std::string expected = "A0";
  for (int i = 0; i < 400; i++) {
    // Each sum becomes the left operand of the next, the shape that prints without parentheses.
    e = bin('+', e, r(i % 50, 0));
    expected += "+A" + std::to_string(i % 50);
  }
  EXPECT_EQ(print(e), expected);
  EXPECT_EQ(line_pos, int(expected.size()));
  // The text is 1522 characters long. If LINE_BUF_SIZE were ever raised past that, the test would
  // no longer reach the growing of the buffer, and this check would tell.
  EXPECT_GT(expected.size(), size_t(LINE_BUF_SIZE));
  free_expr(e);
}

TEST_F(ExprTextTest, LongEditLinesAreBuiltWhole) {
  std::string label(1500, 'x');
  Cell *a0 = lookup_cell(0, 0);
  a0->label = zarnxstrdup(label.c_str());
  a0->flags = CELL_LEFT;
  edit_line_label(0, 0);
  EXPECT_EQ(line(), "leftstring A0 = \"" + label + "\"");

  cell_set_format(a0, zarnxstrdup(label.c_str()));
  edit_line_fmt(0, 0);
  EXPECT_EQ(line(), "fmt A0 \"" + label + "\"");

  // The short line comes after two long ones on purpose: a builder that did not start again at
  // position 0 would leave their text in front.
  a0->value = 1;
  edit_line_let(0, 0);
  EXPECT_EQ(line(), "let A0 = 1") << "each line starts afresh";
}

TEST_F(ExprTextTest, AppendingToAFullLineGrowsIt) {
  // Fills the line up to its last byte, which the terminator takes, so that even one more
  // character needs a larger buffer.
  memset(line_buf, 'y', size_t(line_buf_size) - 1);
  int end = line_buf_size - 1;
  line_buf[end] = '\0';
  line_pos = end;
  ExprNode *e = k(12345);
  expr_to_text(e, 0);
  free_expr(e);
  EXPECT_EQ(line_pos, end + 5);
  // The text is read through line_buf again, because growing may have moved the buffer, and end
  // was saved earlier because line_buf_size may have changed too.
  EXPECT_EQ(std::string(line_buf + end), "12345");
  EXPECT_EQ(std::string(line_buf, size_t(end)), std::string(size_t(end), 'y'));
}

}  // namespace
