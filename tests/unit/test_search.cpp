// Goto and search: the search order over the used extent, value, error-state and
// text searches, and repeating the last goto or search.
#include <gtest/gtest.h>
#include "fake_ui.h"
#include "session/session.h"
#include "sheet_builders.h"
#include "sheet_fixture.h"

namespace {

// Drives goto, the value, error and text searches and their repeat through the session's own
// calls, and judges them by where the cursor lands and which messages the fake UI collected. Each
// test fills a few cells, sets or inherits a cursor position, and searches from there; go_last
// then repeats from wherever the cursor has moved to. The remembered goto or search outlives a
// single call, so it is cleared around every test. The messages are compared as a whole list, so
// an unexpected extra one fails too.
struct SearchTest : ::testing::Test {
  void SetUp() override {
    reset_sheet();
    reset_last_search();
  }
  void TearDown() override {
    EXPECT_EQ(check_table_invariants(), "");
    reset_last_search();
  }
};

void cursor_at(int row, int col) {
  cursor_row = row;
  cursor_col = col;
}

std::pair<int, int> cursor() { return {cursor_row, cursor_col}; }

Cell *error_cell(int row, int col, int error) {
  // The number makes the cell's value valid, without which an error search passes over the cell.
  Cell *c = put_number(row, col, 0);
  c->error = (uint8_t)error;
  return c;
}

// --- goto and repeat ---

TEST_F(SearchTest, RepeatWithNothingToRepeat) {
  go_last();
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"Nothing to repeat"});
}

TEST_F(SearchTest, GotoMovesTheCursorAndCanBeRepeated) {
  goto_cell(7, 3);
  EXPECT_EQ(cursor(), std::make_pair(7, 3));
  cursor_at(0, 0);
  go_last();
  EXPECT_EQ(cursor(), std::make_pair(7, 3));
  EXPECT_TRUE(fake_ui.messages.empty());
}

TEST_F(SearchTest, GotoBeyondTheTableGrowsItOrStopsAtItsEdge) {
  goto_cell(150, 40);
  EXPECT_EQ(cursor(), std::make_pair(150, 40));
  EXPECT_GT(table.alloc_rows, 150);
  EXPECT_GT(table.alloc_cols, 40);
  // The row is raised to 0 and the column held at the last one allocated, read after the call.
  goto_cell(-3, 900);
  EXPECT_EQ(cursor(), std::make_pair(0, table.alloc_cols - 1));
}

// --- value searches ---

TEST_F(SearchTest, TheStartCellIsNeverExamined) {
  // The only match lies under the cursor, which ends there either way; the message alone tells a
  // failed search from one that matched its start.
  put_number(2, 2, 5);
  cursor_at(2, 2);
  search_value(5, 0);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"Number not found"});
  EXPECT_EQ(cursor(), std::make_pair(2, 2));
}

TEST_F(SearchTest, ValueSearchGoesInReadingOrderAndWraps) {
  put_number(0, 1, 5);
  put_number(3, 0, 5);
  // Passed over between (3,0) and (4,3): the comparison doesn't round 5.0000001 to 5.
  put_number(3, 2, 5.0000001);
  put_number(4, 3, 5);
  put_label(1, 1, "5");
  cursor_at(0, 1);
  search_value(5, 0);
  EXPECT_EQ(cursor(), std::make_pair(3, 0));
  go_last();
  EXPECT_EQ(cursor(), std::make_pair(4, 3));
  go_last();
  EXPECT_EQ(cursor(), std::make_pair(0, 1));
  EXPECT_TRUE(fake_ui.messages.empty());
}

TEST_F(SearchTest, ErrorSearches) {
  struct {
    const char *name;
    int mode;
    std::pair<int, int> want;
    const char *failure;
  } cases[] = {
      {"ERROR cells", EVAL_ERROR, {2, 1}, "no ERROR cell found"},
      {"INVALID cells", EVAL_INVALID, {3, 3}, "no INVALID cell found"},
  };
  for (auto &c : cases) {
    reset_sheet();
    error_cell(2, 1, EVAL_ERROR);
    error_cell(3, 3, EVAL_INVALID);
    // Row 1 comes before both error cells in reading order, so a search that ignored validity
    // would stop here.
    Cell *no_value = lookup_cell(1, 0);
    no_value->error = (uint8_t)c.mode;  // without a valid value it never matches
    search_value(0, c.mode);
    EXPECT_EQ(cursor(), c.want) << c.name;
    EXPECT_TRUE(fake_ui.messages.empty()) << c.name;
    // Now only the cell without a valid value carries this error, and the repeat must fail with
    // its own mode's message.
    cell_peek(c.want.first, c.want.second)->error = EVAL_OK;
    go_last();
    EXPECT_EQ(fake_ui.messages, std::vector<std::string>{c.failure}) << c.name;
  }
}

// --- text searches ---

TEST_F(SearchTest, TextSearchMatchesWholeLabelsOnly) {
  put_label(0, 2, "apples and pears");
  put_label(1, 1, "Pears");
  put_label(2, 0, "pears");
  put_label(3, 4, "pears");
  // The search gets a heap copy that the test neither keeps nor frees. "Pears" at (1,1) comes
  // first but differs in case.
  search_text(zarnxstrdup("pears"));
  EXPECT_EQ(cursor(), std::make_pair(2, 0));
  go_last();
  EXPECT_EQ(cursor(), std::make_pair(3, 4));
  go_last();
  EXPECT_EQ(cursor(), std::make_pair(2, 0));
  search_text(zarnxstrdup("pear"));
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"String not found"});
}

TEST_F(SearchTest, ANewSearchReplacesTheRememberedText) {
  put_label(4, 0, "b");
  search_text(zarnxstrdup("a"));
  search_value(1, 0);
  search_text(zarnxstrdup("b"));
  goto_cell(0, 0);
  // The goto is now what gets repeated; a repeat of the search for "b" would land on (4,0).
  go_last();
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
  search_text(zarnxstrdup("b"));
  EXPECT_EQ(cursor(), std::make_pair(4, 0));
}

// --- the search area ---

TEST_F(SearchTest, HiddenColumnsNeverMatchAndHiddenRowsAreSkipped) {
  // In reading order the hidden column's match comes first, then the hidden row's, then the
  // visible one at (3,1).
  put_number(1, 2, 5);
  put_number(2, 0, 5);
  put_number(3, 1, 5);
  table.col_is_hidden[2] = 1;
  table.row_is_hidden[2] = 1;
  search_value(5, 0);
  EXPECT_EQ(cursor(), std::make_pair(3, 1));
}

TEST_F(SearchTest, AStartInAHiddenRowStillEnds) {
  put_number(6, 0, 1);
  // The wrap skips this row, so the search can't rely on meeting its start cell again to end.
  table.row_is_hidden[3] = 1;
  cursor_at(3, 0);
  search_value(5, 0);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"Number not found"});
  EXPECT_EQ(cursor(), std::make_pair(3, 0));
  // Above the start, so it is reached only after wrapping past row 6.
  put_number(1, 0, 5);
  search_value(5, 0);
  EXPECT_EQ(cursor(), std::make_pair(1, 0));
}

TEST_F(SearchTest, ACursorBeyondTheUsedCellsStartsInsideThem) {
  put_number(0, 0, 5);
  put_number(4, 2, 5);
  // The cell right after the start (3,1), so it is found before (4,2) and before the wrap to
  // (0,0).
  put_number(3, 2, 5);
  cursor_at(50, 20);  // starts at C1-ish: row 4 - 1, column 2 - 1
  search_value(5, 0);
  EXPECT_EQ(cursor(), std::make_pair(3, 2));
}

TEST_F(SearchTest, AnEmptySheetFindsNothing) {
  // Searches for 0 so that an absent cell taken as zero would show up as a match.
  search_value(0, 0);
  search_text(zarnxstrdup("x"));
  EXPECT_EQ(fake_ui.messages, (std::vector<std::string>{"Number not found", "String not found"}));
}

}  // namespace
