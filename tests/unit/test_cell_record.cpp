// What a cell record keeps outside its own few words: the picture format (in the
// table of formats), the evaluation error (two bits), the undo step's mark and the
// pull buffer (an array of its own). Each case runs commands on a small sheet and
// checks the formats and errors where they must be now, after undo and redo of
// every step, after a save and a load, and that no format outlives its record.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "database_text.h"
#include "fake_ui.h"
#include "formula/formula.h"
#include "matrix/matrix.h"
#include "sheet/cursor.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"
#include "sheet/undo_step.h"
#include "sheet_builders.h"
#include "sheet_fixture.h"
#include "test_files.h"
#include "undo_sequence.h"

namespace {

struct CellRecord : ::testing::Test {
  void SetUp() override {
    reset_sheet();
    undo_enable(1);
  }
  void TearDown() override { undo_enable(0); }
};

// "A12" as row 12, column 0 (one or two letters).
void cell_at(const char *name, int *row, int *col) {
  int c = name[0] - 'A';
  int i = 1;
  if (name[1] >= 'A' && name[1] <= 'Z')
    c = (c + 1) * 26 + (name[i++] - 'A');
  *col = c;
  *row = atoi(name + i);
}

const char *const ERROR_NAMES[] = {"ok", "ERROR", "INVALID"};

// "FORMAT ERROR" of a cell ("-" for no format), or "none" for an empty slot.
std::string cell_state(const Cell *cell) {
  if (!cell)
    return "none";
  const char *format = cell_format(cell);
  return std::string(format ? format : "-") + " " + ERROR_NAMES[cell->error];
}

std::string state_at(const char *name) {
  int row, col;
  cell_at(name, &row, &col);
  return cell_state(slot(row, col));
}

// Everything the undo tests compare, and every cell's error beside it.
std::string whole_state() {
  std::string s = undo_sequence_state();
  for (int r = 0; r <= table.last_row; r++)
    for (int c = 0; c <= table.last_col; c++)
      if (const Cell *cell = cell_peek(r, c); cell && cell->error)
        s += std::string(column_name(c)) + std::to_string(r) + " " + ERROR_NAMES[cell->error] + "\n";
  for (int i = 0; i < pull_buffer.n; i++)
    s += "pulled " + std::to_string(i) + " " + cell_state(pull_buffer.cells[i]) + "\n";
  return s;
}

// Formats held by the records the sheet can reach: the table and the pull buffer.
long formats_in_sheet() {
  long n = 0;
  for (int r = 0; r <= table.last_row; r++)
    for (int c = 0; c <= table.last_col; c++)
      if (const Cell *cell = cell_peek(r, c); cell && cell_format(cell))
        n++;
  for (int i = 0; i < pull_buffer.n; i++)
    n += cell_format(pull_buffer.cells[i]) != nullptr;
  return n;
}

void step(const std::function<void()> &action) {
  undo_begin_step(nullptr);
  action();
  undo_end_step();
  recalc();
}

void line(const char *text) {
  type_line(text);
  recalc();
}

auto at_cursor(int row, int col, void (*command)(int), int n) {
  return [=] {
    cursor_row = row;
    cursor_col = col;
    command(n);
  };
}

auto pull_at(int row, int col, void (*pull)()) {
  return [=] {
    cursor_row = row;
    cursor_col = col;
    pull();
  };
}

struct Expect {
  const char *cell;
  const char *state;  // cell_state
};

struct Case {
  const char *what;
  std::vector<const char *> setup;
  std::vector<std::function<void()>> steps;
  std::vector<Expect> cells;  // in the sheet after the steps, and after a save and load
  std::vector<const char *> pulled;  // the pull buffer's cells' states, oldest first
};

// A formula that divides by an empty cell: ERROR at every recalculation, where it
// is copied, moved or loaded (a constant such as 1/0 is stored as its value).
const char *const ERRORS[] = {"let A0 = Z9/0", "let A1 = A0+1", "let A2 = 7"};

TEST_F(CellRecord, FormatsAndErrorsFollowTheirCells) {
  Case cases[] = {
      {"a copy takes a format string of its own, and its formula's error",
       {"let A0 = Z9/0", "let A1 = 2", "fmt A1 \"0.0\""},
       {[] { line("copy B0:B1 A0:A1"); }},
       {{"A0", "- ERROR"}, {"A1", "0.0 ok"}, {"B0", "- ERROR"}, {"B1", "0.0 ok"}},
       {"- ok", "- ok"}},  // the empty cells the copy wrote over
      {"erase sends formats to the pull buffer and leaves the copies'",
       {"let A0 = Z9/0", "let A1 = 2", "fmt A1 \"0.0\"", "copy B0:B1 A0:A1"},
       {[] { line("erase A0:A1"); }},
       {{"A0", "none"}, {"A1", "none"}, {"B0", "- ERROR"}, {"B1", "0.0 ok"}},
       {"- ERROR", "0.0 ok"}},
      {"inserted rows move a format and errors with their records",
       {ERRORS[0], ERRORS[1], ERRORS[2], "fmt A1 \"#.#\""},
       {at_cursor(0, 0, insert_rows, 2)},
       {{"A0", "none"}, {"A2", "- ERROR"}, {"A3", "#.# INVALID"}, {"A4", "- ok"}},
       {}},
      {"deleted rows pulled back elsewhere bring their formats and errors",
       {"let A1 = 5", "fmt A1 \"0.00\"", "let A2 = Z9/0", "let A6 = 1"},
       {at_cursor(1, 0, delete_rows, 2), pull_at(3, 0, pull_rows)},
       {{"A1", "none"}, {"A3", "0.00 ok"}, {"A4", "- ERROR"}, {"A5", "none"}, {"A6", "- ok"}},
       {"0.00 ok", "- ERROR"}},
      {"a second delete flushes the first one's cells and their formats",
       {"let A1 = 5", "fmt A1 \"0.00\"", "let A3 = 6", "fmt A3 \"0.000\""},
       {at_cursor(1, 0, delete_rows, 1), at_cursor(2, 0, delete_rows, 1)},
       {{"A1", "none"}, {"A2", "none"}},
       {"0.000 ok"}},
      {"deleted columns pulled back bring their formats",
       {"let B0 = 4", "fmt B0 \"0.0\"", "let C0 = B0/Z9", "let D0 = 1"},
       {at_cursor(0, 1, [](int n) { remove_cols(cursor_col, n); }, 2), pull_at(0, 2, pull_cols)},
       {{"B0", "- ok"}, {"C0", "0.0 ok"}, {"D0", "- ERROR"}},
       {"0.0 ok", "- ERROR"}},
      {"sort takes formats and errors along with their rows",
       {"let A1 = 3", "fmt A1 \"0.0\"", "let A2 = 1", "let A3 = Z9/0", "label B3 = \"x\""},
       {[] { line("sort A1:B3 \"A\""); }},
       {{"A1", "- ok"}, {"A2", "0.0 ok"}, {"A3", "- ERROR"}, {"B3", "- ok"}},
       {}},
      {"formats set, changed and removed in steps of their own",
       {"let A0 = 1", "let A1 = 2"},
       {[] { line("fmt A0:A1 \"0.0\""); }, [] { line("fmt A0 \"#.##\""); }, [] { line("fmt A1 \"\""); }},
       {{"A0", "#.## ok"}, {"A1", "- ok"}},
       {}},
      {"value keeps the format",
       {"let A0 = Z9/0", "fmt A0 \"0.0\"", "let A1 = 3", "fmt A1 \"0.00\""},
       {[] { line("value A0:A1"); }},
       {{"A1", "0.00 ok"}},
       {}},
      {"a fill empties the cells first: their formats and a formula's error go",
       {"let A0 = Z9/0", "fmt A0:A2 \"0.0\""},
       {[] { line("fill A0:A2 5 1"); }},
       {{"A0", "- ok"}, {"A1", "- ok"}, {"A2", "- ok"}},
       {}},
      {"a copy of a number in error is in error, a copy over a cell in error is not",
       {"let A0 = 1/0", "let B1 = Z9/0", "let C1 = 4"},
       {[] { line("copy D0:D0 A0:A0"); }, [] { line("copy B1:B1 C1:C1"); }},
       {{"A0", "- ERROR"}, {"D0", "- ERROR"}, {"B1", "- ok"}, {"C1", "- ok"}},
       {"- ok", "- ERROR"}},  // the cells the copies wrote over
      {"a pulled number in error is still in error",
       {"let A1 = 1/0", "let A2 = 3"},
       {at_cursor(1, 0, delete_rows, 1), pull_at(4, 0, pull_rows)},
       {{"A1", "- ok"}, {"A4", "- ERROR"}},
       {"- ERROR"}},
      {"a matrix result sends the formatted cell in error it replaces to the pull buffer",
       {"let A1 = 4", "let B1 = Z9/0", "fmt B1 \"0.000\""},
       {[] {
         test_answer_next_prompt("B1:B1 A1:A1");
         matrix_invert();
       }},
       {{"A1", "- ok"}, {"B1", "- ok"}},
       {"0.000 ERROR"}},  // the result's place was emptied into the pull buffer
      {"a copy over a formatted cell replaces its format",
       {"let A0 = 1", "fmt A0 \"0.0\"", "let B0 = 2", "fmt B0 \"#.###\""},
       {[] { line("copy B0:B0 A0:A0"); }},
       {{"A0", "0.0 ok"}, {"B0", "0.0 ok"}},
       {"#.### ok"}},  // the cell the copy wrote over
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    reset_sheet();  // the setup is no step of the history
    for (const char *text : c.setup)
      line(text);
    undo_enable(1);
    std::string before = whole_state();
    for (const auto &action : c.steps)
      step(action);
    ASSERT_EQ(check_table_invariants(), "");
    for (const Expect &e : c.cells)
      EXPECT_EQ(state_at(e.cell), e.state) << e.cell;
    std::vector<std::string> pulled;
    for (int i = 0; i < pull_buffer.n; i++)
      pulled.push_back(cell_state(pull_buffer.cells[i]));
    EXPECT_EQ(pulled, std::vector<std::string>(c.pulled.begin(), c.pulled.end()));
    std::string after = whole_state();

    undo_sequence_all(0);
    recalc();
    EXPECT_EQ(whole_state(), before) << "after undo of every step";
    EXPECT_EQ(check_table_invariants(), "");
    undo_sequence_all(1);
    recalc();
    EXPECT_EQ(whole_state(), after) << "after redo of every step";
    EXPECT_EQ(check_table_invariants(), "");

    undo_enable(0);  // the history lets go of what it held
    EXPECT_EQ(cell_format_count(), formats_in_sheet()) << "a format outlived its record";
    reload(database_text());
    recalc();
    for (const Expect &e : c.cells) {
      if (std::string(e.state) != "none") {
        EXPECT_EQ(state_at(e.cell), e.state) << e.cell << " after a save and a load";
      }
    }
    EXPECT_EQ(cell_format_count(), formats_in_sheet());
  }
}

// --- the record itself ---

TEST_F(CellRecord, ErrorsTakeEveryValueTheirBitsHold) {
  Cell *cell = lookup_cell(0, 0);
  for (int e : {EVAL_INVALID, EVAL_ERROR, EVAL_OK, EVAL_INVALID}) {
    cell->error = uint16_t(e);
    EXPECT_EQ(cell->error, e);
    EXPECT_EQ(cell->col, 0) << "the fields beside the error keep their values";
    EXPECT_EQ(cell->flags, 0);
  }
  Cell *last = lookup_cell(3, MAX_TABLE_COLS - 1);
  EXPECT_EQ(last->col, MAX_TABLE_COLS - 1);
  EXPECT_EQ(last->row, 3);
}

TEST_F(CellRecord, FormatsOfManyCellsStayWithTheirOwnRecords) {
  // Enough formats to grow the table of them several times, then half removed:
  // every survivor must still be found after the moves that removal makes.
  const int n = 3000;
  std::vector<Cell *> cells;
  for (int i = 0; i < n; i++) {
    cells.push_back(lookup_cell(i / 20, i % 20));
    cell_set_format(cells.back(), zarnxstrdup(std::to_string(i).c_str()));
  }
  for (int i = 0; i < n; i += 2)
    cell_set_format(cells[i], nullptr);
  EXPECT_EQ(cell_format_count(), n / 2);
  for (int i = 0; i < n; i++) {
    const char *format = cell_format(cells[i]);
    if (i % 2)
      EXPECT_STREQ(format, std::to_string(i).c_str()) << i;
    else
      EXPECT_EQ(format, nullptr) << i;
  }
  char *taken = cell_take_format(cells[1]);
  EXPECT_STREQ(taken, "1");
  EXPECT_EQ(cell_format(cells[1]), nullptr);
  EXPECT_FALSE(cells[1]->has_format);
  zarnxfree(taken);
  erase_database();
  EXPECT_EQ(cell_format_count(), 0) << "erasing the sheet frees every format";
}

TEST_F(CellRecord, MarksLastOnlyWhileTheirStepIsOpen) {
  line("let A0 = 1");
  line("let A1 = 2");
  undo_begin_step("two changes");
  type_line("let A0 = 3");
  EXPECT_TRUE(slot(0, 0)->undo_marked);
  EXPECT_FALSE(slot(1, 0)->undo_marked);
  type_line("let A0 = 4");  // the second change of one step records nothing more
  type_line("let A1 = 5");
  size_t records = undo_open_step->n;
  EXPECT_EQ(records, 2u);
  undo_end_step();
  EXPECT_FALSE(slot(0, 0)->undo_marked) << "closing the step clears its marks";
  EXPECT_FALSE(slot(1, 0)->undo_marked);
  line("let A0 = 6");  // a new step records the cell again
  undo_step();
  EXPECT_EQ(slot(0, 0)->value, 4);
  undo_step();
  EXPECT_EQ(slot(0, 0)->value, 1);
  EXPECT_EQ(slot(1, 0)->value, 2);
  EXPECT_EQ(check_table_invariants(), "");
}

TEST_F(CellRecord, AStepForgottenForWantOfMemoryLeavesNoMark) {
  line("let A0 = 1");
  line("let A1 = 2");
  undo_begin_step("two changes");
  type_line("let A0 = 3");  // the step's first record is its own
  ASSERT_TRUE(slot(0, 0)->undo_marked);
  undo_fail_allocs = 1;
  type_line("let A1 = 4");  // the second needs memory that is refused
  EXPECT_FALSE(slot(0, 0)->undo_marked) << "the history went, and the marks with it";
  EXPECT_FALSE(slot(1, 0)->undo_marked);
  undo_end_step();
  EXPECT_EQ(undo_count(), 0);
  EXPECT_EQ(slot(1, 0)->value, 4) << "the change is made all the same";
  EXPECT_EQ(check_table_invariants(), "");
  line("let A0 = 5");  // recorded anew
  ASSERT_EQ(undo_count(), 1);
  undo_step();
  EXPECT_EQ(slot(0, 0)->value, 3);
}

TEST_F(CellRecord, ThePullBufferGrowsAndKeepsItsOrder) {
  for (int r = 0; r < 300; r++)
    put_number(r, 0, r);
  undo_enable(1);  // the history knows these cells
  cursor_row = 0;
  step([] { delete_rows(300); });
  ASSERT_EQ(pull_buffer.n, 300);
  for (int i = 1; i < pull_buffer.n; i++)
    EXPECT_LT(pull_buffer.cells[i - 1]->row, pull_buffer.cells[i]->row) << "the newest last";
  step(pull_at(5, 0, pull_rows));
  for (int r = 0; r < 300; r++)
    ASSERT_EQ(slot(r + 5, 0) ? slot(r + 5, 0)->value : -1, r);
  undo_sequence_all(0);
  EXPECT_EQ(pull_buffer.n, 0);
  for (int r = 0; r < 300; r++)
    ASSERT_EQ(slot(r, 0)->value, r);
  EXPECT_EQ(check_table_invariants(), "");
}

}  // namespace
