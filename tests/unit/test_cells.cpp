// The cell table: creating and finding cells, growth and clamping, clearing,
// labels and their centring beside numbers, copying, the pull buffer, erasing the
// table, re-resolving references, locks and column names.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include "fake_ui.h"
#include "formula/expr.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

namespace {

// Drives the cell table through lookup_cell, grow_table, delete_cell and their companions, and
// checks the results in the global table, free list, pull buffer and recorded messages. Because
// that state is global, tests start from reset_sheet, either through this fixture or by their own
// call, and the fixture checks the table's consistency again at the end. Tests that run short of
// memory do so in a child process, which reports back by exit code and standard error. The last
// parts damage the table on purpose to prove the consistency check sees it, then rely on that
// check through a long run of random operations.
struct CellTest : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

// Goes through lookup_cell, so the table may grow or the coordinates may be clamped on the way.
// CELL_VALID is or-ed in, which keeps a lock or alignment flag the cell already has.
Cell *number_cell(int row, int col, double v) {
  Cell *c = lookup_cell(row, col);
  c->value = v;
  c->flags |= CELL_VALID;
  return c;
}

// The target is made by lookup_cell, so building a reference also creates the cell it points at
// and may push last_row and last_col outward.
ExprNode *ref(int row, int col, int flags = 0) { return new_ref_node(OP_REF, CellRef{flags, lookup_cell(row, col)}); }

// --- column names ---

TEST(ColumnName, LettersOfColumns) {
  // After the 26 single letters come the pairs, numbered from 26: column 51 is 51 - 26 = 25, so
  // first letter A and second Z, while 52 gives 26 = 1 * 26 + 0, hence BA. The last pair is 26 +
  // 26 * 26 - 1 = 701.
  struct { int col; const char *name; } cases[] = {
      {0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}};
  for (auto &c : cases)
    EXPECT_STREQ(column_name(c.col), c.name) << c.col;
}

TEST(ColumnName, OutOfRangeIsNotLetters) {
  EXPECT_STREQ(column_name(-1), "?");
  EXPECT_STREQ(column_name(702), "?");
}

// --- creation and lookup ---

TEST_F(CellTest, FreshTableIs100By30) {
  EXPECT_EQ(table.alloc_rows, 100);
  EXPECT_EQ(table.alloc_cols, 30);
  EXPECT_EQ(table.last_row, 0);
  EXPECT_EQ(table.last_col, 0);
  // Column 29 is the last one allocated, so these three checks show that the defaults reach the
  // end of the attribute arrays.
  EXPECT_EQ(table.col_width[29], 10);
  EXPECT_EQ(table.col_precision[29], 2);
  EXPECT_EQ(table.col_format[29], 0);
}

TEST_F(CellTest, CreateSizeFollowsTheWindow) {
  // The expected sizes fit max(100, lines - 4) rows and max(30, (cols - 4) / 10) columns. 313
  // columns give 30 and 314 give 31, the first step above the minimum; 1000 gives 996 / 10 = 99.
  // The 7 and 9 passed to grow_table below leave no trace in the result.
  struct { int lines, cols, rows, columns; } cases[] = {
      {25, 80, 100, 30}, {104, 313, 100, 30}, {105, 314, 101, 31}, {200, 1000, 196, 99}};
  for (auto &c : cases) {
    reset_sheet();
    screen_lines = c.lines;
    screen_cols = c.cols;
    // Rebuild from nothing at the new window size (the fixture's cells go too).
    ASSERT_EQ(grow_table(TABLE_CREATE, 7, 9), 1);
    EXPECT_EQ(table.alloc_rows, c.rows) << c.lines;
    EXPECT_EQ(table.alloc_cols, c.columns) << c.cols;
  }
  // The window size is global and outlives this test, so it is put back before the table is
  // rebuilt; otherwise the sheet left behind would still have the size of the last case.
  screen_lines = 26;
  screen_cols = 80;
  reset_sheet();
}

TEST_F(CellTest, LookupCreatesAnInitialisedCellOnce) {
  Cell *c = lookup_cell(5, 3);
  EXPECT_EQ(c->row, 5);
  EXPECT_EQ(c->col, 3);
  EXPECT_EQ(c->flags, 0);
  EXPECT_EQ(c->label, nullptr);
  EXPECT_EQ(c->expr, nullptr);
  EXPECT_EQ(cell_format(c), nullptr);
  EXPECT_EQ(c->value, 0.0);
  EXPECT_EQ(c->error, EVAL_OK);
  EXPECT_EQ(cell_peek(5, 3), c);
  EXPECT_EQ(lookup_cell(5, 3), c);
  EXPECT_EQ(table.last_row, 5);
  EXPECT_EQ(table.last_col, 3);
  lookup_cell(2, 1);
  EXPECT_EQ(table.last_row, 5) << "the extent never shrinks through lookup";
}

// Each negative coordinate is clamped to 0 on its own, and the cell is then created there like an
// ordinary one.
TEST_F(CellTest, NegativeCoordinatesGiveA0) {
  Cell *c = lookup_cell(-3, -1);
  EXPECT_EQ(c, cell_peek(0, 0));
}

// The peek finds existing cells and nothing else: no cell is made, the table does
// not grow, and coordinates off either edge (or huge ones) give null.
TEST_F(CellTest, PeekNeverCreatesOrGrows) {
  Cell *c = lookup_cell(4, 2);
  // Row 100 and column 30 are the first ones past the allocation, while 99,29 is the last slot
  // inside it and merely empty. Row 4, column 3 lies in a row that has a cell but beyond the
  // column in use.
  struct { int row, col; bool found; } cases[] = {
      {4, 2, true},    {4, 3, false},  {0, 0, false},   {-1, 2, false},  {4, -1, false},
      {100, 2, false}, {4, 30, false}, {99, 29, false}, {1 << 30, 2, false}, {4, -(1 << 30), false}};
  for (auto &k : cases)
    EXPECT_EQ(cell_peek(k.row, k.col), k.found ? c : nullptr) << k.row << "," << k.col;
  EXPECT_EQ(table.alloc_rows, 100);
  EXPECT_EQ(table.alloc_cols, 30);
  EXPECT_EQ(table.last_row, 4);
  EXPECT_EQ(table.last_col, 2);
  EXPECT_EQ(cell_peek(0, 0), nullptr);
}

TEST_F(CellTest, RecycledRecordIsReinitialised) {
  Cell *c = lookup_cell(1, 1);
  c->flags = CELL_LOCKED | CELL_DELETED;
  c->value = 7;
  c->error = EVAL_ERROR;
  c->undo_marked = 1;
  // The slot has to be emptied by hand before the record is recycled. Otherwise the record would
  // be on the free list and in the table at once, and the next lookup would hand out a cell that
  // is still in use at row 1, column 1.
  table.rows[1][1] = nullptr;
  cell_recycle(c);
  Cell *again = lookup_cell(2, 2);
  EXPECT_EQ(again, c) << "the free list is used before the heap";
  EXPECT_EQ(again->flags, 0);
  EXPECT_EQ(again->value, 0.0);
  EXPECT_EQ(again->error, EVAL_OK);
  EXPECT_EQ(again->row, 2);
  EXPECT_EQ(again->col, 2);
  EXPECT_EQ(again->expr, nullptr) << "the free list's link is gone";
  EXPECT_EQ(again->undo_marked, 0);
  EXPECT_EQ(again->undo_stray, 1) << "made while no step is recorded";
  EXPECT_EQ(cell_format(again), nullptr);
}

// --- growth ---

TEST_F(CellTest, GrowthOfRowsAndColumns) {
  // Rows grow to the larger of twice the present count and the request plus 30: row 100 gives
  // max(200, 130) = 200, row 199 gives max(200, 229) = 229. The columns in these cases come out at
  // the request plus 30, so column 40 gives 70.
  struct { const char *what; int row, col, rows, cols; } cases[] = {
      {"row 100 doubles the rows", 100, 0, 200, 30},
      {"row 199 grows past the request", 199, 0, 229, 30},
      {"row 500 grows past the request", 500, 0, 530, 30},
      {"column 40 grows past the request", 0, 40, 100, 70},
      {"both at once", 200, 50, 230, 80},
  };
  for (auto &c : cases) {
    reset_sheet();
    int redraws = redraw_all;
    Cell *cell = lookup_cell(c.row, c.col);
    EXPECT_EQ(table.alloc_rows, c.rows) << c.what;
    EXPECT_EQ(table.alloc_cols, c.cols) << c.what;
    EXPECT_EQ(cell->row, c.row) << c.what;
    EXPECT_EQ(cell->col, c.col) << c.what;
    EXPECT_GT(redraw_all, redraws) << c.what;
    EXPECT_TRUE(fake_ui.messages.empty()) << c.what;
    EXPECT_EQ(check_table_invariants(), "") << c.what;
  }
}

TEST_F(CellTest, NewColumnsHaveDefaultsAndOldCellsSurvive) {
  // The cell sits in the last slot of the old table, with its own width and hidden flag, so a
  // growth that copied one row or column too few would lose it.
  Cell *a = lookup_cell(99, 29);
  table.col_width[29] = 17;
  table.row_is_hidden[99] = 1;
  lookup_cell(150, 60);
  EXPECT_EQ(cell_peek(99, 29), a);
  EXPECT_EQ(table.col_width[29], 17);
  EXPECT_EQ(table.row_is_hidden[99], 1);
  for (int c = 30; c < table.alloc_cols; c++) {
    EXPECT_EQ(table.col_width[c], 10);
    EXPECT_EQ(table.col_precision[c], 2);
    EXPECT_EQ(table.col_format[c], 0);
    EXPECT_EQ(table.col_is_hidden[c], 0);
    EXPECT_EQ(cell_peek(99, c), nullptr);
  }
  for (int r = 100; r < table.alloc_rows; r++)
    EXPECT_EQ(table.row_is_hidden[r], 0);
}

TEST_F(CellTest, ColumnsStopAtZZ) {
  // Column 659 asks for 689 columns. Column 689 would then ask for 719 and gets the limit of 702
  // silently, since the requested column still fits. Column 702 itself cannot exist, so it is
  // clamped to 701 and the message appears.
  lookup_cell(0, 659);
  ASSERT_EQ(table.alloc_cols, 689);
  lookup_cell(0, 689);
  EXPECT_EQ(table.alloc_cols, 702) << "capped, not 719";
  EXPECT_TRUE(fake_ui.messages.empty());
  Cell *c = lookup_cell(0, 702);
  EXPECT_EQ(c->col, 701);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"The table can't be any wider"});
}

TEST_F(CellTest, GrowthNearZZIsCapped) {
  lookup_cell(0, 660);
  ASSERT_EQ(table.alloc_cols, 690);
  lookup_cell(0, 695);
  EXPECT_EQ(table.alloc_cols, 702) << "not 725";
  EXPECT_TRUE(fake_ui.messages.empty());
}

TEST_F(CellTest, BothDimensionsGrowInOneStep) {
  int redraws = redraw_all;
  lookup_cell(120, 45);
  // Exactly one redraw more means rows and columns were enlarged by a single growth, not by one
  // for each dimension.
  EXPECT_EQ(redraw_all, redraws + 1);
  EXPECT_EQ(table.alloc_rows, 200);
  EXPECT_EQ(table.alloc_cols, 75);
}

// When the rows need no growth, a column past ZZ is refused outright: the table keeps its 30
// columns and the cell lands in the last of them, not in column 701. The next test shows that the
// outcome differs when rows must grow as well.
TEST_F(CellTest, ColumnBeyondZZOnNarrowTableIsRefused) {
  Cell *c = lookup_cell(3, 800);
  EXPECT_EQ(table.alloc_cols, 30);
  EXPECT_EQ(c->col, 29);
  EXPECT_EQ(c->row, 3);
  EXPECT_EQ(fake_ui_last_message(), "The table can't be any wider");
}

// Here row 200 forces a growth, and the impossible column is cut to the limit as part of it. The
// table becomes 230 by 702 and the cell goes to column 701.
TEST_F(CellTest, ColumnGrowthRequestBeyondZZWithRowsGrowsToZZ) {
  Cell *c = lookup_cell(200, 5000);
  EXPECT_EQ(table.alloc_cols, 702);
  EXPECT_EQ(table.alloc_rows, 230);
  EXPECT_EQ(c->col, 701);
  EXPECT_EQ(c->row, 200);
}

// Filling a sheet downward one row at a time: each growth at least doubles the
// rows, so a million rows take 14 growths, not 33,000.
TEST_F(CellTest, FillingDownwardGrowsGeometrically) {
  int growths = 0;
  for (int r = 0, rows = table.alloc_rows; r < 1000000; r++) {
    int row = r, col = 0;
    check_bounds(&row, &col);  // lookup_cell's growth, without a million cells
    // check_bounds clamps through its pointers when a growth is refused, so a row that comes back
    // changed means the table stopped growing too early.
    ASSERT_EQ(row, r);
    if (table.alloc_rows != rows) {
      EXPECT_GE(table.alloc_rows, 2 * rows) << r;
      rows = table.alloc_rows;
      growths++;
    }
  }
  // 13 doublings of 100 rows give 819200, still short of a million; the 14th gives 1638400.
  // Doubling beats the request plus 30 at each step here, since the table already has at least 100
  // rows.
  EXPECT_EQ(growths, 14);
  EXPECT_EQ(table.alloc_rows, 100 << 14);
  EXPECT_EQ(check_table_invariants(), "");
}

TEST_F(CellTest, RowsPast32767KeepTheirNumbers) {
  // The rows lie on both sides of 32767 and 65535, the largest signed and unsigned 16-bit numbers,
  // so a row number stored or passed in 16 bits would come back wrong.
  for (int row : {32766, 32767, 32768, 65535, 65536, 999999, 1000000}) {
    Cell *c = lookup_cell(row, 3);
    EXPECT_EQ(c->row, row);
    EXPECT_EQ(c->col, 3);
    EXPECT_EQ(cell_peek(row, 3), c);
  }
  EXPECT_EQ(table.last_row, 1000000);
  EXPECT_TRUE(fake_ui.messages.empty());
  EXPECT_EQ(check_table_invariants(), "");
}

TEST_F(CellTest, RowsStopAtTheLimit) {
  Cell *a = lookup_cell(5, 1);
  Cell *c = lookup_cell(MAX_TABLE_ROWS + 40000, 2);
  EXPECT_EQ(fake_ui_last_message(), "The table can't be any longer");
  // A request past the limit does not enlarge the table as far as it could go. The cell is clamped
  // to row 99, the last row allocated at that moment, whereas the refusal further down clamps to
  // the last row of a full-length table.
  EXPECT_EQ(table.alloc_rows, 100) << "nothing grew";
  EXPECT_EQ(c->row, 99);
  EXPECT_EQ(c->col, 2);
  fake_ui_reset();
  c = lookup_cell(MAX_TABLE_ROWS - 1, 0);
  EXPECT_EQ(c->row, MAX_TABLE_ROWS - 1);
  EXPECT_EQ(table.alloc_rows, MAX_TABLE_ROWS) << "capped at the limit";
  EXPECT_TRUE(fake_ui.messages.empty());
  c = lookup_cell(MAX_TABLE_ROWS, 1);
  EXPECT_EQ(c->row, MAX_TABLE_ROWS - 1);
  EXPECT_EQ(fake_ui_last_message(), "The table can't be any longer");
  EXPECT_EQ(cell_peek(5, 1), a);
  EXPECT_EQ(check_table_invariants(), "");
}

// The slots of the whole table are bounded (the recalculation index numbers them
// in 32 bits): at the last row the table is at most 64 columns wide, and a wide
// table stops lengthening earlier.
TEST_F(CellTest, TheTableHoldsAtMostMaxSlots) {
  lookup_cell(MAX_TABLE_ROWS - 1, 63);
  EXPECT_EQ(table.alloc_cols, 64) << "70 would pass the bound";
  EXPECT_TRUE(fake_ui.messages.empty());
  Cell *c = lookup_cell(0, 64);
  EXPECT_EQ(c->col, 63);
  EXPECT_EQ(fake_ui_last_message(), "The table can't be any wider");
  reset_sheet();
  lookup_cell(0, 701);
  // At the full width of 702 columns the slot bound, not MAX_TABLE_ROWS, limits the length. The
  // division rounds down, so most rows still fit and one more would pass the bound.
  int most = MAX_TABLE_SLOTS / MAX_TABLE_COLS;
  EXPECT_EQ(lookup_cell(most - 1, 0)->row, most - 1);
  EXPECT_EQ(table.alloc_rows, most);
  EXPECT_EQ(lookup_cell(most, 0)->row, most - 1);
  EXPECT_EQ(fake_ui_last_message(), "The table can't be any longer");
}

// Column 40 could be had by itself, but the refused row stops the whole growth, so the column is
// clamped to 29 as well. The message left is the one about the rows.
TEST_F(CellTest, RowAndColumnBothRefusedClampToTheCorner) {
  Cell *c = lookup_cell(MAX_TABLE_ROWS + 40000, 40);
  EXPECT_EQ(c->row, 99);
  EXPECT_EQ(c->col, 29);
  EXPECT_EQ(fake_ui_last_message(), "The table can't be any longer");
}

TEST_F(CellTest, HugeRequestsDoNotOverflow) {
  // Adding 30 to the largest int would overflow, so the request has to be compared with the limits
  // before a margin is added. The second lookup keeps the row within range to try the column
  // alone.
  Cell *c = lookup_cell(2147483647, 2147483647);
  EXPECT_EQ(c->row, 99);
  EXPECT_EQ(c->col, 29);
  c = lookup_cell(5, 2147483647);
  EXPECT_EQ(c->col, 29);
}

TEST_F(CellTest, GrowAddColsRefusedWhenFull) {
  lookup_cell(0, 701);
  ASSERT_EQ(table.alloc_cols, 702);
  fake_ui_reset();
  EXPECT_EQ(grow_table(TABLE_ADD_COLS, 0, 10), 0);
  EXPECT_EQ(fake_ui_last_message(), "The table can't be any wider");
  EXPECT_EQ(table.alloc_cols, 702);
}

// --- growth without memory ---

// Bounds the address space of this process to what it uses now plus headroom_mb.
void limit_memory(long headroom_mb) {
  // If the status file cannot be read this stays 0, and the limit is then the headroom alone.
  long used_kb = 0;
  if (FILE *f = fopen("/proc/self/status", "r")) {
    char line[256];
    while (fgets(line, sizeof line, f))
      if (sscanf(line, "VmSize: %ld kB", &used_kb) == 1)
        break;
    fclose(f);
  }
  // The status file counts in kB and the limit in bytes. A headroom of 48 MB adds 48 * 1024 =
  // 49152 kB to what is in use, and the sum is multiplied by 1024.
  rlim_t bytes = rlim_t(used_kb + headroom_mb * 1024) * 1024;
  // The hard limit is lowered together with the soft one, and an ordinary process cannot raise it
  // again. That is why this belongs in a child process and not in the test program itself.
  rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_AS, &limit);
}

// Ends a child process: with 0 when neither the checks before nor the table's
// consistency found a problem, else with 1 and the problems on standard error.
[[noreturn]] void exit_with_problems(std::string problems) {
  std::string broken = check_table_invariants();
  if (!broken.empty())
    problems += broken + "\n";
  fputs(problems.c_str(), stderr);
  // _exit ends the child without running destructors or exit handlers, which might need memory the
  // limit no longer grants. The text is already out by then, as standard error is unbuffered.
  _exit(problems.empty() ? 0 : 1);
}

// In a child process: the growth that runs out of memory is refused with message,
// the table stays as it was and consistent, and the program goes on using it.
[[noreturn]] void grow_without_memory(int row, int col, const char *message) {
  // The size is noted before the limit is set and the growth tried, so it can be compared
  // afterwards and also gives the edge the cell must be clamped to.
  int rows = table.alloc_rows, cols = table.alloc_cols;
  limit_memory(48);
  fake_ui_reset();
  Cell *c = lookup_cell(row, col);
  std::string problems;
  if (fake_ui_last_message() != message)
    problems += "message: " + fake_ui_last_message() + "\n";
  if (table.alloc_rows != rows || table.alloc_cols != cols)
    problems += "the table's size changed\n";
  if (c->row != std::min(row, rows - 1) || c->col != std::min(col, cols - 1))
    problems += "not clamped to the edge\n";
  std::string broken = check_table_invariants();
  if (!broken.empty())
    problems += broken + "\n";
  // This comes after the checks and adds nothing to problems: if the refused growth had released
  // or half replaced the rows, writing to the far corner could crash the child, and the exit code
  // would no longer be 0.
  number_cell(rows - 1, cols - 1, 5);  // the table is still usable
  fputs(problems.c_str(), stderr);
  _exit(problems.empty() ? 0 : 1);
}

// In a child process: a growth whose doubling cannot be had takes the rows the
// request needs instead, with no message.
[[noreturn]] void grow_short_of_doubling(int row) {
  limit_memory(48);
  fake_ui_reset();
  Cell *c = lookup_cell(row, 0);
  std::string problems;
  if (!fake_ui.messages.empty())
    problems += "message: " + fake_ui_last_message() + "\n";
  // The fallback takes exactly the rows needed to hold the request, without doubling and without
  // the usual margin of 30.
  if (table.alloc_rows != row + 1)
    problems += "rows " + std::to_string(table.alloc_rows) + "\n";
  if (c->row != row)
    problems += "not the cell asked for\n";
  exit_with_problems(problems);
}

TEST_F(CellTest, GrowthWithoutMemoryForDoublingTakesWhatItNeeds) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space limit";
#endif
  // In this style the child starts the test program afresh and runs this test up to the
  // EXPECT_EXIT. The big lookup below is therefore repeated there, and the limit is measured from
  // the child's own memory use.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  lookup_cell(6000000, 0);  // 6000030 rows: doubling them would take 54 MB more
  // Rows 0 to 6000029 exist, so row 6000030 is the first one missing and a single extra row
  // satisfies it. The pattern demands empty standard error, so a reported problem fails the test
  // along with the exit code.
  EXPECT_EXIT(grow_short_of_doubling(6000030), ::testing::ExitedWithCode(0), "^$");
}

TEST_F(CellTest, GrowthWithoutMemoryIsRefusedAndTheProgramGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space limit";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  lookup_cell(4000000, 0);  // 4000030 rows: 12000030 would take 72 MB more
  // Twice the present rows is about 8 million, short of the request, so there is no cheaper size
  // to fall back on: even exactly 12000001 rows exceed the 48 MB of headroom.
  EXPECT_EXIT(grow_without_memory(12000000, 0, "The table can't be any longer"),
              ::testing::ExitedWithCode(0), "^$");
}

// In a child process: a tall table widened under the same memory limit pays only
// for its column attributes and the one row that gets the cell.
[[noreturn]] void widen_tall_table(int row, int col) {
  limit_memory(48);
  fake_ui_reset();
  Cell *c = lookup_cell(row, col);
  std::string problems;
  if (!fake_ui.messages.empty())
    problems += "message: " + fake_ui_last_message() + "\n";
  if (c->row != row || c->col != col || table.alloc_cols <= col)
    problems += "not the cell asked for\n";
  exit_with_problems(problems);
}

TEST_F(CellTest, WideningATallTableCostsNoMemoryPerRow) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space limit";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int r = 0; r < 1000000; r += 1000)
    number_cell(r, 0, r);  // 1000030 rows: 702 slots in each would take 5.6 GB
  // Row 0 already holds a number and has to be widened with its cell. Row 1000020 in the next
  // check is no multiple of 1000, so it holds no cell before the lookup.
  EXPECT_EXIT(widen_tall_table(0, 701), ::testing::ExitedWithCode(0), "^$");
  EXPECT_EXIT(widen_tall_table(1000020, 701), ::testing::ExitedWithCode(0), "^$");
}

// --- clearing ---

TEST_F(CellTest, ClearCellEmptiesButKeepsLockAndPlace) {
  Cell *c = number_cell(2, 2, 5);
  set_label(c, "hello", 1);
  cell_set_format(c, zarnxstrdup("0.00"));
  c->expr = new_node(OP_ADD, new_number_node(OP_NUMBER, 1), new_string_node(zarnxstrdup("x")));
  c->flags |= CELL_LOCKED | CELL_STREXPR;
  c->error = EVAL_ERROR;
  // The counters are read after the cell is filled, because set_label counts as a change too and
  // would blur what clear_cell adds.
  int changed = changed_count, mod = modified;
  clear_cell(c);
  EXPECT_EQ(c->label, nullptr);
  EXPECT_EQ(c->expr, nullptr);
  EXPECT_EQ(cell_format(c), nullptr);
  EXPECT_EQ(c->value, 0.0);
  // The exact comparison shows that CELL_VALID is dropped along with the value, the lock and
  // CELL_STREXPR stay, and CELL_LEFT and CELL_CHANGED are set.
  EXPECT_EQ(c->flags, CELL_LOCKED | CELL_STREXPR | CELL_LEFT | CELL_CHANGED);
  EXPECT_EQ(c->error, EVAL_ERROR) << "the error byte is not touched";
  EXPECT_EQ(changed_count, changed + 1);
  EXPECT_GT(modified, mod);
  EXPECT_EQ(cell_peek(2, 2), c);
  clear_cell(nullptr);
}

// --- labels ---

TEST_F(CellTest, LabelAlignmentFlags) {
  struct { int align; uint16_t flags; } cases[] = {
      {-1, CELL_LEFT}, {0, CELL_CENTRE}, {1, 0}};
  for (auto &k : cases) {
    Cell *c = lookup_cell(1, 1);
    // Both alignment flags are set beforehand, so each case also proves that set_label removes the
    // ones that do not apply. Right alignment is the absence of both.
    c->flags = CELL_LEFT | CELL_CENTRE;
    set_label(c, "text", k.align);
    EXPECT_STREQ(c->label, "text");
    EXPECT_EQ(c->flags, k.flags) << k.align;
  }
}

TEST_F(CellTest, EmptyOrNullLabelRemovesIt) {
  Cell *c = lookup_cell(1, 1);
  set_label(c, "x", 1);
  set_label(c, "", 1);
  EXPECT_EQ(c->label, nullptr);
  set_label(c, "x", 1);
  set_label(c, nullptr, 1);
  EXPECT_EQ(c->label, nullptr);
}

TEST_F(CellTest, LabelMayBeSetFromItsOwnText) {
  Cell *c = lookup_cell(1, 1);
  set_label(c, "same", 1);
  // The new text is the very string the call replaces, so it must be copied before the old label
  // is freed.
  set_label(c, c->label, -1);
  EXPECT_STREQ(c->label, "same");
}

TEST_F(CellTest, LabelCountsAsChange) {
  int mod = modified, redraw = redraw_all;
  set_label(lookup_cell(0, 0), "a", 1);
  EXPECT_GT(modified, mod);
  EXPECT_GT(redraw_all, redraw);
}

TEST_F(CellTest, CentredLabelBesideANumber) {
  // A number and a centred label cannot share a cell, so the label moves to a neighbour: left
  // first, then right, and it stays only when neither is free. On the left it is right-aligned and
  // on the right left-aligned, which keeps it next to the number. Column 0 has no left neighbour.
  struct { const char *what; int col; bool left_number, right_number; int target_dcol; uint16_t flag; } cases[] = {
      {"column 0, right empty: to the right, left-aligned", 0, false, false, +1, CELL_LEFT},
      {"column 0, right taken: stays, left-aligned", 0, false, true, 0, CELL_LEFT},
      {"left free: to the left, right-aligned", 3, false, false, -1, 0},
      {"left taken, right free: to the right", 3, true, false, +1, CELL_LEFT},
      {"both taken: stays, left-aligned", 3, true, true, 0, CELL_LEFT},
  };
  for (auto &k : cases) {
    reset_sheet();
    if (k.left_number && k.col > 0)
      number_cell(4, k.col - 1, 1);
    if (k.right_number)
      number_cell(4, k.col + 1, 2);
    Cell *c = number_cell(4, k.col, 3);
    set_label(c, "lab", 0);
    Cell *target = cell_peek(4, k.col + k.target_dcol);
    ASSERT_NE(target, nullptr) << k.what;
    EXPECT_STREQ(target->label, "lab") << k.what;
    EXPECT_EQ(target->flags & (CELL_LEFT | CELL_CENTRE), k.flag) << k.what;
    if (k.target_dcol != 0) {
      EXPECT_EQ(c->label, nullptr) << k.what;
    }
  }
}

TEST_F(CellTest, CentredLabelInLastColumnStaysPut) {
  Cell *c = number_cell(0, 701, 1);
  // With column 700 taken, the next candidate would be column 702, which does not exist. Looking
  // it up would be clamped back to the number's own cell and leave a message.
  number_cell(0, 700, 1);
  fake_ui_reset();
  set_label(c, "end", 0);
  EXPECT_STREQ(c->label, "end");
  EXPECT_EQ(c->flags & CELL_LEFT, CELL_LEFT);
  EXPECT_TRUE(fake_ui.messages.empty()) << "no attempt to grow past ZZ";
}

// --- copying ---

TEST_F(CellTest, CopyCellCopiesContentsAndMovesReferences) {
  Cell *src = number_cell(1, 1, 4.5);
  src->flags |= CELL_LOCKED;
  set_label(src, "lab", -1);
  cell_set_format(src, zarnxstrdup("#.#"));
  // Both operands start at row 0, column 0, but one is fixed. Copying by 2 rows and 1 column must
  // move the first to row 2, column 1 and leave the second where it was.
  src->expr = new_node(OP_ADD, ref(0, 0), ref(0, 0, FIXED_ROW | FIXED_COL));
  Cell *dst = lookup_cell(3, 2);
  copy_cell(dst, src, 2, 1);
  EXPECT_EQ(dst->value, 4.5);
  EXPECT_EQ(dst->flags, src->flags);
  EXPECT_STREQ(dst->label, "lab");
  // Label and format must be separate copies; if the two cells shared a string, clearing one would
  // leave the other with freed text.
  EXPECT_NE(dst->label, src->label);
  EXPECT_STREQ(cell_format(dst), "#.#");
  EXPECT_NE(cell_format(dst), cell_format(src));
  ASSERT_NE(dst->expr, nullptr);
  EXPECT_EQ(expr_left(dst->expr)->e.v.cell, cell_peek(2, 1));
  EXPECT_EQ(expr_right(dst->expr)->e.v.cell, cell_peek(0, 0));
  EXPECT_EQ(dst->row, 3);
  EXPECT_EQ(dst->col, 2);
}

TEST_F(CellTest, CopyCellWithNullIsInternalError) {
  copy_cell(nullptr, lookup_cell(0, 0), 0, 0);
  copy_cell(lookup_cell(0, 0), nullptr, 0, 0);
  EXPECT_EQ(fake_ui.messages, (std::vector<std::string>{"internal error", "internal error"}));
}

// --- pull buffer, free list, erase ---

TEST_F(CellTest, DeleteCellGoesToThePullBuffer) {
  Cell *a = lookup_cell(1, 1);
  Cell *b = lookup_cell(2, 1);
  a->flags |= CELL_LOCKED;
  set_label(a, "keep", 1);
  delete_cell(a);
  // delete_cell moves the record to the pull buffer but leaves the slot to its caller, which has
  // to empty it or the record would be in two places. The record keeps its label, row and column
  // and loses its lock.
  table.rows[1][1] = nullptr;
  delete_cell(b);
  table.rows[2][1] = nullptr;
  ASSERT_EQ(pull_buffer.n, 2);
  EXPECT_EQ(pull_buffer.cells[1], b) << "the newest last";
  EXPECT_EQ(pull_buffer.cells[0], a);
  EXPECT_EQ(a->flags & (CELL_DELETED | CELL_LOCKED), CELL_DELETED);
  EXPECT_STREQ(a->label, "keep");
  EXPECT_EQ(a->row, 1);
  EXPECT_EQ(check_table_invariants(), "");
  flush_pull_buffer();
  EXPECT_EQ(pull_buffer.n, 0);
  EXPECT_EQ(a->label, nullptr);
  EXPECT_EQ(free_cells, a) << "pushed newest first, so the oldest one is on top";
  EXPECT_EQ(a->next_free, b);
}

TEST_F(CellTest, EraseDatabaseEmptiesTheTable) {
  lookup_cell(3, 4)->expr = ref(5, 5);
  set_label(lookup_cell(6, 2), "x", 1);
  table.col_width[2] = 20;
  table.col_precision[4] = 5;
  table.col_is_hidden[3] = 1;
  table.row_is_hidden[3] = 1;
  define_range_name(zarnxstrdup("abc"), 0, lookup_cell(1, 1), 0, lookup_cell(1, 1), 0);
  ASSERT_TRUE(any_range_names());
  Cell *pulled = lookup_cell(9, 0);
  delete_cell(pulled);
  table.rows[9][0] = nullptr;
  int alloc_rows = table.alloc_rows;
  erase_database();
  for (int r = 0; r < table.alloc_rows; r++)
    for (int c = 0; c < table.alloc_cols; c++)
      EXPECT_EQ(cell_peek(r, c), nullptr);
  EXPECT_EQ(table.last_row, 0);
  EXPECT_EQ(table.last_col, 0);
  EXPECT_EQ(table.col_width[2], 10);
  EXPECT_EQ(table.col_precision[4], 2);
  EXPECT_EQ(table.col_is_hidden[3], 1) << "hidden flags stay";
  EXPECT_EQ(table.row_is_hidden[3], 1);
  EXPECT_FALSE(any_range_names());
  ASSERT_EQ(pull_buffer.n, 1) << "the pull buffer is not touched";
  EXPECT_EQ(pull_buffer.cells[0], pulled);
  EXPECT_EQ(table.alloc_rows, alloc_rows);
}

TEST_F(CellTest, EraseKeepsWidthsBeyondTheUsedExtent) {
  lookup_cell(0, 3);
  table.col_width[10] = 33;
  // Column 10 lies past last_col, which is 3 here. Erasing resets widths within the used extent,
  // so this one survives.
  erase_database();
  EXPECT_EQ(table.col_width[10], 33);
}

// --- re-resolving references ---

TEST_F(CellTest, RebindRefsFollowsCoordinatesOfDeletedCells) {
  Cell *target = lookup_cell(4, 4);
  Cell *corner = lookup_cell(5, 5);
  Cell *holder = lookup_cell(0, 0);
  holder->expr = new_node(OP_ADD, new_ref_node(OP_REF, CellRef{0, target}),
                          new_range_node(OP_SUM, RangeRef{{0, lookup_cell(1, 1)}, {0, corner}}));
  define_range_name(zarnxstrdup("rng"), 0, lookup_cell(1, 1), 0, corner, 1);
  delete_cell(target);
  table.rows[4][4] = nullptr;
  delete_cell(corner);
  table.rows[5][5] = nullptr;
  // A deleted record still carries its row and column, and that is how the references find their
  // way back to the table. This has to happen before the pull buffer is flushed, since a recycled
  // record can be reused at other coordinates.
  rebind_refs();
  Cell *now = cell_peek(4, 4);
  ASSERT_NE(now, nullptr) << "an empty slot gets a fresh cell";
  EXPECT_NE(now, target);
  EXPECT_EQ(expr_left(holder->expr)->e.v.cell, now);
  EXPECT_EQ(expr_right(holder->expr)->e.r.second.cell, cell_peek(5, 5));
  EXPECT_EQ(expr_right(holder->expr)->e.r.first.cell, cell_peek(1, 1));
  EXPECT_EQ(range_names->range.second.cell, cell_peek(5, 5));
}

TEST_F(CellTest, RebindRefsKeepsCellsThatAreStillThere) {
  Cell *a = lookup_cell(2, 2);
  lookup_cell(0, 1)->expr = new_ref_node(OP_REF, CellRef{FIXED_ROW, a});
  rebind_refs();
  EXPECT_EQ(cell_peek(0, 1)->expr->e.v.cell, a);
  EXPECT_EQ(ref_flags(cell_peek(0, 1)->expr), FIXED_ROW);
}

// --- locks ---

TEST_F(CellTest, LockedCellIsReported) {
  lookup_cell(3, 27)->flags |= CELL_LOCKED;
  EXPECT_EQ(check_locked_cell(3, 27), 1);
  // Column 27 is 27 - 26 = 1 among the pairs, hence AB, and the row is printed as stored, counted
  // from 0.
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"Cell AB3 is locked"});
  EXPECT_EQ(check_locked_cell(3, 26), 0);
  EXPECT_EQ(cell_peek(3, 26), nullptr) << "checking does not create a cell";
  EXPECT_EQ(check_locked_cell(500, 500), 0);
}

TEST_F(CellTest, LockedRange) {
  lookup_cell(4, 4)->flags |= CELL_LOCKED;
  lookup_cell(1, 1);
  // The second and third cases touch the lock with a corner, and the fourth starts one row below
  // it. The last reaches far past the 100 by 30 table and must still find the lock, without
  // reading beyond the table. Unlike check_locked_cell, the range check leaves no message.
  struct { int r1, c1, r2, c2, locked; } cases[] = {
      {0, 0, 3, 3, 0}, {0, 0, 4, 4, 1}, {4, 4, 4, 4, 1}, {5, 0, 9, 9, 0}, {0, 0, 5000, 900, 1}};
  for (auto &k : cases)
    EXPECT_EQ(check_locked_range(k.r1, k.c1, k.r2, k.c2), k.locked) << k.r2 << "," << k.c2;
  EXPECT_TRUE(fake_ui.messages.empty());
}

}  // namespace

namespace {

// The consistency check used after commands in every test must see real faults.
// Each case damages a fresh table and then repairs it so the next reset is clean.
Cell *saved_free;

TEST(TableInvariants, BrokenTablesAreReported) {
  // damage and repair are plain function pointers, so the lambdas cannot capture anything; what
  // one must pass to the other goes through saved_free.
  struct { const char *what; void (*damage)(); void (*repair)(); const char *starts; } cases[] = {
      {"wrong coordinates", [] { lookup_cell(2, 3)->row = 4; }, [] { cell_peek(2, 3)->row = 2; },
       "a cell whose row/col differ from its slot"},
      {"two slots", [] { table_row_widen(1, 2)[1] = lookup_cell(0, 0); table.last_row = table.last_col = 1; },
       [] { table.rows[1][1] = nullptr; }, "a cell in two slots"},
      {"beyond the extent", [] { lookup_cell(5, 5); table.last_row = 2; }, [] { table.last_row = 5; },
       "a cell beyond the used extent"},
      {"extent beyond the table", [] { table.last_row = table.alloc_rows; }, [] { table.last_row = 0; },
       "last_row"},
      {"reference to a deleted cell",
       [] {
         Cell *t = lookup_cell(4, 4);
         lookup_cell(0, 0)->expr = new_ref_node(OP_REF, CellRef{0, t});
         delete_cell(t);
         // rebind_refs is left out on purpose: the formula keeps pointing at the record in the
         // pull buffer, which is the fault to be found.
         table.rows[4][4] = nullptr;
       },
       [] {}, "reference to a record outside the table"},
      {"range name on a deleted cell",
       [] {
         Cell *t = lookup_cell(4, 4);
         define_range_name(zarnxstrdup("gone"), 0, t, 0, t, 0);
         delete_cell(t);
         table.rows[4][4] = nullptr;
       },
       [] {}, "range name gone has a corner outside the table"},
      {"free record still in the table",
       [] {
         Cell *t = lookup_cell(1, 1);
         saved_free = free_cells;
         free_cells = t;
       },
       [] { free_cells = saved_free; }, "free_cells holds a record that is also elsewhere"},
  };
  for (auto &c : cases) {
    reset_sheet();
    ASSERT_EQ(check_table_invariants(), "");
    c.damage();
    std::string fault = check_table_invariants();
    // rfind with position 0 can match at the very start and nowhere else, so this tests whether
    // the fault begins with the expected text.
    EXPECT_EQ(fault.rfind(c.starts, 0), 0u) << c.what << ": " << fault;
    // The damage is undone before the reset, which would otherwise have to take apart a table
    // with, for example, one record in two slots.
    c.repair();
    reset_sheet();
  }
  EXPECT_EQ(check_table_invariants(), "");
}

}  // namespace

namespace {

// A long deterministic run of mixed cell operations, each followed by the
// consistency check: references and names must follow every delete, copy, flush
// and erase.
struct Lcg {
  unsigned state = 2024;
  int next(int n) {
    // Unsigned arithmetic wraps without undefined behaviour, so the sequence repeats from run to
    // run. The lowest 8 bits are dropped below because the low bits of such a generator repeat
    // after short periods.
    state = state * 1103515245u + 12345u;
    return int((state >> 8) % unsigned(n));
  }
};

// Rows up to 139 and columns up to 44 go past the fresh 100 by 30 table, so the run includes
// growth. The cell is created if it is missing, so callers need no null check.
Cell *random_cell(Lcg &g) { return lookup_cell(g.next(140), g.next(45)); }

ExprNode *random_formula(Lcg &g) {
  ExprNode *a = new_ref_node(OP_REF, CellRef{g.next(4), random_cell(g)});
  // The corners are drawn independently, so the first may lie below or to the right of the second.
  Cell *c1 = random_cell(g);
  Cell *c2 = random_cell(g);
  ExprNode *r = new_range_node(OP_SUM, RangeRef{{0, c1}, {g.next(4), c2}});
  ExprNode *fixed = new_node(OP_FIXED, nullptr, new_ref_node(OP_REF, CellRef{0, random_cell(g)}));
  return new_node(OP_ADD, new_node(OP_MUL, a, fixed), new_node(OP_CONCAT, r, new_string_node(zarnxstrdup("s"))));
}

void random_delete(Lcg &g) {
  Cell *c = random_cell(g);
  table.rows[c->row][c->col] = nullptr;
  delete_cell(c);
  // The slot must be empty by now, so that references to the deleted record are given a fresh cell
  // at the same place.
  rebind_refs();
}

void random_copy(Lcg &g) {
  Cell *src = random_cell(g);
  Cell *dst = random_cell(g);
  // Clearing the target first would wipe the source if both were the same cell.
  if (src == dst)
    return;
  clear_cell(dst);
  copy_cell(dst, src, dst->row - src->row, dst->col - src->col);
}

void random_name(Lcg &g) {
  char name[16];
  // 26 letters times 50 numbers make 1300 possible names, so a long run can meet a name again. The
  // longest, such as nma49, needs 6 of the 16 bytes.
  snprintf(name, sizeof name, "nm%c%d", 'a' + g.next(26), g.next(50));
  define_range_name(zarnxstrdup(name), g.next(4), random_cell(g), g.next(4), random_cell(g), g.next(2));
}

TEST(CellOperations, RandomRunKeepsTheTableConsistent) {
  reset_sheet();
  Lcg g;
  for (int step = 0; step < 4000; step++) {
    int op = g.next(100);
    if (op < 35) {
      Cell *c = random_cell(g);
      free_expr(c->expr);
      // Building the formula may grow the table, but c stays valid because growth keeps the cell
      // records and replaces just the arrays around them.
      c->expr = random_formula(g);
    } else if (op < 55) {
      random_delete(g);
    } else if (op < 70) {
      random_copy(g);
    } else if (op < 80) {
      random_name(g);
    } else if (op < 88) {
      undefine_range_name(random_cell(g), random_cell(g));
    } else if (op < 97) {
      flush_pull_buffer();
    } else if (op < 99) {
      set_label(random_cell(g), "lbl", g.next(3) - 1);
    } else {
      // Erasing leaves the pull buffer alone, and deleted cells in it may hold formulas that refer
      // to cells of the table. Flushing first keeps those references from outliving their targets.
      flush_pull_buffer();
      erase_database();
    }
    std::string fault = check_table_invariants();
    // The run stops at the first fault, so the step and operation printed belong to the change
    // that caused it; later steps would work on a table already broken.
    ASSERT_EQ(fault, "") << "step " << step << " op " << op;
  }
  reset_sheet();
  EXPECT_EQ(check_table_invariants(), "");
}

}  // namespace
