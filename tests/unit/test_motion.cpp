// Cursor motion: counted moves over hidden rows and columns and past the far edges,
// ^E to the end of a block, w and b to filled cells, and the simple jumps.
#include <gtest/gtest.h>
#include <cstring>
#include "fake_ui.h"
#include "session/session.h"
#include "sheet_builders.h"
#include "sheet_fixture.h"

namespace {

// Drives the cursor motions on a real sheet and checks where the cursor lands, which messages
// appear and how often the bell rings. Tests place the cursor by writing the shared row and column
// globals, call a motion, then read the globals back along with what the fake UI recorded. SetUp
// gives each test a fresh sheet, and tests that loop over cases on separate sheets call
// reset_sheet again themselves. The table invariants are checked once, at TearDown, so in such
// loops they cover only the last sheet built.
struct MotionTest : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

// Writes the globals directly, so a test can start on any cell, even a hidden one, without running
// motion code.
void cursor_at(int row, int col) {
  cursor_row = row;
  cursor_col = col;
}

// Row comes first, as in every expected pair below.
std::pair<int, int> cursor() { return {cursor_row, cursor_col}; }

// --- counted moves ---

TEST_F(MotionTest, MovesStopAtColumnAAndRowZero) {
  struct {
    const char *name;
    void (*move)(int);
    int row, col, n;
    std::pair<int, int> want;
    // The complete expected list, so an unexpected extra message fails the case too.
    std::vector<std::string> messages;
  } cases[] = {
      {"3h at B", move_left, 0, 1, 3, {0, 0}, {"At column A"}},
      {"h at A", move_left, 4, 0, 1, {4, 0}, {"At column A"}},
      {"2k at row 1", move_up, 1, 3, 2, {0, 3}, {"At row zero"}},
      {"3j from row 2", move_down, 2, 0, 3, {5, 0}, {}},
      {"2l from C", move_right, 0, 2, 2, {0, 4}, {}},
  };
  for (auto &c : cases) {
    // Also empties the recorded messages; otherwise the first case's "At column A" would still be
    // there in the second.
    reset_sheet();
    cursor_at(c.row, c.col);
    c.move(c.n);
    EXPECT_EQ(cursor(), c.want) << c.name;
    EXPECT_EQ(fake_ui.messages, c.messages) << c.name;
  }
}

TEST_F(MotionTest, MovesSkipHiddenRowsAndColumns) {
  // Two adjacent hidden columns, so one step must skip a run: from B (1) over C and D to E (4),
  // and back.
  table.col_is_hidden[2] = table.col_is_hidden[3] = 1;
  table.row_is_hidden[5] = 1;
  cursor_at(4, 1);
  move_right(1);
  EXPECT_EQ(cursor_col, 4);
  move_left(1);
  EXPECT_EQ(cursor_col, 1);
  move_down(1);
  EXPECT_EQ(cursor_row, 6);
  move_up(1);
  EXPECT_EQ(cursor_row, 4);
}

// With nothing visible further left or up, the step ends on the hidden edge itself. That counts as
// a completed move, so no edge message is given.
TEST_F(MotionTest, LeftAndUpMayRestOnAHiddenColumnAOrRowZero) {
  table.col_is_hidden[0] = table.col_is_hidden[1] = 1;
  table.row_is_hidden[0] = 1;
  cursor_at(1, 2);
  move_left(1);
  move_up(1);
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
  EXPECT_TRUE(fake_ui.messages.empty());
}

TEST_F(MotionTest, MovingPastTheFarEdgeGrowsTheTable) {
  cursor_at(99, 29);
  move_right(1);
  EXPECT_EQ(table.alloc_cols, 60);
  EXPECT_EQ(cursor_col, 30);
  // Two steps from row 99 cross the old edge of 100 rows, so the count must carry on after the
  // growth.
  move_down(2);
  EXPECT_EQ(table.alloc_rows, 200);
  EXPECT_EQ(cursor_row, 101);
}

TEST_F(MotionTest, SkippingHiddenOnesStopsAtTheTableEdge) {
  // memset counts bytes, so this length reaches exactly the table's end only while each hidden
  // flag is one byte.
  memset(table.col_is_hidden + 20, 1, (size_t)(table.alloc_cols - 20));
  memset(table.row_is_hidden + 50, 1, (size_t)(table.alloc_rows - 50));
  cursor_at(49, 19);
  move_right(1);
  move_down(1);
  EXPECT_EQ(cursor(), std::make_pair(table.alloc_rows - 1, table.alloc_cols - 1));
  move_right(1);  // from the last column the table grows to a visible one
  EXPECT_EQ(cursor_col, 30);
  EXPECT_EQ(table.col_is_hidden[30], 0);
}

TEST_F(MotionTest, MovingPastTheLimitsStopsWithTheTablesMessage) {
  lookup_cell(0, 690);  // widens the table to ZZ
  cursor_at(0, 690);
  move_right(20);
  EXPECT_EQ(cursor_col, MAX_TABLE_COLS - 1);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"The table can't be any wider"});
  reset_sheet();
  lookup_cell(MAX_TABLE_ROWS - 3, 0);  // lengthens the table to its limit
  cursor_at(MAX_TABLE_ROWS - 3, 0);
  // Only two of the five steps fit, from MAX_TABLE_ROWS - 3 to MAX_TABLE_ROWS - 1; the surplus
  // three give one message, not three.
  move_down(5);
  EXPECT_EQ(cursor_row, MAX_TABLE_ROWS - 1);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"The table can't be any longer"});
}

// --- end of block ---

TEST_F(MotionTest, EndOfBlockRightAlongARow) {
  for (int c = 1; c <= 5; c++)
    put_number(1, c, c);
  put_label(1, 8, "next");
  cursor_at(1, 2);
  // The right neighbour is filled, so the move runs to the last filled cell of the run, column 5,
  // without a bell.
  end_of_block(0, 1);
  EXPECT_EQ(cursor(), std::make_pair(1, 5));
  EXPECT_EQ(fake_ui.bells, 0);
  // Column 6 is empty, so the move leaves the block and crosses the gap to the label in column 8;
  // leaving a block rings the bell.
  end_of_block(0, 1);
  EXPECT_EQ(cursor(), std::make_pair(1, 8));
  EXPECT_EQ(fake_ui.bells, 1);
  end_of_block(0, 1);  // nothing further: to the edge of the table
  EXPECT_EQ(cursor(), std::make_pair(1, table.alloc_cols - 1));
  EXPECT_EQ(fake_ui.bells, 2);
  EXPECT_TRUE(fake_ui.messages.empty());
}

TEST_F(MotionTest, EndOfBlockInEveryDirection) {
  struct {
    const char *name;
    int dr, dc, row, col;
    std::pair<int, int> want;
    int bells;
  } cases[] = {
      {"down inside the block", 1, 0, 3, 3, {6, 3}, 0},
      {"up inside the block", -1, 0, 5, 3, {3, 3}, 0},
      {"left inside the block", 0, -1, 4, 5, {4, 2}, 0},
      {"up from the block's top to the edge", -1, 0, 3, 3, {0, 3}, 1},
      {"left from empty to the block", 0, -1, 4, 9, {4, 5}, 1},
      {"down from the last row stays", 1, 0, 99, 0, {99, 0}, 1},
      {"a block at the edge", 0, -1, 8, 1, {8, 0}, 0},
  };
  for (auto &c : cases) {
    reset_sheet();
    // A block over rows 3 to 6 and columns 2 to 5, plus a pair of cells in row 8 that touches
    // column A.
    for (int r = 3; r <= 6; r++)
      for (int col = 2; col <= 5; col++)
        put_number(r, col, 1);
    put_number(8, 0, 1);
    put_number(8, 1, 1);
    cursor_at(c.row, c.col);
    end_of_block(c.dr, c.dc);
    EXPECT_EQ(cursor(), c.want) << c.name;
    EXPECT_EQ(fake_ui.bells, c.bells) << c.name;
  }
}

TEST_F(MotionTest, EndOfBlockCountsEmptyCellsAsUnfilled) {
  lookup_cell(0, 3);  // exists but holds nothing
  put_number(0, 1, 1);
  put_number(0, 2, 1);
  put_number(0, 4, 1);
  cursor_at(0, 1);
  // Stops at column 2: the cell at column 3 exists but is empty, so it ends the block just as a
  // missing cell would.
  end_of_block(0, 1);
  EXPECT_EQ(cursor_col, 2);
}

// --- next and previous filled cell ---

TEST_F(MotionTest, NextFilledCellInReadingOrder) {
  put_number(0, 3, 1);
  put_label(2, 0, "x");
  put_number(2, 5, 1);
  put_number(4, 1, 1);
  cursor_at(0, 0);
  next_filled_cell(1);
  EXPECT_EQ(cursor(), std::make_pair(0, 3));
  // The count takes filled cells in row order: (2, 0) first, then (2, 5).
  next_filled_cell(2);
  EXPECT_EQ(cursor(), std::make_pair(2, 5));
  prev_filled_cell(1);
  EXPECT_EQ(cursor(), std::make_pair(2, 0));
  // One step back reaches (0, 3); the second finds nothing, so the cursor goes to the table's
  // start with a message.
  prev_filled_cell(2);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"At start of table"});
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
}

TEST_F(MotionTest, NextFilledCellSkipsHiddenColumnsAndRows) {
  put_number(1, 2, 1);
  put_number(3, 0, 1);
  put_number(4, 4, 1);
  table.col_is_hidden[2] = 1;
  table.row_is_hidden[3] = 1;
  cursor_at(0, 0);
  next_filled_cell(1);
  EXPECT_EQ(cursor(), std::make_pair(4, 4));
  // Going back passes (3, 0) in the hidden row and (1, 2) in the hidden column, so no filled cell
  // is left to stop at.
  prev_filled_cell(1);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"At start of table"});
}

TEST_F(MotionTest, NextFromTheLastFilledCellWalksToTheEndOfTheTable) {
  put_number(2, 2, 1);
  cursor_at(2, 2);
  next_filled_cell(1);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"At end of table"});
  EXPECT_EQ(cursor(), std::make_pair(table.alloc_rows - 1, table.alloc_cols - 1));
}

TEST_F(MotionTest, FilledCellWalksEndWhenEverythingBeyondIsHidden) {
  put_number(0, 0, 1);
  put_number(table.alloc_rows - 1, 0, 1);
  memset(table.row_is_hidden + 1, 1, (size_t)(table.alloc_rows - 1));
  cursor_at(0, 0);
  next_filled_cell(1);  // the last row is reached even though it is hidden
  EXPECT_EQ(cursor(), std::make_pair(table.alloc_rows - 1, 0));
  // With all columns hidden no cell can be a target; both walks must still finish and report the
  // table's end or start.
  memset(table.col_is_hidden, 1, (size_t)table.alloc_cols);
  next_filled_cell(1);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"At end of table"});
  prev_filled_cell(1);
  EXPECT_EQ(fake_ui.messages, (std::vector<std::string>{"At end of table", "At start of table"}));
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
}

// --- simple jumps ---

TEST_F(MotionTest, SimpleJumps) {
  put_number(7, 2, 1);
  put_label(9, 2, "end");
  put_number(7, 6, 1);
  // Row 12 and column 9 lie beyond all filled cells, so a jump that used the extent instead of
  // contents would miss (9, 2) and (7, 6).
  lookup_cell(12, 9);  // widens the extent with an empty cell
  struct {
    const char *name;
    void (*jump)();
    int row, col;
    std::pair<int, int> want;
  } cases[] = {
      {"^ to row 0", move_to_row_zero, 7, 4, {0, 4}},
      {"0 to column A", move_to_col_zero, 7, 4, {7, 0}},
      {"home", move_home, 7, 4, {0, 0}},
      {"# to the last filled row", move_to_last_filled_row, 0, 2, {9, 2}},
      {"# in an empty column", move_to_last_filled_row, 5, 3, {0, 3}},
      {"$ to the last filled column", move_to_last_filled_col, 7, 0, {7, 6}},
      {"$ in an empty row", move_to_last_filled_col, 8, 5, {8, 0}},
  };
  for (auto &c : cases) {
    cursor_at(c.row, c.col);
    c.jump();
    EXPECT_EQ(cursor(), c.want) << c.name;
  }
}

TEST_F(MotionTest, HomeAsksForAFullRedraw) {
  // Compared with its earlier value, since the test relies only on the request being raised, not
  // on a starting value.
  int before = redraw_all;
  cursor_at(3, 3);
  move_home();
  EXPECT_GT(redraw_all, before);
}

}  // namespace
