// The statements of the command language through parse_line: what each one does,
// that a line with an error does nothing at all, and the statements that load or
// save while the command line they came from is still being read.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include "expr_trees.h"
#include "fake_ui.h"
#include "files/files.h"
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet_fixture.h"

using namespace trees;

namespace {

// extfun, rndinfinity and tblstyle are cleared by hand next to reset_sheet. expect_statements
// calls just reset_sheet between its rows, so a row that depends on one of these three has to set
// it in its own setup.
struct StatementTest : ::testing::Test {
  void SetUp() override {
    reset_sheet();
    extfun = rndinfinity = tblstyle = 0;
  }
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

// Parses one line as if typed: the text goes into the global line_buf and reading starts at
// position 0. Text longer than the buffer is cut by snprintf.
int run(const char *text) {
  snprintf(line_buf, LINE_BUF_SIZE, "%s", text);
  line_pos = 0;
  return parse_line();
}

// Row first, then column, so at(1, 0) is A1. The result is null where the sheet has no cell;
// checks that read a member count on the statement, or the setup, having made it.
Cell *at(int row, int col) { return cell_peek(row, col); }

// Writes the value and its valid flag straight into the cell, without going through the parser or
// a recalculation, so a setup does not depend on the statements under test.
Cell *put_value(int row, int col, double v) {
  Cell *c = lookup_cell(row, col);
  c->value = v;
  c->flags |= CELL_VALID;
  return c;
}

// A0 holds the formula B0 with the value 5 of its last recalculation.
void put_formula_value() {
  // B0 is left empty, so the 5 cannot come from evaluating the formula. When the value statement
  // drops the formula and 5 remains, the stored value was kept and not worked out again.
  put_value(0, 0, 5)->expr = r(0, 1);
}

// Takes over want and frees it whatever the outcome, so callers pass a freshly built tree and must
// not use it afterwards. A cell that does not exist counts as not having the formula.
bool has_formula(int row, int col, ExprNode *want) {
  Cell *c = at(row, col);
  bool same = c && expr_equal(c->expr, want);
  free_expr(want);
  return same;
}

// One statement on a fresh sheet: setup prepares the state, line is run, and check looks at what
// it did. An empty setup is written {} and skipped.
struct StatementCase {
  const char *name;
  std::function<void()> setup;  // may be empty
  const char *line;
  std::function<bool()> check;
};

// Runs the rows independently of each other, in the order reset, setup, clear messages, run,
// check. A failing row does not stop the ones after it.
void expect_statements(const StatementCase *cases, size_t n) {
  for (size_t i = 0; i < n; i++) {
    const StatementCase &c = cases[i];
    reset_sheet();
    if (c.setup)
      c.setup();
    // Cleared after the setup, so that a message shown on failure comes from the statement itself.
    fake_ui_reset();
    // A refused line returns 0 too, so this result alone does not show that the statement ran; the
    // check on the next line does.
    EXPECT_EQ(run(c.line), 0) << c.name;
    EXPECT_TRUE(c.check()) << c.name << ": " << c.line << "\n last message: " << fake_ui_last_message();
    // Tested per row, because the next reset wipes the sheet and TearDown would see the last one
    // alone.
    EXPECT_EQ(check_table_invariants(), "") << c.name;
  }
}

// --- cell contents ---

TEST_F(StatementTest, Assignments) {
  // The three string statements all mark the cell with CELL_STREXPR. A range as target is reduced
  // to its first corner: let A0:B5 = B1 fills A0 and leaves B5 without a formula; the name out,
  // covering C2 to D3, likewise leads to C2. The last row also requires modified to rise, since
  // turning a formula into its value changes what would be saved.
  const StatementCase cases[] = {
      {"let stores a formula", {}, "let A0 = B0+1", [] { return has_formula(0, 0, bin('+', r(0, 1), k(1))); }},
      {"keywords in any case", {}, "LET a0 = B0", [] { return has_formula(0, 0, r(0, 1)); }},
      {"hint after the word", {}, "let [note] A0 = B0", [] { return has_formula(0, 0, r(0, 1)); }},
      {"a range assigns its first corner", {}, "let A0:B5 = B1",
       [] { return has_formula(0, 0, r(1, 1)) && (!at(5, 1) || !at(5, 1)->expr); }},
      {"range name target", [] { define_range_name(zarnxstrdup("out"), 0, lookup_cell(2, 2), 0, lookup_cell(3, 3), 1); },
       "let out = A0", [] { return has_formula(2, 2, r(0, 0)); }},
      {"label a string formula", {}, "label A1 = \"a\"#B0",
       [] { return has_formula(1, 0, bin('#', s("a"), r(0, 1))) && (at(1, 0)->flags & CELL_STREXPR); }},
      {"leftstring", {}, "leftstring A1 = B0",
       [] { return has_formula(1, 0, r(0, 1)) && (at(1, 0)->flags & CELL_STREXPR); }},
      {"rightstring", {}, "rightstring A1 = B0",
       [] { return has_formula(1, 0, r(0, 1)) && (at(1, 0)->flags & CELL_STREXPR); }},
      {"fmt sets the picture", {}, "fmt A0:A1 \"#.##\"",
       [] { return cell_format(at(0, 0)) && !strcmp(cell_format(at(0, 0)), "#.##") && cell_format(at(1, 0)); }},
      {"value keeps values", [] { put_formula_value(); }, "value A0",
       [] { return at(0, 0)->expr == nullptr && at(0, 0)->value == 5 && modified > 0; }},
  };
  expect_statements(cases, std::size(cases));
}

// --- columns, rows and ranges ---

TEST_F(StatementTest, ColumnsAndRows) {
  // The numbers after format are width, precision and an optional kind, which ends up as 0 when
  // left out.
  const StatementCase cases[] = {
      {"format one column", {}, "format A 12 3 1",
       [] { return table.col_width[0] == 12 && table.col_precision[0] == 3 && table.col_format[0] == 1; }},
      {"format columns without a kind", {}, "format B:D 8 1",
       [] {
         // B:D is columns 1 to 3. The row samples both ends and the middle, then checks that
         // column 4, the next one, still has the default width.
         return table.col_width[1] == 8 && table.col_width[3] == 8 && table.col_precision[2] == 1 &&
                table.col_format[3] == 0 && table.col_width[4] == DEFAULT_COL_WIDTH;
       }},
      {"format one column without a kind", {}, "format C 7 0",
       [] { return table.col_width[2] == 7 && table.col_precision[2] == 0; }},
      {"hide a column", {}, "hide C", [] { return table.col_is_hidden[2] == 1; }},
      {"hide a row", {}, "hide 5", [] { return table.row_is_hidden[5] == 1; }},
      {"show columns", [] { hide_col(1); hide_col(2); }, "show B:C",
       [] { return !table.col_is_hidden[1] && !table.col_is_hidden[2]; }},
      {"show rows", [] { hide_row(2); hide_row(4); }, "show 2:4",
       [] { return !table.row_is_hidden[2] && !table.row_is_hidden[4]; }},
  };
  expect_statements(cases, std::size(cases));
}

TEST_F(StatementTest, RangeCommands) {
  // fill takes a start and a step, each with its own signs: -1 --2 starts at -1 and steps by +2,
  // giving -1, 1, 3, and +0.5 1.5 gives 0.5 and 2. Commands without an area work on the rectangle
  // between anchor and cursor, so those rows set all four coordinates. The fmt row also sets
  // anchor_set, because fmt without an area is refused when nothing is highlighted.
  const StatementCase cases[] = {
      {"copy one cell over a range", [] { put_value(0, 1, 7); }, "copy A0:A2 B0",
       [] { return at(0, 0)->value == 7 && at(2, 0)->value == 7; }},
      {"erase an area", [] { put_value(0, 0, 1); put_value(1, 0, 2); }, "erase A0:A1",
       [] { return !at(0, 0) && !at(1, 0); }},
      {"erase the highlighted range", [] { put_value(3, 3, 1); anchor_row = cursor_row = 3; anchor_col = cursor_col = 3; },
       "erase", [] { return !at(3, 3); }},
      {"fill with signs", {}, "fill A0:A2 -1 --2",
       [] { return at(0, 0)->value == -1 && at(1, 0)->value == 1 && at(2, 0)->value == 3; }},
      {"fill with reals", {}, "fill B0:B1 +0.5 1.5",
       [] { return at(0, 1)->value == 0.5 && at(1, 1)->value == 2.0; }},
      {"fill the highlighted range", [] { anchor_row = 0; anchor_col = 2; cursor_row = 1; cursor_col = 2; },
       "fill 4 1", [] { return at(0, 2)->value == 4 && at(1, 2)->value == 5; }},
      {"fmt the highlighted range",
       [] { anchor_set = 1; anchor_row = 0; anchor_col = 2; cursor_row = 1; cursor_col = 3; },
       "fmt \"0.0\"", [] {
         // Looks at two opposite corners of C0:D1 and at a neighbour below and one to the left,
         // which must not have been created.
         return cell_format(at(0, 2)) && cell_format(at(1, 3)) && !at(2, 2) && !at(0, 1);
       }},
      {"lock", {}, "lock A0:B0", [] { return (at(0, 0)->flags & CELL_LOCKED) && (at(0, 1)->flags & CELL_LOCKED); }},
      {"unlock", [] { lock_range(lookup_cell(0, 0), lookup_cell(0, 0)); }, "unlock A0",
       [] { return !(at(0, 0)->flags & CELL_LOCKED); }},
  };
  expect_statements(cases, std::size(cases));
}

// --- goto ---

TEST_F(StatementTest, Goto) {
  // Apart from the first two rows, goto is a search: goto 7 looks for a cell with the value 7, not
  // for row 7, and error and invalid look for a cell in that state. In the last row the setup
  // makes a jump and then moves the cursor back to A0, so arriving at B3 shows that the earlier
  // jump was repeated.
  const StatementCase cases[] = {
      {"goto a cell", {}, "goto B3", [] { return cursor_row == 3 && cursor_col == 1; }},
      {"goto the first corner", {}, "goto C4:A1", [] { return cursor_row == 4 && cursor_col == 2; }},
      {"goto a number", [] { put_value(2, 2, 7); }, "goto 7", [] { return cursor_row == 2 && cursor_col == 2; }},
      {"goto a negative number", [] { put_value(1, 1, -2.5); }, "goto -2.5",
       [] { return cursor_row == 1 && cursor_col == 1; }},
      {"goto an error cell", [] { put_value(4, 0, 0)->error = EVAL_ERROR; }, "goto error",
       [] { return cursor_row == 4 && cursor_col == 0; }},
      {"goto an invalid cell", [] { put_value(5, 1, 0)->error = EVAL_INVALID; }, "goto invalid",
       [] { return cursor_row == 5 && cursor_col == 1; }},
      {"goto a text", [] { set_label(lookup_cell(3, 2), "abc", -1); }, "goto \"abc\"",
       [] { return cursor_row == 3 && cursor_col == 2; }},
      {"goto alone repeats", [] { goto_cell(3, 1); cursor_row = cursor_col = 0; }, "goto",
       [] { return cursor_row == 3 && cursor_col == 1; }},
  };
  expect_statements(cases, std::size(cases));
}

// --- range names ---

const RangeName *name_of(const char *name) { return find_range_name(name, int(strlen(name)), nullptr, nullptr); }

// Compares the corners as cell pointers: the name has to refer to the very cells of the table that
// at finds, not to copies with the same position.
bool name_is(const char *name, int r1, int c1, int r2, int c2, int is_range) {
  const RangeName *n = name_of(name);
  return n && n->range.first.cell == at(r1, c1) && n->range.second.cell == at(r2, c2) &&
         n->is_range == is_range;
}

TEST_F(StatementTest, RangeNames) {
  // A single cell gives is_range 0 and a rectangle 1, also when the area comes from anchor and
  // cursor. The label row has no quoted name: A5 supplies it through its label, and B1 is the cell
  // being named. undefine takes an area, which may be written as the name itself.
  const StatementCase cases[] = {
      {"define a cell", {}, "define \"rate\" B2", [] { return name_is("rate", 2, 1, 2, 1, 0); }},
      {"define a range", {}, "define \"block\" A0:B3", [] { return name_is("block", 0, 0, 3, 1, 1); }},
      {"define keeps the flags", {}, "define \"fix\" $C$1",
       [] { return name_of("fix") && name_of("fix")->range.first.flags == (FIXED_ROW | FIXED_COL); }},
      {"define the highlighted cell", [] { cursor_row = anchor_row = 1; cursor_col = anchor_col = 1; },
       "define \"here\"", [] { return name_is("here", 1, 1, 1, 1, 0); }},
      {"define the highlighted range", [] { anchor_row = 0; anchor_col = 0; cursor_row = 2; cursor_col = 1; },
       "define \"area\"", [] { return name_is("area", 0, 0, 2, 1, 1); }},
      {"define by a cell's label", [] { set_label(lookup_cell(5, 0), "labelled", -1); }, "define A5 B1",
       [] { return name_is("labelled", 1, 1, 1, 1, 0); }},
      {"undefine", [] { define_range_name(zarnxstrdup("gone"), 0, lookup_cell(0, 0), 0, lookup_cell(1, 1), 1); },
       "undefine A0:B1", [] { return name_of("gone") == nullptr; }},
      {"undefine by the name", [] { define_range_name(zarnxstrdup("gone"), 0, lookup_cell(0, 0), 0, lookup_cell(1, 1), 1); },
       "undefine gone", [] { return name_of("gone") == nullptr; }},
  };
  expect_statements(cases, std::size(cases));
}

// --- set ---

TEST_F(StatementTest, SetOptions) {
  // Where the wanted result might already be the default, the setup first moves the option the
  // other way, so a statement that does nothing would fail. calc_order is 1 for columns and 2 for
  // rows. The words for tblstyle stand for 1 to 5 in the order listed, so latex and the number 2
  // mean the same. Both ~ and ! turn off auto and autocalc; the other options take the !.
  const StatementCase cases[] = {
      {"set alone", {}, "set", [] { return autocalc == 1 && calc_order == 2; }},
      {"several options in order", {}, "set byrows iterations = 5 !autocalc",
       [] { return calc_order == 2 && iterations == 5 && autocalc == 0; }},
      {"auto", [] { autocalc = 0; }, "set auto", [] { return autocalc == 1; }},
      {"autocalc", [] { autocalc = 0; }, "set autocalc", [] { return autocalc == 1; }},
      {"tilde auto", {}, "set ~auto", [] { return autocalc == 0; }},
      {"tilde autocalc", {}, "set ~autocalc", [] { return autocalc == 0; }},
      {"bang auto", {}, "set !auto", [] { return autocalc == 0; }},
      {"bycols", {}, "set bycols", [] { return calc_order == 1; }},
      {"the last order wins", {}, "set bycols byrows", [] { return calc_order == 2; }},
      {"numeric", {}, "set numeric", [] { return numeric_mode == 1; }},
      {"not numeric", [] { numeric_mode = 1; }, "set !numeric", [] { return numeric_mode == 0; }},
      {"prescale", {}, "set prescale", [] { return prescale == 0.01; }},
      {"not prescale", [] { prescale = 0.01; }, "set !prescale", [] { return prescale == 1.0; }},
      {"extfun", {}, "set extfun", [] { return extfun == 1; }},
      {"not extfun", [] { extfun = 1; }, "set !extfun", [] { return extfun == 0; }},
      {"cellcur", [] { cell_cursor = 0; }, "set cellcur", [] { return cell_cursor == 1; }},
      {"not cellcur", {}, "set !cellcur", [] { return cell_cursor == 0; }},
      {"toprow", [] { show_top_line = 0; }, "set toprow", [] { return show_top_line == 1; }},
      {"not toprow", {}, "set !toprow", [] { return show_top_line == 0; }},
      {"iterations", {}, "set iterations = 3", [] { return iterations == 3; }},
      {"tblstyle number", {}, "set tblstyle = 2", [] { return tblstyle == 2; }},
      {"tblstyle tbl", {}, "set tblstyle = tbl", [] { return tblstyle == 1; }},
      {"tblstyle latex", {}, "set tblstyle = latex", [] { return tblstyle == 2; }},
      {"tblstyle tex", {}, "set tblstyle = tex", [] { return tblstyle == 3; }},
      {"tblstyle slatex", {}, "set tblstyle = slatex", [] { return tblstyle == 4; }},
      {"tblstyle frame", {}, "set tblstyle = frame", [] { return tblstyle == 5; }},
      {"rndinfinity redraws", {}, "set rndinfinity", [] { return rndinfinity == 1 && redraw_all > 0; }},
      {"not rndinfinity", [] { rndinfinity = 1; }, "set !rndinfinity", [] { return rndinfinity == 0 && redraw_all > 0; }},
      {"craction", {}, "set craction = 2", [] { return craction == 2; }},
      {"rowlimit and collimit", {}, "set rowlimit = 7 collimit=9", [] { return rowlimit == 7 && collimit == 9; }},
      {"keywords in any case", {}, "SET ByCols", [] { return calc_order == 1; }},
      {"osc52", [] { terminal_clipboard = 0; }, "set osc52", [] { return terminal_clipboard == 1; }},
      {"not osc52", {}, "set !osc52", [] { return terminal_clipboard == 0; }},
  };
  expect_statements(cases, std::size(cases));
}

// --- lines that fail ---

// Each line is refused with the message shown, and the sheet and options stay.
TEST_F(StatementTest, ErrorsExecuteNothing) {
  define_range_name(zarnxstrdup("block"), 0, lookup_cell(0, 0), 0, lookup_cell(1, 1), 1);
  // Several lines are valid up to a late error, and those show that nothing runs until the whole
  // line has been accepted. In set bycols iterations = 2.5 the first option is fine, yet
  // calc_order must still be 2 afterwards. As in the formula tests, the <= in a message marks how
  // far the line had been read: A0 = 1 stops right after the A, which is no statement word.
  struct { const char *name, *line, *message; } cases[] = {
      {"chained comparison", "let A0 = 1<2<3", "syntax error: let A0 = 1<2<<=3"},
      {"error mid-formula", "let A0 = 1 + ) + 2", "syntax error: let A0 = 1 + )<= + 2"},
      {"no statement word", "A0 = 1", "syntax error: A<=0 = 1"},
      {"word after a hint is no statement", "[note]let A0 = 1", "Unintelligible word: [note]let<= A0 = 1"},
      {"unknown word", "let A0 = 1 + bogus", "Unintelligible word: let A0 = 1 + bogus<="},
      {"keyword that is no operand", "let A0 = 1 + fmt", "syntax error: let A0 = 1 + fmt<="},
      {"missing equals", "let A0 1", "syntax error: let A0 1<="},
      {"range name as an operand", "let A0 = B0+block", "syntax error: let A0 = B0+block<="},
      {"real iteration count", "set bycols iterations = 2.5", "syntax error: set bycols iterations = 2.5<="},
      {"tilde only before auto", "set numeric ~numeric", "syntax error: set numeric ~numeric<="},
      {"unknown option", "set autocalc fixed", "syntax error: set autocalc fixed<="},
      {"copy to one cell", "copy A0 B0", "syntax error: copy A0 B<=0"},
      {"format without precision", "format A 10", "syntax error: format A 10<="},
      {"format with four numbers", "format A 10 2 0 1", "syntax error: format A 10 2 0 1<="},
      {"show one column", "show A", "syntax error: show A<="},
      {"hide a range", "hide A:B", "syntax error: hide A:<=B"},
      {"fill with one number", "fill A0:A3 1", "syntax error: fill A0:A3 1<="},
      {"fmt without text", "fmt A0 2", "syntax error: fmt A0 2<="},
      {"fmt without area and nothing highlighted", "fmt \"x\"",
       "no range given and none highlighted: fmt \"x\"<="},
      {"goto with more", "goto A0 1", "syntax error: goto A0 1<="},
      {"define with a word", "define name", "Unintelligible word: define name<="},
      {"undefine alone", "undefine", "syntax error: undefine<="},
      {"put a single cell", "put \"/nonexistent/x\" A0", "syntax error: put \"/nonexistent/x\" A0<="},
      {"get with more", "get \"/nonexistent/x\" 1", "syntax error: get \"/nonexistent/x\" 1<="},
      {"label without formula", "label A0 =", "syntax error: label A0 =<="},
  };
  for (const auto &c : cases) {
    reset_sheet();
    // Defined again after each reset, so that the row using block meets an existing range name and
    // not an unknown word.
    define_range_name(zarnxstrdup("block"), 0, lookup_cell(0, 0), 0, lookup_cell(1, 1), 1);
    put_value(0, 0, 1);
    // Zeroed after the setup, so that whatever is counted below was caused by the line.
    modified = 0;
    // A syntax error is an ordinary result: the message reports it and the return value stays 0. A
    // 1 is kept for a line the parser gives up on.
    EXPECT_EQ(run(c.line), 0) << c.name;
    EXPECT_EQ(fake_ui_last_message(), c.message) << c.name;
    EXPECT_EQ(at(0, 0)->value, 1) << c.name;
    EXPECT_EQ(at(0, 0)->expr, nullptr) << c.name;
    EXPECT_TRUE(autocalc == 1 && calc_order == 2 && iterations == 10 && numeric_mode == 0) << c.name;
    EXPECT_EQ(modified, 0) << c.name;
    EXPECT_EQ(table.col_width[0], DEFAULT_COL_WIDTH) << c.name;
    // Parsing resumes after the error and runs to the end of the line, so no leftover text can be
    // taken for another statement.
    EXPECT_EQ(line_pos, int(strlen(c.line))) << c.name << ": the rest of the line is read";
  }
}

TEST_F(StatementTest, EmptyLinesAreAccepted) {
  // A line with nothing but blanks or a bracketed hint is a complete, empty statement: it succeeds
  // without a message.
  for (const char *line : {"", "   ", "[only a hint]"}) {
    fake_ui_reset();
    EXPECT_EQ(run(line), 0) << line;
    EXPECT_EQ(fake_ui_last_message(), "") << line;
  }
}

TEST_F(StatementTest, TooDeepLineGivesUp) {
  // 200 levels go beyond the parser's nesting limit, which ends the parse instead of reporting a
  // syntax error, hence the 1 below.
  std::string line = "let A0 = " + std::string(200, '(') + "1" + std::string(200, ')');
  EXPECT_EQ(run(line.c_str()), 1);
  EXPECT_EQ(fake_ui_last_message().rfind("yacc stack overflow: let A0 = ((", 0), 0u);
  // The target may or may not have been created before the parser gave up; what counts is that it
  // holds no formula.
  EXPECT_TRUE(!at(0, 0) || !at(0, 0)->expr);
}

TEST_F(StatementTest, UntakenStringsAreFreedOnErrors) {
  // Under the sanitizer a leak here fails the run.
  for (const char *line : {"let A0 = 1 \"left\" \"over\"", "goto \"a\" \"b\"", "mdir \"x\" \"y\"",
                           "fmt A0 \"a\" 1", "define \"nm\" 2", "let A0 = 1 + (\"a\""}) {
    // Each line fails when one or two strings have already been scanned and no statement has taken
    // them over. That makes the error path responsible for freeing them, in every position where a
    // string can be left over.
    EXPECT_EQ(run(line), 0) << line;
    EXPECT_EQ(fake_ui_last_message().rfind("syntax error: ", 0), 0u) << line;
    fake_ui_reset();
  }
}

// --- files ---

struct FileStatementTest : StatementTest {
  // mkdtemp overwrites the XXXXXX in place, so this has to be a writable array and not a pointer
  // to a literal. The fixture is built anew for each test, so each one gets a directory of its
  // own.
  char dir[64] = "/tmp/plexa-parser-XXXXXX";
  void SetUp() override {
    StatementTest::SetUp();
    // A fatal check: without the directory the test body is skipped, so nothing is written to a
    // path that was never made.
    ASSERT_NE(mkdtemp(dir), nullptr);
  }
  void TearDown() override {
    // The files go first, then cur_file is emptied so that no name from the removed directory
    // reaches the next test, and the base class checks the table last.
    std::string cmd = std::string("rm -rf ") + dir;
    EXPECT_EQ(system(cmd.c_str()), 0);
    cur_file[0] = '\0';
    StatementTest::TearDown();
  }
  std::string path(const char *name) { return std::string(dir) + "/" + name; }
};

// Gives an empty string when the file cannot be opened, so a file that was never written shows up
// as missing text in the caller's check.
std::string read_file(const std::string &path) {
  std::string text;
  if (FILE *f = fopen(path.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
      text.append(buf, n);
    fclose(f);
  }
  return text;
}

// put, then get and merge typed on the command line: the command line survives
// the nested use of line_buf, and the loaded lines were parsed.
TEST_F(FileStatementTest, PutGetAndMergeFromTheCommandLine) {
  put_value(0, 0, 3);
  // The formula is built as a tree, not parsed, so the saved text "A0+1" tests the writer by
  // itself.
  lookup_cell(1, 0)->expr = bin('+', r(0, 0), k(1));
  lookup_cell(1, 0)->flags |= CELL_VALID;
  std::string put = "put \"" + path("a.db") + "\"";
  EXPECT_EQ(run(put.c_str()), 0);
  // The command line must still be whole after the save, and the position must be at its end, or
  // parsing would carry on in the wrong text.
  EXPECT_STREQ(line_buf, put.c_str());
  EXPECT_EQ(line_pos, int(put.size()));
  std::string saved = read_file(path("a.db"));
  EXPECT_NE(saved.find("let A0 = 3\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("let A1 = A0+1\n"), std::string::npos) << saved;

  // Emptied so that both cells found below can have come from the file alone.
  reset_sheet();
  std::string get = "get \"" + path("a.db") + "\"";
  EXPECT_EQ(run(get.c_str()), 0);
  EXPECT_STREQ(line_buf, get.c_str());
  // Stops here if the load produced no cells, before they are used.
  ASSERT_TRUE(at(0, 0) && at(1, 0));
  EXPECT_TRUE(has_formula(1, 0, bin('+', r(0, 0), k(1))));

  std::string merge = "merge \"" + path("a.db") + "\"";
  // F5 is not in the file. get would be expected to replace the sheet, while merge must leave this
  // cell alone.
  put_value(5, 5, 9);
  EXPECT_EQ(run(merge.c_str()), 0);
  EXPECT_STREQ(line_buf, merge.c_str());
  EXPECT_EQ(at(5, 5)->value, 9) << "merge keeps the sheet";
  EXPECT_NE(at(1, 0)->expr, nullptr);
}

TEST_F(FileStatementTest, PutOfARangeAndNamesFromCells) {
  // A0 lies outside the saved range and must be missing from the file; E4 is the one cell inside
  // it.
  put_value(0, 0, 1);
  put_value(4, 4, 2);
  // The statement below names A9 instead of a quoted file, and the label of that cell supplies the
  // path.
  set_label(lookup_cell(9, 0), path("b.db").c_str(), -1);
  // One cell is written as the range E4:E4 because put refuses a single cell after the file name.
  EXPECT_EQ(run("put A9 E4:E4"), 0);
  std::string saved = read_file(path("b.db"));
  EXPECT_NE(saved.find("let E4 = 2\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("let A0 = 1\n"), std::string::npos) << saved;
}

TEST_F(FileStatementTest, GetOfACellWithoutLabel) {
  // A0 does not exist, so there is no label to supply a file name. The line still parses and
  // returns 0; the trouble shows in the message.
  EXPECT_EQ(run("get A0"), 0);
  EXPECT_NE(fake_ui_last_message().find("NULL_STRING"), std::string::npos) << fake_ui_last_message();
}

TEST_F(FileStatementTest, MdirKeepsTheName) {
  EXPECT_EQ(run("mdir \"/tmp/one\""), 0);
  // The second mdir has to replace the first name, and a leak checker would notice if the first
  // were not released.
  EXPECT_EQ(run("mdir \"/tmp/two\""), 0);
  ASSERT_NE(mdir, nullptr);
  EXPECT_STREQ(mdir, "/tmp/two");
  // The name outlives the statement, so the test releases it and clears the pointer before the
  // next one starts.
  zarnxfree(mdir);
  mdir = nullptr;
}

}  // namespace

namespace {

// --- values, with the evaluator ---

struct ValueTest : StatementTest {
  // tzset makes the C library read TZ again. Without it, the zone of the last date row could stay
  // in force for later tests.
  void TearDown() override {
    unsetenv("TZ");
    tzset();
    StatementTest::TearDown();
  }
};

TEST_F(ValueTest, ConstantFormulasGiveTheirValues) {
  // The values confirm the groupings by arithmetic: (-2)^2 is 4, (2^3)^2 is 8^2 = 64, and
  // (0?5:1)?7:9 first yields 1 and then picks 7. The results are read straight after run, with no
  // recalc call in between.
  struct { const char *name, *line; double value; } cases[] = {
      {"precedence", "let A0 = 1+2*3", 7},
      {"minus binds to the operand", "let A0 = -2^2", 4},
      {"power groups left", "let A0 = 2^3^2", 64},
      {"less or equal", "let A0 = 1 < = 2", 1},
      {"not equal", "let A0 = 1 <> 1", 0},
      {"conditional groups left", "let A0 = 0?5:1?7:9", 7},
      {"pi", "let A0 = @pi", 3.141592653589793},
      {"range target takes its first corner", "let A0:B5 = 3", 3},
  };
  for (const auto &c : cases) {
    reset_sheet();
    EXPECT_EQ(run(c.line), 0) << c.name;
    ASSERT_TRUE(at(0, 0)) << c.name;
    EXPECT_EQ(at(0, 0)->value, c.value) << c.name << ": " << fake_ui_last_message();
    // B5 is the far corner of the range target and must not have received a value; a cell without
    // the valid flag is acceptable.
    EXPECT_TRUE(!at(5, 1) || !(at(5, 1)->flags & CELL_VALID)) << c.name;
  }
}

TEST_F(ValueTest, StringStatementsAlign) {
  // label centres its text and leftstring aligns it left. There is no bit for right alignment:
  // rightstring is the absence of both, which is why its row expects 0.
  struct { const char *line; const char *label; uint16_t align; } cases[] = {
      {"label A1 = \"a\"#\"b\"", "ab", CELL_CENTRE},
      {"leftstring A1 = \"w\"", "w", CELL_LEFT},
      {"rightstring A1 = \"e\"", "e", 0},
  };
  for (const auto &c : cases) {
    reset_sheet();
    EXPECT_EQ(run(c.line), 0) << c.line;
    ASSERT_TRUE(at(1, 0) && at(1, 0)->label) << c.line;
    EXPECT_STREQ(at(1, 0)->label, c.label) << c.line;
    // Masks out the other flags, such as the one for a string formula, so that only the alignment
    // is compared.
    EXPECT_EQ(at(1, 0)->flags & (CELL_LEFT | CELL_CENTRE), c.align) << c.line;
  }
}

// Date literals are local midnight of the day; years 0-69 are 2000-2069.
TEST_F(ValueTest, DateLiterals) {
  // Midnight five hours west of UTC comes five hours later, hence the 5 * 3600 for December; the
  // July row is in daylight time and is four hours off. The zones are spelled out as rules, so no
  // installed zone data is needed. The 2069 stamp, 3129580800, is beyond a signed 32-bit number.
  struct { const char *zone, *line; double stamp; } cases[] = {
      {"UTC0", "let A0 = 12_25_95", 819849600},
      {"UTC0", "let A0 = 1_1_05", 1104537600},
      {"UTC0", "let A0 = 3_4_69", 3129580800},
      {"UTC0", "let A0 = 2_29_00", 951782400},
      {"EST5EDT,M3.2.0,M11.1.0", "let A0 = 12_25_95", 819849600 + 5 * 3600},
      {"EST5EDT,M3.2.0,M11.1.0", "let A0 = 7_4_05", 1120449600},
  };
  for (const auto &c : cases) {
    reset_sheet();
    setenv("TZ", c.zone, 1);
    // Has to follow setenv and come before run, because the literal is turned into a number while
    // the line is being parsed.
    tzset();
    EXPECT_EQ(run(c.line), 0) << c.line;
    EXPECT_EQ(at(0, 0)->value, c.stamp) << c.zone << " " << c.line << ": " << fake_ui_last_message();
    // A date literal must convert without a complaint as well as to the right number.
    EXPECT_EQ(fake_ui.messages.size(), 0u) << c.line << ": " << fake_ui_last_message();
  }
}

TEST_F(ValueTest, MatrixFunctionsInFormulasAreErrors) {
  // The line is accepted and the formula is stored; it is the evaluation that ends in an error,
  // leaving the value at 0.
  EXPECT_EQ(run("let C0 = @matrix_add(A0:A1,B0:B1,C0:C1)"), 0);
  ASSERT_TRUE(at(0, 2));
  recalc();
  EXPECT_EQ(at(0, 2)->value, 0);
  EXPECT_EQ(at(0, 2)->error, EVAL_ERROR);
  // Writes the statement that would enter the cell again into line_buf. It shows that the failed
  // evaluation left the formula intact, with its three ranges in the order typed.
  edit_line_let(0, 2);
  EXPECT_STREQ(line_buf, "let C0 = @matrix_add(A0:A1,B0:B1,C0:C1)");
}

}  // namespace

namespace {

// Values without a "%.15g" spelling that reads back still come back from a file.
TEST_F(FileStatementTest, InfiniteAndUndefinedValuesSurviveASave) {
  // 1e999 is beyond the largest double and becomes infinity, and infinity minus infinity has no
  // defined value, so the third line gives a NaN.
  EXPECT_EQ(run("let A0 = 1e999"), 0);
  EXPECT_EQ(run("let A1 = -1e999"), 0);
  EXPECT_EQ(run("let A2 = 1e999-1e999"), 0);
  // Settles that the three special values exist before the save; otherwise the rest of the test
  // would prove nothing.
  ASSERT_TRUE(std::isinf(at(0, 0)->value) && std::isinf(at(1, 0)->value) && std::isnan(at(2, 0)->value));
  std::string put = "put \"" + path("inf.db") + "\"";
  EXPECT_EQ(run(put.c_str()), 0);
  reset_sheet();
  std::string get = "get \"" + path("inf.db") + "\"";
  EXPECT_EQ(run(get.c_str()), 0);
  // Loading must not raise any note: a spelling the parser could not read would show up here.
  EXPECT_EQ(fake_ui.notes.size(), 0u) << fake_ui_last_message();
  ASSERT_TRUE(at(0, 0) && at(1, 0) && at(2, 0));
  // isinf is true for both signs, so the sign is tested separately here and on the next line. A
  // NaN is unequal even to itself, which is why the third cell needs isnan.
  EXPECT_TRUE(std::isinf(at(0, 0)->value) && at(0, 0)->value > 0);
  EXPECT_TRUE(std::isinf(at(1, 0)->value) && at(1, 0)->value < 0);
  EXPECT_TRUE(std::isnan(at(2, 0)->value));
}

}  // namespace

namespace {

// write and tbl typed on the command line: the range, or the whole used extent.
TEST_F(FileStatementTest, WriteAndTblFromTheCommandLine) {
  // The two labels sit at A0 and B3, opposite corners of the used area. Finding both means the
  // whole extent was written; a range holding one corner must produce that word and not the other.
  set_label(lookup_cell(0, 0), "north", -1);
  set_label(lookup_cell(3, 1), "south", -1);
  struct { const char *name; std::string line; const char *file; bool north, south; } cases[] = {
      {"write all", "write \"" + path("all.asc") + "\"", "all.asc", true, true},
      {"write a range", "write \"" + path("part.asc") + "\" B3:B3", "part.asc", false, true},
      {"tbl all", "tbl \"" + path("all.tbl") + "\"", "all.tbl", true, true},
      {"tbl a range", "tbl \"" + path("part.tbl") + "\" A0:A1", "part.tbl", true, false},
  };
  // Style 1 is the one that set tblstyle = tbl selects. write and tbl rows share the loop, and
  // nothing resets the sheet between them, so all four see the same two labels.
  tblstyle = 1;
  for (const auto &c : cases) {
    fake_ui_reset();
    EXPECT_EQ(run(c.line.c_str()), 0) << c.name;
    EXPECT_EQ(std::string(line_buf), c.line) << c.name << ": the command line is kept";
    std::string text = read_file(path(c.file));
    EXPECT_EQ(text.find("north") != std::string::npos, c.north) << c.name << "\n" << text;
    EXPECT_EQ(text.find("south") != std::string::npos, c.south) << c.name << "\n" << text;
  }
}

}  // namespace
