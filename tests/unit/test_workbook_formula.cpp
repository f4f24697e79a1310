// Formulas between workbooks and the language: workbook formulas read into our
// trees (xlsx and ods grammars, every mapped function, the argument orders and
// conventions, the reasons a formula has no translation), our trees written as
// workbook formulas, and the values of the translations that are built of
// other functions (ROUND, -PMT, @ceil).
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include "files/files.h"
#include "files/workbook.h"
#include "files/workbook_formula.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

namespace {

// Our text of a tree (which is freed).
std::string our_text(ExprNode *e) {
  // expr_to_text appends to the shared line_buf at line_pos, so the position starts at 0 here and
  // the terminator is put on afterwards at the place where it stopped.
  line_pos = 0;
  expr_to_text(e, 0);
  line_buf[line_pos] = '\0';
  std::string s = line_buf;
  // The text is already copied, so later use of line_buf cannot change it. line_pos goes back to
  // -1, the value our_tree leaves behind as well.
  line_pos = -1;
  free_expr(e);
  return s;
}

// The translation of a workbook formula as our text, or "kept: <reason words>".
std::string translated(const char *text, bool ods = false, int row0 = 0, int col0 = 0,
                       const char *own_sheet = nullptr) {
  // A reason the reader failed to set would reach workbook_kept_words as -1, not as a leftover
  // value that happens to look right.
  int reason = -1;
  ExprNode *e = workbook_formula_in(text, strlen(text), ods, row0, col0, &reason, own_sheet);
  if (!e)
    return std::string("kept: ") + workbook_kept_words(reason);
  // our_text frees the tree, so this function owns nothing when it returns.
  return our_text(e);
}

// The tree of one of our formulas, as a "let" line (a "label" line for a text)
// makes it in J19.
ExprNode *our_tree(const char *formula) {
  // Row 19, column 9 is J19, as our rows count from 0. Clearing it first keeps the tree of an
  // earlier call from being taken for this formula's.
  clear_cell(lookup_cell(19, 9));
  // "#" joins texts in our language, so a formula containing one goes in as a label and the others
  // as numbers. The test is on the character alone: a "#" inside quotes selects "label" too.
  snprintf(line_buf, LINE_BUF_SIZE, "%s J19 = %s", strchr(formula, '#') ? "label" : "let", formula);
  line_pos = 0;
  parse_line();
  line_pos = -1;
  // The tree still belongs to the cell, so callers must not free it, unlike one from
  // workbook_formula_in. It is good until the next call clears J19.
  return lookup_cell(19, 9)->expr;
}

// The workbook text of one of our formulas, with row0 and col0 as the cell that becomes A1. "no
// tree" means our own parser made nothing of the formula, "no form" that the writer refused it;
// keeping them apart shows up a mistyped case.
std::string written(const char *formula, bool ods = false, int row0 = 0, int col0 = 0) {
  std::string out;
  ExprNode *e = our_tree(formula);
  if (!e)
    return "no tree";
  // The range runs on to the table's last row and column, both included, so a reference can fall
  // outside it only above or to the left of the corner.
  WorkbookRange range{row0, col0, MAX_TABLE_ROWS - 1, MAX_TABLE_COLS - 1};
  return workbook_formula_out(e, ods, range, &out) ? out : "no form";
}

// Each test starts from an empty sheet, because our_tree leaves its formula in J19 and one test
// sets a label.
class WorkbookFormula : public ::testing::Test {
protected:
  void SetUp() override { reset_sheet(); }
};

TEST_F(WorkbookFormula, ReadsTheXlsxGrammar) {
  // Besides the row shift, these pin down the rewrites. A constant lookup column is reduced at
  // once (2 becomes 1), while a computed one gets a subtraction (D1 becomes D0-1). AND of a single
  // value becomes ~~A0, since two negations turn a nonzero value into 1. PMT's rate, count and
  // amount are reordered to put the amount first.
  struct { const char *name, *text, *ours; } cases[] = {
      {"rows count from 1", "A1+B1*2", "A0+B0*2"},
      {"fixed flags", "$A$1+B$1-$C2", "$A$0+B$0-$C1"},
      {"a leading = and blanks", "= A1 + 1", "A0+1"},
      {"precedence", "(A1+B1)*C1-D1/E1^2", "(A0+B0)*C0-D0/E0^2"},
      {"unary minus binds before ^, as in ours", "-2^2", "-2^2"},
      {"minus minus is nothing", "--A1", "A0"},
      {"percent", "50%", "50/100"},
      {"text joined", "\"a\"&\"b\"", "\"a\"#\"b\""},
      {"texts compared without regard to case", "\"a\"=\"B\"", "@eqs(@upper(\"a\"),@upper(\"B\"))"},
      {"not equal, at most, at least", "IF(A1<>B1,A1<=B1,A1>=B1)", "@if(~(A0=B0),~(A0>B0),~(A0<B0))"},
      {"booleans", "TRUE()+FALSE", "1+0"},
      {"numbers with exponents", "0.5+2E+3", "0.5+2000"},
      {"SUM over ranges, cells and values", "SUM(A1:B3,C1,5)", "@sum(A0:B2)+@sum(C0:C0)+5"},
      {"PRODUCT", "PRODUCT(A1:A3,2)", "@prod(A0:A2)*2"},
      {"AVERAGE", "average(A1:A3)", "@avg(A0:A2)"},
      {"COUNT over two ranges", "COUNT(A1:A3,B1:B3)", "@count(A0:A2)+@count(B0:B2)"},
      {"STDEV and its newer name", "_xlfn.STDEV.S(A1:A3)+STDEV(A1:A3)", "@stddev(A0:A2)+@stddev(A0:A2)"},
      {"MAX of a range", "MAX(A1:A3)", "@max(A0:A2)"},
      {"MAX of one cell", "MAX(A1)", "@max(A0:A0)"},
      {"MIN of values", "MIN(A1,B1,3)", "@min(A0,B0,3)"},
      {"MIN of a range and a value", "MIN(A1:A3,0)", "@min(@min(A0:A2),0)"},
      {"one-argument functions", "ABS(SQRT(EXP(LN(LOG10(A1)))))", "@abs(@sqrt(@exp(@ln(@log(A0)))))"},
      {"INT is floor", "INT(A1)", "@floor(A0)"},
      {"trigonometry", "SIN(A1)+COS(A1)+TAN(A1)+ASIN(A1)+ACOS(A1)+ATAN(A1)",
       "@sin(A0)+@cos(A0)+@tan(A0)+@asin(A0)+@acos(A0)+@atan(A0)"},
      {"ATAN2 takes x first", "ATAN2(A1,B1)", "@atan2(B0,A0)"},
      {"POWER", "POWER(A1,3)", "@pow(A0,3)"},
      {"IF without else", "IF(A1>1,2)", "@if(A0>1,2,0)"},
      {"AND and OR", "AND(A1,B1,OR(C1,D1))", "A0&B0&(C0|D0)"},
      {"AND of one value", "AND(A1)", "~~A0"},
      {"NOT", "NOT(A1)", "~A0"},
      {"PMT is our payment negated", "PMT(0.5,12,A1)", "-@pmt(A0,0.5,12)"},
      {"PV and FV", "PV(0.1,10,A1)+FV(0.1,10,A1)", "-@pv(A0,0.1,10)+-@fv(A0,0.1,10)"},
      {"VLOOKUP counts the key column as 1", "VLOOKUP(A1,B1:C9,2)", "@vlookup(A0,B0:C8,1)"},
      {"VLOOKUP with TRUE", "VLOOKUP(A1,B1:C9,2,TRUE)", "@vlookup(A0,B0:C8,1)"},
      {"HLOOKUP with a computed row", "HLOOKUP(A1,B1:C9,D1)", "@hlookup(A0,B0:C8,D0-1)"},
      {"INDEX of a column", "INDEX(A1:A9,2)", "@index(2, A0:A8)"},
      {"UPPER and LOWER of texts", "UPPER(\"x\")&LOWER(\"Y\")", "@upper(\"x\")#@lower(\"Y\")"},
      {"EXACT", "EXACT(\"a\",\"A\")", "@eqs(\"a\",\"A\")"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(translated(c.text), c.ours) << c.name;
}

TEST_F(WorkbookFormula, ReadsTheOdsGrammar) {
  // The "of:=" in front is optional. A reference starting with a dot names no sheet and so means
  // the formula's own; no own sheet is given here, so each named one counts as another.
  struct { const char *name, *text, *ours; } cases[] = {
      {"references in brackets", "of:=[.A1]+[.$B$2]", "A0+$B$1"},
      {"ranges and ';'", "SUM([.A1:.B2];3)", "@sum(A0:B1)+3"},
      {"IF", "IF([.A1]>0;1;2)", "@if(A0>0,1,2)"},
      {"another sheet", "[$Sheet2.A1]*2", "kept: other sheets"},
      {"another sheet's range", "SUM([$'My sheet'.A1:.A3])", "kept: other sheets"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(translated(c.text, true), c.ours) << c.name;
}

TEST_F(WorkbookFormula, SaysWhyAFormulaIsKept) {
  // Seventy parentheses around a single 1 try the nesting of the text; the chain below reaches its
  // depth without any.
  std::string deep(70, '(');
  deep += "1" + std::string(70, ')');
  std::string chain = "A1";  // no parentheses, but a tree one level deeper than we walk
  // Additions group from the left, so each pass adds one level above the first A1:
  // MAX_FORMULA_DEPTH sums and the leaf below them.
  for (int i = 0; i < MAX_FORMULA_DEPTH; i++)
    chain += "+A1";
  // The text is a std::string because two of the cases are built at run time. Rows count from 1 in
  // the workbook, so A16777217 asks for our row 16777216.
  struct { const char *name; std::string text; const char *ours; } cases[] = {
      {"another sheet", "Sheet2!A1", "kept: other sheets"},
      {"a quoted sheet", "'My sheet'!A1+1", "kept: other sheets"},
      {"another file", "[1]Sheet1!A1", "kept: other sheets"},
      {"an unknown function", "FACT(3)", "kept: unknown functions"},
      {"a defined name", "Total*2", "kept: names or whole rows and columns"},
      {"a whole column", "SUM(A:A)", "kept: names or whole rows and columns"},
      {"an array constant", "SUM({1,2})", "kept: array formulas"},
      {"a bare range", "A1:B2", "kept: array formulas"},
      {"an exact VLOOKUP", "VLOOKUP(A1,B1:C9,2,FALSE)", "kept: arguments without a faithful form"},
      {"INDEX of a block", "INDEX(A1:B9,2)", "kept: arguments without a faithful form"},
      {"AVERAGE of two ranges", "AVERAGE(A1:A2,B1:B2)", "kept: arguments without a faithful form"},
      {"a number joined to a text", "A1&\"x\"", "kept: arguments without a faithful form"},
      {"arithmetic on a text", "\"x\"*2", "kept: arguments without a faithful form"},
      {"UPPER of a number", "UPPER(A1)", "kept: arguments without a faithful form"},
      {"a range in arithmetic", "A1:A2+1", "kept: arguments without a faithful form"},
      {"beyond the last column", "XFD1", "kept: references beyond the table"},
      {"beyond the last row", "A16777217", "kept: references beyond the table"},
      {"an open call", "SUM(A1", "kept: unreadable formulas"},
      {"trailing text", "A1 B1", "kept: unreadable formulas"},
      {"an error literal", "#DIV/0!", "kept: unreadable formulas"},
      {"nested too deeply", deep, "kept: unreadable formulas"},
      {"a chain too deep", chain, "kept: unreadable formulas"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(translated(c.text.c_str()), c.ours) << c.name;
  // Refused formulas must not harm the table even when they name cells before the point of
  // refusal; an empty string means that no invariant is broken.
  EXPECT_EQ(check_table_invariants(), "");
}

TEST_F(WorkbookFormula, TheSheetsOwnNameIsItsOwnCells) {
  // The name must match whole but without regard to case: budget is the sheet itself, Budget2 is
  // not. Quotes are taken off before comparing, and a doubled quote inside them does not end the
  // name.
  struct { const char *name, *text; bool ods; const char *ours; } cases[] = {
      {"xlsx, plain", "Budget!A1+budget!$B$2", false, "A0+$B$1"},
      {"xlsx, a range", "SUM(Budget!A1:B3)", false, "@sum(A0:B2)"},
      {"xlsx, quoted", "'Budget'!C3*2", false, "C2*2"},
      {"xlsx, another sheet", "Budget2!A1", false, "kept: other sheets"},
      {"xlsx, another quoted sheet", "'My ''sheet'''!A1", false, "kept: other sheets"},
      {"ods, with $", "[$Budget.A1]+[Budget.B2]", true, "A0+B1"},
      {"ods, a range named at both corners", "SUM([$Budget.A1:$Budget.B3])", true, "@sum(A0:B2)"},
      {"ods, quoted", "['Budget'.C3]", true, "C2"},
      {"ods, another sheet", "[$Rates.A1]", true, "kept: other sheets"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(translated(c.text, c.ods, 0, 0, "Budget"), c.ours) << c.name;
  EXPECT_EQ(translated("Budget!A1"), "kept: other sheets") << "no sheet known";
}

TEST_F(WorkbookFormula, PlacesReferencesAtTheOrigin) {
  // The origin is row 3, column 2. A1 moves to C3, and $B$2, our row 1 and column 1, to row 4,
  // column 3: $D$4. The fixed flags are kept but do not stop the move.
  EXPECT_EQ(translated("A1+$B$2", false, 3, 2), "C3+$D$4");
  // ZZ is column 701 counted from 0; one column to the right would be 702, which the table does
  // not have.
  EXPECT_EQ(translated("ZZ1", false, 0, 1), "kept: references beyond the table");
}

TEST_F(WorkbookFormula, WritesOurFormulas) {
  // @eqs compares case and so becomes EXACT, but with @upper on both sides it is what a workbook's
  // = does, and the @upper calls disappear. A constant lookup column is raised at once (1 becomes
  // 2), a computed one gets +1.
  struct { const char *name, *ours, *xlsx, *ods; } cases[] = {
      {"references one row down", "A0+$B$1*C$2", "A1+$B$2*C$3", "of:=[.A1]+[.$B$2]*[.C$3]"},
      {"parentheses where needed", "(A0+B0)*C0-(D0-E0)", "(A1+B1)*C1-(D1-E1)", "of:=([.A1]+[.B1])*[.C1]-([.D1]-[.E1])"},
      {"a minus before a power binds first in both", "-A0^2", "-A1^2", "of:=-[.A1]^2"},
      {"a minus of a power", "-(A0^2)", "-(A1^2)", "of:=-([.A1]^2)"},
      {"SUM", "@sum(A0:B3)", "SUM(A1:B4)", "of:=SUM([.A1:.B4])"},
      {"MAX of a list", "@max(A0,B0,3)", "MAX(A1,B1,3)", "of:=MAX([.A1];[.B1];3)"},
      {"MIN of a range", "@min(A0:A3)", "MIN(A1:A4)", "of:=MIN([.A1:.A4])"},
      {"PMT", "@pmt(A0,0.5,12)", "-PMT(0.5,12,A1)", "of:=-PMT(0.5;12;[.A1])"},
      {"VLOOKUP", "@vlookup(A0,B0:C8,1)", "VLOOKUP(A1,B1:C9,2)", "of:=VLOOKUP([.A1];[.B1:.C9];2)"},
      {"HLOOKUP with a computed row", "@hlookup(A0,B0:C8,D0)", "HLOOKUP(A1,B1:C9,D1+1)", "of:=HLOOKUP([.A1];[.B1:.C9];[.D1]+1)"},
      {"INDEX", "@index(2,A0:A8)", "INDEX(A1:A9,2)", "of:=INDEX([.A1:.A9];2)"},
      {"ATAN2", "@atan2(B0,A0)", "ATAN2(A1,B1)", "of:=ATAN2([.A1];[.B1])"},
      {"@ceil", "@ceil(A0)", "-INT(-A1)", "of:=-INT(-[.A1])"},
      {"@fabs", "@fabs(A0)", "ABS(A1)", "of:=ABS([.A1])"},
      {"not equal", "A0!=B0", "A1<>B1", "of:=[.A1]<>[.B1]"},
      {"at most", "A0<=B0", "A1<=B1", "of:=[.A1]<=[.B1]"},
      {"not", "!A0", "NOT(A1)", "of:=NOT([.A1])"},
      {"and", "A0>B0&B0<C0", "AND(A1>B1,B1<C1)", "of:=AND([.A1]>[.B1];[.B1]<[.C1])"},
      {"the conditional", "A0?1:2", "IF(A1,1,2)", "of:=IF([.A1];1;2)"},
      {"texts", "\"say \"\"x\"\"\"#A0", "\"say \"\"x\"\"\"&A1", "of:=\"say \"\"x\"\"\"&[.A1]"},
      {"@eqs is EXACT", "@eqs(A0,\"x\")", "EXACT(A1,\"x\")", "of:=EXACT([.A1];\"x\")"},
      {"@eqs of upper cases is =", "@eqs(@upper(A0),@upper(\"x\"))", "A1=\"x\"", "of:=[.A1]=\"x\""},
      {"and its negation <>", "!@eqs(@upper(A0),@upper(\"x\"))", "A1<>\"x\"", "of:=[.A1]<>\"x\""},
      {"@rnd has no form", "@rnd(A0)", "no form", "no form"},
      {"@round has no form", "@round(A0,1)", "no form", "no form"},
      {"@now has no form", "@now+A0", "no form", "no form"},
      {"modulo has no form", "A0%2", "no form", "no form"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(written(c.ours), c.xlsx) << c.name;
    EXPECT_EQ(written(c.ours, true), c.ods) << c.name;
  }
  // B1 is our row 1, column 1, the corner itself; C2 lies one further each way and becomes B2.
  EXPECT_EQ(written("B1+C2", false, 1, 1), "A1+B2") << "the written range's corner is A1";
  EXPECT_EQ(written("A0+C2", false, 1, 1), "no form") << "a cell above the range";
  std::string out;
  // This range holds rows 0 to 2 and columns A to F. C3 is on row 3, and G in the next check is
  // column 6.
  EXPECT_FALSE(workbook_formula_out(our_tree("A0+C3"), false, WorkbookRange{0, 0, 2, 5}, &out))
      << "a cell below the range";
  EXPECT_FALSE(workbook_formula_out(our_tree("@sum(A0:G0)"), false, WorkbookRange{0, 0, 2, 5}, &out))
      << "a range reaching right of it";
}

TEST_F(WorkbookFormula, WrittenFormulasReadBackAsThemselves) {
  // The result is compared as text, so these must be spelled as expr_to_text prints them: ~(A0=B0)
  // and not A0!=B0, a blank after the comma in @index. With D1*2 the writer's +1 and the reader's
  // -1 have to cancel, or D1*2+1-1 would come back.
  const char *formulas[] = {"A0+$B$1*C$2", "(A0+B0)*C0", "@sum(A0:B3)", "@max(A0,B0,3)",
                            "@vlookup(A0,B0:C8,1)", "@index(2, A0:A8)", "@atan2(B0,A0)", "~(A0=B0)",
                            "@if(A0>1,@pmt(A1,0.5,12),@fv(A1,0.5,12))", "B9#\"x\"",
                            "@vlookup(A0,B0:C8,D1-1)", "@hlookup(A0,B0:C8,D1*2)",
                            "@eqs(@upper(B9),@upper(\"x\"))", "@eqs(B9,\"x\")"};
  // B9 needs a text in it: the reader looks at what a cell holds, and on an empty sheet joining a
  // cell to "x" is refused.
  set_label(lookup_cell(9, 1), "text", -1);  // only texts are joined
  for (const char *f : formulas) {
    for (bool ods : {false, true}) {
      std::string out;
      ASSERT_TRUE(workbook_formula_out(our_tree(f), ods, WorkbookRange{0, 0, 100, 100}, &out)) << f;
      EXPECT_EQ(translated(out.c_str(), ods), f) << out;
    }
  }
}

// ROUND halves away from zero; @pmt, @pv and @fv of ours are the workbooks'
// negated; @ceil goes out as -INT(-x).
TEST_F(WorkbookFormula, BuiltTranslationsKeepTheValues) {
  // 1.005 is stored slightly below its decimal value, so times 100 it is 100.49999999999999 and
  // plain rounding would give 1.00. The translation has to make up for that, yet by so little that
  // 0.49999999999 still rounds to 0.
  struct { const char *text; double value; } cases[] = {
      {"ROUND(2.5,0)", 3},     {"ROUND(-2.5,0)", -3},  {"ROUND(1.25,1)", 1.3}, {"ROUND(-1.25,1)", -1.3},
      {"ROUND(1234,-2)", 1200}, {"ROUND(0.5,0)", 1},   {"ROUND(-0.4,0)", 0},
      {"ROUND(1.005,2)", 1.01}, {"ROUND(0.285,2)", 0.29}, {"ROUND(-1.005,2)", -1.01},
      {"ROUND(0.49999999999,0)", 0}, {"ROUND(2.675,2)", 2.68},
      {"PMT(0.1,12,1000)", -146.76331510028725},
      {"INT(-2.5)", -3},
  };
  for (const auto &c : cases) {
    int reason;
    ExprNode *e = workbook_formula_in(c.text, strlen(c.text), false, 0, 0, &reason);
    ASSERT_NE(e, nullptr) << c.text;
    // eval_error is global, so it is reset to make the check below speak of this formula alone.
    eval_error = EVAL_OK;
    double v = eval_number(e);
    free_expr(e);
    EXPECT_EQ(eval_error, EVAL_OK) << c.text;
    // The tolerance is relative to the expected value, so where that is 0 the result must be
    // exactly 0.
    EXPECT_NEAR(v, c.value, 1e-12 * std::fabs(c.value)) << c.text;
  }
  // With A1 at 5 this is -INT(-2.5) = 3, the ceiling of 2.5. Without the inner parentheses the
  // minus would take A1 alone, and -INT(-7.5) gives 8.
  EXPECT_EQ(written("@ceil(A0-2.5)"), "-INT(-(A1-2.5))");
}

TEST(WorkbookNames, KindAndSheetFromTheName) {
  // The ending counts in either case and needs its dot. The first colon after it starts the sheet
  // name, which may hold more colons, as b:c does; a colon with nothing after it makes the whole
  // name no workbook.
  struct { const char *name; int kind; const char *path, *sheet; } cases[] = {
      {"book.xlsx", WORKBOOK_XLSX, "book.xlsx", ""},
      {"BOOK.ODS", WORKBOOK_ODS, "BOOK.ODS", ""},
      {"dir/book.xlsx:Budget 2024", WORKBOOK_XLSX, "dir/book.xlsx", "Budget 2024"},
      {"a.ods:b:c", WORKBOOK_ODS, "a.ods", "b:c"},
      {"book.xlsx:", WORKBOOK_NONE, "", ""},
      {"book.csv", WORKBOOK_NONE, "", ""},
      {"xlsx", WORKBOOK_NONE, "", ""},
  };
  for (const auto &c : cases) {
    char path[FILE_NAME_SIZE] = "", sheet[FILE_NAME_SIZE] = "";
    EXPECT_EQ(workbook_file_kind(c.name, path, sheet), c.kind) << c.name;
    // For WORKBOOK_NONE the two buffers are not checked, so their contents are no promise to
    // callers.
    if (c.kind != WORKBOOK_NONE) {
      EXPECT_STREQ(path, c.path) << c.name;
      EXPECT_STREQ(sheet, c.sheet) << c.name;
    }
  }
}

}  // namespace
