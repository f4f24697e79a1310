// The row, column, range and goto statements as typed or read from a file: each
// line goes through parse_line, then the recalculation the command loop makes.
#include <gtest/gtest.h>
#include <cstdio>
#include "fake_ui.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "session/session.h"
#include "sheet_builders.h"
#include "sheet_fixture.h"

namespace {

// parse_line reads line_buf from line_pos, so both must be set first; text beyond LINE_BUF_SIZE -
// 1 characters is cut. The recalc makes formula values current before a test looks at them.
void run_line(const char *text) {
  snprintf(line_buf, LINE_BUF_SIZE, "%s", text);
  line_pos = 0;
  parse_line();
  recalc();
}

// What one cell must hold afterwards; formula "" means none, null means unchecked.
struct CellWant {
  // Row comes before column and both count from 0, so {2, 1, ...} is cell B2.
  int row, col;
  double value;
  const char *formula;
};

// The lines run in order on one sheet. The messages must match as a whole list, so an empty one
// demands that nothing was reported.
struct StatementCase {
  const char *name;
  std::vector<const char *> lines;
  std::vector<CellWant> cells;
  std::vector<std::string> messages;
};

// Each case starts from reset_sheet, which also has to empty the message list: a case expecting a
// lock message is followed by one expecting none.
void check_cases(const std::vector<StatementCase> &cases) {
  for (const StatementCase &c : cases) {
    SCOPED_TRACE(c.name);
    reset_sheet();
    for (const char *line : c.lines)
      run_line(line);
    for (const CellWant &w : c.cells) {
      std::string where = std::string(column_name(w.col)) + std::to_string(w.row);
      // A cell without a slot counts as value 0, so a case can list an empty cell without knowing
      // whether it is allocated.
      Cell *cell = slot(w.row, w.col);
      EXPECT_EQ(cell ? cell->value : 0.0, w.value) << where;
      if (w.formula) {
        EXPECT_EQ(formula_at(w.row, w.col), w.formula) << where;
      }
    }
    EXPECT_EQ(fake_ui.messages, c.messages);
    EXPECT_EQ(check_table_invariants(), "");
  }
}

// The destination comes first, the source second. Copying A0 = A1*2 to B2 moves the reference one
// column right and two rows down, giving B3*2. A destination of one column still takes the full
// width of the source: A0:C0 copied to A5:A7 also fills C6.
TEST(CommandStatements, Copy) {
  check_cases({
      {"one cell down a column moves relative references",
       {"let A1 = 3", "let A0 = A1*2", "copy B0:B2 A0"},
       {{0, 1, 0, "B1*2"}, {1, 1, 0, "B2*2"}, {2, 1, 0, "B3*2"}, {0, 0, 6, "A1*2"}},
       {}},
      {"fixed references stay",
       {"let A1 = 3", "let A0 = $A$1*2", "copy B0:B2 A0"},
       {{0, 1, 6, "$A$1*2"}, {2, 1, 6, "$A$1*2"}},
       {}},
      {"one cell into every cell of a range",
       {"let B0 = 7", "copy A0:A9 B0"},
       {{0, 0, 7, ""}, {9, 0, 7, ""}, {0, 1, 7, ""}},
       {}},
      {"a row into rows",
       {"let A0 = 1", "let B0 = 2", "let C0 = A0+B0", "copy A5:A7 A0:C0"},
       {{5, 0, 1, ""}, {7, 1, 2, ""}, {6, 2, 3, "A6+B6"}},
       {}},
      {"a cell copied over a range holding it stays",
       {"let A0 = 4", "copy A0:A2 A0"},
       {{0, 0, 4, ""}, {1, 0, 4, ""}, {2, 0, 4, ""}},
       {}},
  });
}

// By rows, fill 10 -2 over A0:B1 gives A0, B0, A1, B1 the values 10, 8, 6, 4; by columns the order
// is A0, A1, B0, B1. A locked cell uses up no step: with A0 and A1 locked, A2 gets the start value
// 1, not 3.
TEST(CommandStatements, EraseValueFillFmtLock) {
  check_cases({
      {"erase leaves references at the empty cell",
       {"let A0 = 1", "let B0 = A0+1", "erase A0"},
       {{0, 0, 0, ""}, {0, 1, 1, "A0+1"}},
       {}},
      {"value keeps the value and drops the formula",
       {"let A1 = 2", "let A0 = A1+1", "value A0", "let A1 = 10"},
       {{0, 0, 3, ""}},
       {}},
      {"fill by rows with a negative increment",
       {"fill A0:B1 10 -2"},
       {{0, 0, 10, ""}, {0, 1, 8, ""}, {1, 0, 6, ""}, {1, 1, 4, ""}},
       {}},
      {"fill by columns",
       {"set bycols", "fill A0:B1 1 1"},
       {{0, 0, 1, ""}, {1, 0, 2, ""}, {0, 1, 3, ""}, {1, 1, 4, ""}},
       {}},
      {"locked cells are skipped by fill and reported by value",
       {"let A0 = A1", "lock A0:A1", "fill A0:A2 1 1", "value A0"},
       {{0, 0, 0, "A1"}, {1, 0, 0, ""}, {2, 0, 1, ""}},
       {" Cell A0 is locked"}},
      {"unlock lets fill in again",
       {"lock A0:A1", "unlock A0", "fill A0:A1 5 1"},
       {{0, 0, 5, ""}, {1, 0, 0, ""}},
       {}},
      {"fmt on a locked cell",
       {"lock B0", "fmt A0:B0 \"0.00\""},
       {},
       {"Cell B0 is locked"}},
  });
}

// An empty format string removes the format, so cell_format returns null for A1 while A0 keeps its
// own.
TEST(CommandStatements, FmtSetsAndRemovesFormatStrings) {
  reset_sheet();
  run_line("fmt A0:A1 \"0.00\"");
  EXPECT_STREQ(cell_format(slot(1, 0)), "0.00");
  run_line("fmt A1 \"\"");
  EXPECT_EQ(cell_format(slot(1, 0)), nullptr);
  EXPECT_STREQ(cell_format(slot(0, 0)), "0.00");
}

TEST(CommandStatements, AreaStatementsWithoutAnAreaUseTheHighlightedRange) {
  reset_sheet();
  run_line("fill A0:C2 1 1");
  // Anchor B2 and cursor C1 are the lower left and upper right corners, so the statements have to
  // sort rows and columns to reach B1:C2. C0 lies just outside and keeps its 3 from the fill.
  anchor_row = 2;
  anchor_col = 1;
  cursor_row = 1;
  cursor_col = 2;
  run_line("lock");
  EXPECT_TRUE(slot(1, 1)->flags & CELL_LOCKED);
  EXPECT_TRUE(slot(2, 2)->flags & CELL_LOCKED);
  EXPECT_FALSE(slot(0, 2)->flags & CELL_LOCKED);
  run_line("unlock");
  run_line("erase");
  EXPECT_EQ(slot(1, 1), nullptr);
  EXPECT_EQ(slot(2, 2), nullptr);
  EXPECT_EQ(slot(0, 2)->value, 3);
  EXPECT_EQ(check_table_invariants(), "");
}

TEST(CommandStatements, FormatHideShow) {
  reset_sheet();
  run_line("format A 200 2 0");
  run_line("format B 8 9 0");
  run_line("format C:D 12 3");
  run_line("format E 6 1 2");
  EXPECT_EQ(fake_ui.messages,
            (std::vector<std::string>{"Format too large - Maximum = 74: width 74 applied",
                                      "Precision too large: precision 8 applied"}));
  // Columns A and B hold the reduced values, 74 and 8. Column F was never named and shows the
  // defaults that a format statement must leave alone.
  struct {
    int col, width, precision, kind;
  } want[] = {{0, 74, 2, 0}, {1, 8, 8, 0}, {2, 12, 3, 0}, {3, 12, 3, 0}, {4, 6, 1, 2}, {5, 10, 2, 0}};
  for (auto &w : want) {
    EXPECT_EQ(table.col_width[w.col], w.width) << w.col;
    EXPECT_EQ(table.col_precision[w.col], w.precision) << w.col;
    EXPECT_EQ(table.col_format[w.col], w.kind) << w.col;
  }
  // A letter names a column and a number names a row, so one statement serves both.
  run_line("hide C");
  run_line("hide D");
  run_line("hide 4");
  run_line("hide 5");
  EXPECT_EQ(table.col_is_hidden[2] + table.col_is_hidden[3], 2);
  EXPECT_EQ(table.row_is_hidden[4] + table.row_is_hidden[5], 2);
  EXPECT_EQ(modified > 0, true);
  run_line("show D:D");
  run_line("show 4:4");
  EXPECT_EQ(table.col_is_hidden[2], 1);
  EXPECT_EQ(table.col_is_hidden[3], 0);
  EXPECT_EQ(table.row_is_hidden[4], 0);
  EXPECT_EQ(table.row_is_hidden[5], 1);
  // A range running backwards is refused instead of being swapped.
  run_line("show 6:2");
  EXPECT_EQ(fake_ui_last_message(), "Invalid range");
}

TEST(CommandStatements, GotoAndSearch) {
  reset_sheet();
  run_line("goto");
  EXPECT_EQ(fake_ui_last_message(), "Nothing to repeat");
  run_line("let B2 = 5");
  run_line("let D3 = 5");
  run_line("label A4 = \"apple\"");
  run_line("goto C7");
  EXPECT_EQ(cursor_row, 7);
  EXPECT_EQ(cursor_col, 2);
  // The cursor stands on C7, below both cells holding 5, so the search has to wrap round to reach
  // B2. The bare goto after it repeats the search from there and finds D3.
  run_line("goto 5");
  EXPECT_EQ(std::make_pair(cursor_row, cursor_col), std::make_pair(2, 1));
  run_line("goto");
  EXPECT_EQ(std::make_pair(cursor_row, cursor_col), std::make_pair(3, 3));
  run_line("goto \"apple\"");
  EXPECT_EQ(std::make_pair(cursor_row, cursor_col), std::make_pair(4, 0));
  run_line("goto -+-12.5");
  EXPECT_EQ(fake_ui_last_message(), "Number not found");
  run_line("goto error");
  EXPECT_EQ(fake_ui_last_message(), "no ERROR cell found");
  run_line("let E0 = @sqrt(-1)");
  run_line("goto error");
  EXPECT_EQ(std::make_pair(cursor_row, cursor_col), std::make_pair(0, 4));
  // E0 still holds an error here, so this shows that error and invalid cells are searched for
  // separately.
  run_line("goto invalid");
  EXPECT_EQ(fake_ui_last_message(), "no INVALID cell found");
  // The first check of this test holds only while no search is remembered.
  reset_last_search();
}

}  // namespace
