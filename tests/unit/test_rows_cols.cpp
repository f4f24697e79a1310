// Row and column commands: insert, delete, append and pull, with the references of
// formulas following their cells; hide and show; column formats; valueize.
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include "fake_ui.h"
#include "formula/lexer.h"
#include "session/session.h"
#include "sheet_builders.h"
#include "sheet_fixture.h"

namespace {

// Drives the row and column commands on a small sheet and reads the result back from shared state:
// the table, the cursor, the pull buffer, the modified count and the messages the fake UI
// collected. Rows and columns count from 0, so slot(5, 0) is A5. insert_rows, delete_rows and
// append_row work at cursor_row, while remove_cols and make_col_gaps are given their column.
// Deleted cells go to the pull buffer and pulling inserts copies of them, so several tests chain
// the two. That state outlives a command, so the loops over cases reset the sheet for each case.
struct RowColTest : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  // Runs after a test even when an ASSERT ended it early. It sees just the sheet that is left at
  // the end, which is why several looping tests also check the invariants inside the loop.
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

// --- rows: references through inserts and deletes ---

TEST_F(RowColTest, DeletingARowRebindsTheDeletedReferenceToTheCellMovingUp) {
  put_formula(9, 1, add(ref(5, 0), ref(6, 0)));
  put_number(5, 0, 1);
  put_number(6, 0, 2);
  cursor_row = 5;
  delete_rows(1);
  // A6 moved up to A5 and its reference followed it. The reference to the deleted A5 now names the
  // cell that took its place, so both terms read A5.
  EXPECT_EQ(formula_at(8, 1), "A5+A5");
  EXPECT_EQ(slot(5, 0)->value, 2);
  EXPECT_EQ(slot(9, 1), nullptr);
  EXPECT_EQ(table.last_row, 8);
  EXPECT_EQ(pull_count(), 1);
  EXPECT_EQ(cursor_row, 5);
}

TEST_F(RowColTest, InsertingARowAboveMovesFormulaAndItsReferences) {
  put_formula(9, 1, add(ref(5, 0), ref(6, 0)));
  cursor_row = 5;
  insert_rows(1);
  EXPECT_EQ(formula_at(10, 1), "A6+A7");
  EXPECT_EQ(slot(5, 0), nullptr);
  EXPECT_EQ(table.last_row, 10);
  EXPECT_EQ(cursor_row, 5);
}

TEST_F(RowColTest, InsertingSeveralRowsMovesFixedReferencesToo) {
  put_formula(3, 0, add(ref(2, 1, FIXED_ROW | FIXED_COL), ref(4, 1)));
  cursor_row = 1;
  insert_rows(3);
  // A fixed mark matters when a formula is copied, not when its cell moves: with three rows opened
  // at row 1, $B$2 becomes $B$5 just as B4 becomes B7.
  EXPECT_EQ(formula_at(6, 0), "$B$5+B7");
  for (int r = 1; r <= 3; r++)
    EXPECT_EQ(slot(r, 1), nullptr) << r;
}

TEST_F(RowColTest, DeletingSeveralRowsKeepsTheCursorAndFillsThePullBuffer) {
  for (int r = 0; r < 10; r++)
    put_number(r, 0, r);
  cursor_row = 2;
  delete_rows(3);
  EXPECT_EQ(cursor_row, 2);
  EXPECT_EQ(pull_count(), 3);
  // Rows 2 to 4 are gone: rows 0 and 1 keep their values, and row r from 2 on holds what was in r
  // + 3, so row 2 holds 5 and row 6 holds 9.
  for (int r = 0; r < 7; r++)
    EXPECT_EQ(slot(r, 0)->value, r < 2 ? r : r + 3) << r;
  EXPECT_EQ(table.last_row, 6);
}

TEST_F(RowColTest, DeletingRowsBeyondTheUsedRowsDeletesOnlyUsedOnes) {
  put_number(0, 0, 1);
  put_number(3, 0, 4);
  cursor_row = 3;
  delete_rows(20);
  EXPECT_EQ(slot(3, 0), nullptr);
  // Only row 3 of the 20 asked for is in use, so the extent shrinks by one, from 3 to 2. It is not
  // recomputed from the cells left, or it would be 0, as A0 is the only one.
  EXPECT_EQ(table.last_row, 2);
  EXPECT_EQ(slot(0, 0)->value, 1);
}

TEST_F(RowColTest, DeletingTheOnlyRowKeepsRowZeroInTheExtent) {
  put_number(0, 0, 1);
  cursor_row = 0;
  delete_rows(1);
  EXPECT_EQ(slot(0, 0), nullptr);
  // The extent does not go to -1, so last_row is 0 both for a sheet using row 0 alone and for one
  // with no used row.
  EXPECT_EQ(table.last_row, 0);
}

TEST_F(RowColTest, LockedCellInRowsToDeleteChangesNothing) {
  // Fills the pull buffer first, so that the refused delete below can be seen to leave the earlier
  // contents alone.
  put_number(20, 0, 99);
  cursor_row = 20;
  delete_rows(1);  // the pull buffer now holds A20
  Cell *held = pull_buffer_newest();
  put_number(3, 0, 1);
  Cell *locked = put_number(4, 2, 2);
  // The lock is in the second of the two rows, so the whole span has to be checked before row 3 is
  // touched or the pull buffer emptied.
  locked->flags |= CELL_LOCKED;
  fake_ui_reset();
  cursor_row = 3;
  delete_rows(2);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"Locked cells encountered. Nothing changed"});
  EXPECT_EQ(slot(3, 0)->value, 1);
  EXPECT_EQ(slot(4, 2), locked);
  EXPECT_EQ(pull_buffer_newest(), held);
  EXPECT_EQ(pull_count(), 1);
}

TEST_F(RowColTest, RowsOpenedAtAHiddenRowAreHidden) {
  // A new row takes the flag of the row it is opened at. With row 4 hidden, two rows opened at 4
  // give 4, 5 and 6: two new ones and the old row 4, now at 6. Opened at 2, the new rows are
  // visible and just the old row moves, from 4 to 6.
  struct {
    const char *name;
    int hidden_row, insert_at, count;
    std::vector<int> hidden_after;
  } cases[] = {
      {"one row at a hidden row", 4, 4, 1, {4, 5}},
      {"two rows at a hidden row", 4, 4, 2, {4, 5, 6}},
      {"above a hidden row it moves down", 4, 2, 2, {6}},
      {"below a hidden row nothing new", 4, 5, 1, {4}},
  };
  for (auto &c : cases) {
    reset_sheet();
    put_number(8, 0, 1);
    table.row_is_hidden[c.hidden_row] = 1;
    cursor_row = c.insert_at;
    insert_rows(c.count);
    std::vector<int> hidden;
    // Looks at the allocated rows, not only the used ones, so a stray flag below the data is
    // caught too.
    for (int r = 0; r < table.alloc_rows; r++)
      if (table.row_is_hidden[r])
        hidden.push_back(r);
    EXPECT_EQ(hidden, c.hidden_after) << c.name;
    EXPECT_EQ(check_table_invariants(), "") << c.name;
  }
}

TEST_F(RowColTest, DeletedRowsTakeTheirHiddenFlagsAndTheLastRowStaysVisible) {
  put_number(10, 0, 1);
  table.row_is_hidden[3] = 1;
  table.row_is_hidden[7] = 1;
  table.row_is_hidden[table.alloc_rows - 2] = 1;
  cursor_row = 2;
  delete_rows(2);
  // Row 3's flag went with the row, and row 2 now has the clear flag of old row 4. The flag of row
  // 7 moved up two to row 5.
  EXPECT_EQ(table.row_is_hidden[2], 0);
  EXPECT_EQ(table.row_is_hidden[5], 1);
  EXPECT_EQ(table.row_is_hidden[7], 0);
  // Nothing lies below the last row to move into it, so the rows freed at the end must come in
  // visible. The last allocated row is never left hidden.
  EXPECT_EQ(table.row_is_hidden[table.alloc_rows - 1], 0);
}

TEST_F(RowColTest, InsertingRowsNeedsRoomBelowTheUsedRowsAndGrows) {
  put_number(99, 0, 5);
  cursor_row = 0;
  insert_rows(1);
  // The cell in row 99 has to move to row 100, so the table must grow before anything is shifted.
  EXPECT_EQ(table.alloc_rows, 200);
  EXPECT_EQ(slot(100, 0)->value, 5);
}

TEST_F(RowColTest, InsertingRowsAtTheRowLimitIsRefusedWithNothingChanged) {
  put_number(MAX_TABLE_ROWS - 1, 0, 7);
  put_number(0, 0, 1);
  fake_ui_reset();
  cursor_row = 0;
  insert_rows(1);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"The table can't be any longer"});
  EXPECT_EQ(slot(0, 0)->value, 1);
  EXPECT_EQ(slot(MAX_TABLE_ROWS - 1, 0)->value, 7);
  EXPECT_EQ(table.last_row, MAX_TABLE_ROWS - 1);
}

// --- columns ---

TEST_F(RowColTest, DeletingColumnsMakesAFormulaReferToItself) {
  put_number(0, 2, 3);
  put_number(0, 3, 4);
  put_formula(0, 4, ref(0, 2));
  remove_cols(2, 2);
  Cell *moved = slot(0, 2);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(formula_at(0, 2), "C0");
  // The expression refers to cells by pointer. E0 referred to the deleted C0 and then moved into
  // that place, so the pointer must be to the moved cell itself; comparing the printed name alone
  // would not show this.
  EXPECT_EQ(moved->expr->e.v.cell, moved);
  EXPECT_EQ(table.last_col, 2);
  EXPECT_EQ(pull_count(), 2);
}

TEST_F(RowColTest, DeletedColumnsCanBePulledBackAtAnyColumn) {
  put_number(0, 2, 3);
  put_number(1, 3, 4);
  put_formula(0, 4, ref(1, 3));
  remove_cols(2, 2);
  cursor_col = 0;
  pull_cols();
  // The buffer keeps the layout of the deleted columns relative to the first of them: C0 comes
  // back at A0 and D1, one column further right, at B1.
  EXPECT_EQ(slot(0, 0)->value, 3);
  EXPECT_EQ(slot(1, 1)->value, 4);
  // The old E0 moved from C0 to E0 again.
  EXPECT_NE(slot(0, 4), nullptr);
  EXPECT_NE(slot(0, 4)->expr, nullptr);
  // Pulling copies out of the buffer and does not empty it, so the same cells can be pulled again.
  EXPECT_EQ(pull_count(), 2);
}

TEST_F(RowColTest, InsertingColumnsMovesCellsFormatsAndReferences) {
  put_number(0, 1, 1);
  put_formula(2, 3, add(ref(0, 1), ref(0, 0, FIXED_COL)));
  table.col_width[1] = 14;
  make_col_gaps(1, 2);
  EXPECT_EQ(slot(0, 3)->value, 1);
  // B0 moved right by two, so its reference reads D0. A0 lies left of the gap and stays, with its
  // fixed mark kept.
  EXPECT_EQ(formula_at(2, 5), "D0+$A0");
  EXPECT_EQ(table.col_width[3], 14);
  EXPECT_EQ(table.col_width[1], DEFAULT_COL_WIDTH);
  EXPECT_EQ(table.last_col, 5);
}

TEST_F(RowColTest, AColumnInsertedBetweenHiddenColumnsIsShown) {
  put_number(0, 5, 1);
  table.col_is_hidden[2] = table.col_is_hidden[3] = 1;
  make_col_gaps(3, 1);
  EXPECT_EQ(table.col_is_hidden[2], 1);
  // Unlike a row opened at a hidden row, a new column is shown even when the column it is opened
  // at is hidden. The old column 3 takes its flag along to 4.
  EXPECT_EQ(table.col_is_hidden[3], 0);
  EXPECT_EQ(table.col_is_hidden[4], 1);
}

TEST_F(RowColTest, DeletingColumnsMovesFormatsLeftAndDefaultsTheRightEnd) {
  put_number(0, 4, 1);
  table.col_width[3] = 20;
  table.col_precision[3] = 4;
  table.col_is_hidden[4] = 1;
  table.col_width[table.alloc_cols - 1] = 7;
  remove_cols(1, 2);
  EXPECT_EQ(table.col_width[1], 20);
  EXPECT_EQ(table.col_precision[1], 4);
  EXPECT_EQ(table.col_is_hidden[2], 1);
  // The width of the last column moved left by two with its column. The two places freed at the
  // right end get default formats rather than a copy of the old ones.
  EXPECT_EQ(table.col_width[table.alloc_cols - 3], 7);
  EXPECT_EQ(table.col_width[table.alloc_cols - 1], DEFAULT_COL_WIDTH);
  EXPECT_EQ(slot(0, 2)->value, 1);
}

TEST_F(RowColTest, DeletingMoreColumnsThanAreLeftIsRefused) {
  // Rows asked for beyond the used ones are trimmed, but too many columns are refused outright.
  // The number left counts from the given column to the last used one: 3 - 2 + 1 = 2 in the second
  // case, and 0, not -1, when the column is past them.
  struct {
    const char *name;
    int last_used, col, n;
    const char *message;
  } cases[] = {
      {"three at the last used column", 2, 2, 3, "Can't delete 3 columns, 1 columns left"},
      {"three with two left", 3, 2, 3, "Can't delete 3 columns, 2 columns left"},
      {"one beyond the used columns", 2, 4, 1, "Can't delete 1 column, 0 columns left"},
  };
  for (auto &c : cases) {
    reset_sheet();
    put_number(0, c.last_used, 1);
    remove_cols(c.col, c.n);
    EXPECT_EQ(fake_ui.messages, std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(slot(0, c.last_used)->value, 1) << c.name;
  }
}

TEST_F(RowColTest, LockedCellInColumnsToDeleteChangesNothing) {
  put_number(0, 1, 1)->flags |= CELL_LOCKED;
  put_number(0, 3, 2);
  remove_cols(0, 2);
  EXPECT_EQ(fake_ui_last_message(), "Locked cells encountered. Nothing changed");
  EXPECT_EQ(slot(0, 3)->value, 2);
  EXPECT_EQ(pull_buffer_newest(), nullptr);
}

TEST_F(RowColTest, DeletingEveryUsedColumnEmptiesTheExtentToColumnA) {
  put_number(0, 0, 1);
  put_number(2, 1, 2);
  remove_cols(0, 2);
  EXPECT_EQ(table.last_col, 0);
  EXPECT_EQ(slot(0, 0), nullptr);
  EXPECT_EQ(slot(2, 0), nullptr);
  EXPECT_EQ(pull_count(), 2);
}

// Once every used row or column is deleted none is left: deleting again is refused
// before the pull buffer is emptied, so the deleted cells can still be pulled; a
// pull makes the rows or columns used again.
TEST_F(RowColTest, DeletingAgainAfterEverythingWasDeletedKeepsThePullBuffer) {
  // The lambdas capture nothing, so they convert to plain function pointers and share a type with
  // pull_cols and pull_rows. The row cases work at the cursor, which has to be at row 0 after the
  // reset.
  struct {
    const char *name;
    void (*delete_all)();
    void (*delete_again)();
    void (*pull)();
    const char *message;
  } cases[] = {
      {"columns", [] { remove_cols(0, 2); }, [] { remove_cols(0, 1); }, pull_cols,
       "Can't delete 1 column, 0 columns left"},
      {"two columns", [] { remove_cols(0, 2); }, [] { remove_cols(0, 2); }, pull_cols,
       "Can't delete 2 columns, 0 columns left"},
      {"rows", [] { delete_rows(3); }, [] { delete_rows(1); }, pull_rows,
       "Can't delete 1 row, 0 rows left"},
      {"rows, more than there were", [] { delete_rows(3); }, [] { delete_rows(5); }, pull_rows,
       "Can't delete 5 rows, 0 rows left"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    reset_sheet();
    put_number(0, 0, 1);
    put_number(2, 1, 2);
    c.delete_all();
    ASSERT_EQ(pull_count(), 2);
    fake_ui_reset();
    c.delete_again();
    EXPECT_EQ(fake_ui.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(pull_count(), 2);
    // The count alone would not prove that the right cells survived the refusal, so they are
    // pulled back to their old places and read.
    c.pull();
    ASSERT_NE(slot(0, 0), nullptr);
    ASSERT_NE(slot(2, 1), nullptr);
    EXPECT_EQ(slot(0, 0)->value, 1);
    EXPECT_EQ(slot(2, 1)->value, 2);
    fake_ui_reset();
    c.delete_all();  // used again: deleted again, into a fresh pull buffer
    EXPECT_EQ(fake_ui.messages, std::vector<std::string>{});
    EXPECT_EQ(slot(2, 1), nullptr);
    EXPECT_EQ(check_table_invariants(), "");
  }
}

TEST_F(RowColTest, DeletingOnlyRowsBelowTheUsedOnesKeepsThePullBuffer) {
  put_number(0, 0, 1);
  put_number(5, 0, 5);
  cursor_row = 5;
  delete_rows(1);
  Cell *held = pull_buffer_newest();
  fake_ui_reset();
  // The first delete left rows 0 to 4 in use, so row 9 has no used row at or below it. The command
  // must refuse before it empties the buffer.
  cursor_row = 9;
  delete_rows(2);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"Can't delete 2 rows, 0 rows left"});
  EXPECT_EQ(pull_buffer_newest(), held);
  EXPECT_EQ(pull_count(), 1);
}

TEST_F(RowColTest, InsertingAColumnPastZZIsRefusedWithNothingChanged) {
  put_number(0, 0, 1);
  put_number(0, MAX_TABLE_COLS - 1, 2);
  fake_ui_reset();
  make_col_gaps(0, 1);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"The table can't be any wider"});
  EXPECT_EQ(slot(0, 0)->value, 1);
  EXPECT_EQ(table.last_col, MAX_TABLE_COLS - 1);
}

// --- append ---

TEST_F(RowColTest, AppendRowPutsTheCursorOnTheFirstPlainNumber) {
  // A label or a formula does not count as a plain number. In the first case the cursor passes the
  // label in A and stops in B; with formulas only it falls back to column A.
  struct {
    const char *name;
    bool label_in_a, number_in_b;
    int cursor_col;
  } cases[] = {
      {"label in A, number in B", true, true, 1},
      {"formulas only", false, false, 0},
  };
  for (auto &c : cases) {
    reset_sheet();
    if (c.label_in_a)
      put_label(3, 0, "name");
    else
      put_formula(3, 0, ref(2, 0));
    if (c.number_in_b)
      put_number(3, 1, 5);
    else
      put_formula(3, 1, ref(2, 1));
    // Sits right below the appended row, to show that a row is opened for the copy: this number
    // must end up in row 5, not be overwritten.
    put_number(4, 0, 9);
    cursor_row = 3;
    cursor_col = 2;
    append_row();
    EXPECT_EQ(cursor_row, 4) << c.name;
    EXPECT_EQ(cursor_col, c.cursor_col) << c.name;
    EXPECT_EQ(slot(5, 0)->value, 9) << c.name;
    EXPECT_EQ(check_table_invariants(), "") << c.name;
  }
}

TEST_F(RowColTest, AppendRowMovesRelativeReferencesDownOne) {
  put_formula(3, 1, add(ref(3, 0), ref(0, 0, FIXED_ROW)));
  put_label(3, 0, "x");
  cursor_row = 3;
  append_row();
  // The copy's relative A3 moves down with it to A4, while the fixed row in A$0 holds. The
  // original formula in row 3 stays as it was.
  EXPECT_EQ(formula_at(4, 1), "A4+A$0");
  EXPECT_EQ(formula_at(3, 1), "A3+A$0");
  EXPECT_EQ(label_at(4, 0), "x");
}

TEST_F(RowColTest, AppendColCopiesTheColumnToItsRight) {
  put_formula(0, 2, ref(0, 1));
  put_number(2, 2, 4);
  put_number(0, 3, 8);
  cursor_col = 2;
  cursor_row = 5;
  append_col();
  EXPECT_EQ(cursor_col, 3);
  // Row 0 of the new column holds a formula, so the first plain number is in row 2.
  EXPECT_EQ(cursor_row, 2);
  EXPECT_EQ(formula_at(0, 3), "C0");
  EXPECT_EQ(slot(2, 3)->value, 4);
  EXPECT_EQ(slot(0, 4)->value, 8);
}

// --- pull ---

TEST_F(RowColTest, PullWithAnEmptyBufferSaysSo) {
  pull_rows();
  pull_cols();
  // The parentheses around the vector are needed: the macro would otherwise split its arguments at
  // the comma inside the braces.
  EXPECT_EQ(fake_ui.messages, (std::vector<std::string>{"No data to pull", "No data to pull"}));
}

TEST_F(RowColTest, PullingRowsTwiceInsertsTwoCopies) {
  put_number(2, 0, 1);
  put_number(3, 1, 2);
  put_formula(3, 2, ref(2, 0));
  put_number(10, 0, 77);
  cursor_row = 2;
  delete_rows(2);
  cursor_row = 0;
  pull_rows();
  pull_rows();
  for (int copy = 0; copy < 2; copy++) {
    EXPECT_EQ(slot(copy * 2, 0)->value, 1) << copy;
    EXPECT_EQ(slot(copy * 2 + 1, 1)->value, 2) << copy;
    // A reference between pulled cells points into its own copy. The second pull opens rows above
    // the first copy and pushes it down to rows 2 and 3, so its formula reads A2 while the newer
    // copy reads A0.
    EXPECT_EQ(formula_at(copy * 2 + 1, 2), "A" + std::to_string(copy * 2)) << copy;
  }
  // Row 10 went up to 8 with the delete and down two with each pull, to 12.
  EXPECT_EQ(slot(12, 0)->value, 77);
  EXPECT_EQ(pull_count(), 3);
}

TEST_F(RowColTest, PulledCellsKeepTheirFlagsButTheDeletedMark) {
  Cell *c = put_number(1, 0, 1);
  set_label(c, "mid", 0);  // beside a number in column A: goes right, left-aligned
  put_label(1, 2, "r");
  set_label(slot(1, 2), "r", 1);
  cursor_row = 1;
  delete_rows(1);
  cursor_row = 4;
  pull_rows();
  // The mask takes in CELL_DELETED, so equality with CELL_VALID also proves that the deleted mark
  // is clear. The two checks on alignment below work the same way; right-aligned means neither
  // CELL_LEFT nor CELL_CENTRE.
  EXPECT_EQ(slot(4, 0)->flags & (CELL_VALID | CELL_DELETED), CELL_VALID);
  EXPECT_EQ(slot(4, 0)->value, 1);
  EXPECT_EQ(label_at(4, 1), "mid");
  EXPECT_EQ(slot(4, 1)->flags & (CELL_LEFT | CELL_DELETED), CELL_LEFT);
  EXPECT_EQ(slot(4, 2)->flags & (CELL_LEFT | CELL_CENTRE | CELL_DELETED), 0);
}

TEST_F(RowColTest, PullingColumnsWhenTheTableCannotWidenLeavesTheSheet) {
  put_number(0, 0, 1);
  remove_cols(0, 1);
  // Filled after the delete, as removing column A would have moved this cell left and made room
  // for the pull.
  put_number(0, MAX_TABLE_COLS - 1, 2);
  fake_ui_reset();
  cursor_col = 0;
  pull_cols();
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"The table can't be any wider"});
  EXPECT_EQ(slot(0, 0), nullptr);
  EXPECT_EQ(slot(0, MAX_TABLE_COLS - 1)->value, 2);
}

// --- erase to pull and valueize ---

TEST_F(RowColTest, EraseToPullLeavesLockedCellsInPlace) {
  put_number(1, 1, 1);
  Cell *locked = put_number(1, 2, 2);
  locked->flags |= CELL_LOCKED;
  // The corners come in reverse order and one row is negative, so the range must be sorted and cut
  // to the sheet. Unlike a row or column delete, a locked cell does not stop the others from being
  // erased.
  erase_to_pull(2, 3, -4, 0);
  EXPECT_EQ(slot(1, 1), nullptr);
  EXPECT_EQ(slot(1, 2), locked);
  EXPECT_EQ(pull_count(), 1);
}

TEST_F(RowColTest, ValueizeDropsFormulasKeepsValuesAndSkipsLockedCells) {
  Cell *f = put_formula(0, 0, ref(0, 1), 5);
  Cell *s = put_formula(1, 0, ref(0, 1));
  s->flags |= CELL_STREXPR;
  set_label(s, "text", 1);
  Cell *locked = put_formula(1, 1, ref(0, 1), 6);
  locked->flags |= CELL_LOCKED;
  // The corners are given last first here too, and still cover A0 to B1.
  valueize_range(1, 1, 0, 0);
  EXPECT_EQ(f->expr, nullptr);
  EXPECT_EQ(f->value, 5);
  EXPECT_EQ(s->expr, nullptr);
  // The string mark goes together with the expression: what stays is a plain label, no longer a
  // computed one.
  EXPECT_EQ(s->flags & CELL_STREXPR, 0);
  EXPECT_EQ(label_at(1, 0), "text");
  EXPECT_NE(locked->expr, nullptr);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{" Cell B1 is locked"});
}

// --- hide and show ---

TEST_F(RowColTest, HideAndShowSpansAtTheCursor) {
  cursor_row = 3;
  cursor_col = 2;
  hide_rows(3);
  hide_cols(2);
  for (int r = 0; r < 8; r++)
    EXPECT_EQ(table.row_is_hidden[r], r >= 3 && r <= 5) << r;
  for (int c = 0; c < 6; c++)
    EXPECT_EQ(table.col_is_hidden[c], c == 2 || c == 3) << c;
  EXPECT_GT(modified, 0);
  // An end far beyond the table is accepted without a message. Row 3 lies before the span and
  // stays hidden.
  show_rows(4, 1000);
  show_cols(2, 2);
  EXPECT_EQ(table.row_is_hidden[3], 1);
  EXPECT_EQ(table.row_is_hidden[4], 0);
  EXPECT_EQ(table.col_is_hidden[2], 0);
  EXPECT_EQ(table.col_is_hidden[3], 1);
  EXPECT_TRUE(fake_ui.messages.empty());
}

TEST_F(RowColTest, HideAndShowRefuseBadSpans) {
  // Spans that reach the last possible row or column are refused: 12 columns from 690 end at 690 +
  // 11 = 701, which is ZZ. The row cases give two messages, since the table first fails to grow
  // and the hide is then refused.
  struct {
    const char *name;
    void (*act)();
    std::vector<std::string> messages;
  } cases[] = {
      {"hide no rows", [] { hide_rows(0); }, {"Invalid range"}},
      {"hide no cols", [] { hide_cols(-1); }, {"Invalid range"}},
      {"hide negative row", [] { hide_row(-1); }, {"Invalid Range"}},
      {"hide negative col", [] { hide_col(-2); }, {"Invalid Range"}},
      {"show reversed rows", [] { show_rows(5, 4); }, {"Invalid range"}},
      {"show negative cols", [] { show_cols(-1, 4); }, {"Invalid range"}},
      {"hide cols through ZZ", [] { cursor_col = 690; hide_cols(12); }, {"You can't hide the last col"}},
      {"hide col ZZ", [] { hide_col(MAX_TABLE_COLS - 1); }, {"You can't hide the last col"}},
      {"hide a row at the row limit", [] { hide_row(MAX_TABLE_ROWS - 1); },
       {"The table can't be any longer", "You can't hide the last row"}},
      {"hide rows through the row limit", [] { cursor_row = MAX_TABLE_ROWS - 5; hide_rows(5); },
       {"The table can't be any longer", "You can't hide the last row"}},
  };
  for (auto &c : cases) {
    reset_sheet();
    c.act();
    EXPECT_EQ(fake_ui.messages, c.messages) << c.name;
    EXPECT_EQ(table.col_is_hidden[table.alloc_cols - 1], 0) << c.name;
    EXPECT_EQ(table.row_is_hidden[table.alloc_rows - 1], 0) << c.name;
  }
}

TEST_F(RowColTest, HidingThroughTheEndOfTheTableGrowsIt) {
  cursor_row = 95;
  hide_rows(5);
  EXPECT_TRUE(fake_ui.messages.empty());
  // Row 99 may be hidden only if it is not the last one, so the table grows first, and the new row
  // 100 is visible.
  EXPECT_EQ(table.alloc_rows, 200);
  EXPECT_EQ(table.row_is_hidden[99], 1);
  EXPECT_EQ(table.row_is_hidden[100], 0);
  hide_col(29);
  EXPECT_EQ(table.alloc_cols, 60);
  EXPECT_EQ(table.col_is_hidden[29], 1);
}

// A save writes the hidden rows and columns: hiding one marks the sheet modified,
// hiding it again does not.
TEST_F(RowColTest, HideStatementFormsMarkTheSheetModified) {
  hide_row(3);
  hide_col(4);
  EXPECT_EQ(modified, 2);
  EXPECT_EQ(table.row_is_hidden[3], 1);
  EXPECT_EQ(table.col_is_hidden[4], 1);
  hide_row(3);
  hide_col(4);
  EXPECT_EQ(modified, 2);
}

TEST_F(RowColTest, ShowLineNamesTheFirstRunOfHiddenOnes) {
  char text[32] = "untouched";
  // With nothing hidden the functions return 0 and leave the caller's buffer as it was, so the
  // text is valid only after a 1.
  EXPECT_EQ(show_rows_text(text, sizeof text), 0);
  EXPECT_EQ(show_cols_text(text, sizeof text), 0);
  EXPECT_STREQ(text, "untouched");
  table.row_is_hidden[4] = table.row_is_hidden[5] = table.row_is_hidden[6] = 1;
  table.row_is_hidden[9] = 1;
  EXPECT_EQ(show_rows_text(text, sizeof text), 1);
  // Row 9 is a run of its own and is left out: only the first run is named.
  EXPECT_STREQ(text, "show 4:6");
  table.col_is_hidden[2] = table.col_is_hidden[3] = table.col_is_hidden[4] = 1;
  EXPECT_EQ(show_cols_text(text, sizeof text), 1);
  EXPECT_STREQ(text, "show C:E");
  table.col_is_hidden[2] = table.col_is_hidden[3] = table.col_is_hidden[4] = 0;
  // Column 27 is 26 + 1, the second of the two-letter names, so this run checks names past Z.
  table.col_is_hidden[27] = table.col_is_hidden[28] = 1;
  EXPECT_EQ(show_cols_text(text, sizeof text), 1);
  EXPECT_STREQ(text, "show AB:AC");
}

// --- column formats ---

TEST_F(RowColTest, FormatLimitsWidthAndPrecision) {
  // The width is limited first and the precision is then held against the width applied. In the
  // last case 80 is below the 90 asked for but above 74, so it becomes 74 too, and both notices
  // share one message.
  struct {
    const char *name;
    int col1, col2, width, precision, kind;
    int want_width, want_precision;
    std::vector<std::string> messages;
  } cases[] = {
      {"too wide", 0, 0, 200, 2, 0, 74, 2, {"Format too large - Maximum = 74: width 74 applied"}},
      {"precision above width", 1, 1, 8, 9, 0, 8, 8, {"Precision too large: precision 8 applied"}},
      {"a span with a kind", 2, 4, 12, 3, 1, 12, 3, {}},
      {"too wide and precise", 0, 0, 90, 80, 0, 74, 74,
       {"Format too large - Maximum = 74, Precision too large: width 74 and precision 74 "
        "applied"}},
  };
  for (auto &c : cases) {
    reset_sheet();
    format_cols(c.col1, c.col2, c.width, c.precision, c.kind);
    for (int col = c.col1; col <= c.col2; col++) {
      EXPECT_EQ(table.col_width[col], c.want_width) << c.name;
      EXPECT_EQ(table.col_precision[col], c.want_precision) << c.name;
      EXPECT_EQ(table.col_format[col], c.kind) << c.name;
    }
    EXPECT_EQ(table.col_width[c.col2 + 1], DEFAULT_COL_WIDTH) << c.name;
    EXPECT_EQ(fake_ui.messages, c.messages) << c.name;
    EXPECT_GT(modified, 0) << c.name;
  }
}

TEST_F(RowColTest, FormatBeyondTheTableGrowsItOrStopsAtZZ) {
  format_cols(40, 40, 5, 1, 0);
  EXPECT_EQ(table.alloc_cols, 70);
  EXPECT_EQ(table.col_width[40], 5);
  format_cols(800, 800, 6, 1, 0);
  // Column 800 does not exist, so the format lands on the last column, with a message.
  EXPECT_EQ(table.col_width[table.alloc_cols - 1], 6);
  EXPECT_EQ(fake_ui_last_message(), "The table can't be any wider");
}

// --- counts beyond any table ---

TEST_F(RowColTest, HugeCountsAreRefusedOrStopAtTheEnd) {
  // Adding INT_MAX to a position of 1 would overflow an int, which is undefined in C++, so the
  // commands must limit the count before they add. Only the delete is silent, as it trims to the
  // used rows.
  struct {
    const char *name;
    void (*act)();
    std::vector<std::string> messages;
  } cases[] = {
      {"insert rows", [] { insert_rows(INT_MAX); }, {"The table can't be any longer"}},
      {"insert columns", [] { make_col_gaps(1, INT_MAX); }, {"The table can't be any wider"}},
      {"hide rows", [] { hide_rows(INT_MAX); },
       {"The table can't be any longer", "You can't hide the last row"}},
      {"hide columns", [] { hide_cols(INT_MAX); }, {"You can't hide the last col"}},
      {"delete rows", [] { delete_rows(INT_MAX); }, {}},
  };
  for (auto &c : cases) {
    reset_sheet();
    put_number(0, 0, 1);
    put_number(3, 2, 2);
    // Every span starts at row or column 1, so A0 lies before it and must survive each case.
    cursor_row = 1;
    cursor_col = 1;
    c.act();
    EXPECT_EQ(fake_ui.messages, c.messages) << c.name;
    EXPECT_EQ(slot(0, 0)->value, 1) << c.name;
    EXPECT_EQ(check_table_invariants(), "") << c.name;
  }
  EXPECT_EQ(slot(3, 2), nullptr);  // the last case deleted rows 1 to the end
}

// --- many rows at once are the same as one at a time ---

// A sheet of numbers naming their first row and column, some rows hidden.
void numbered_sheet() {
  reset_sheet();
  for (int r = 0; r < 12; r++)
    for (int c = 0; c < 3; c++)
      if ((r + c) % 3 != 0)
        put_number(r, c, r * 100 + c);
  // Rows 13 and 20 lie below the last used row, 11, so the comparison also covers flags where
  // there are no cells.
  for (int r : {1, 2, 6, 13, 20})
    table.row_is_hidden[r] = 1;
}

// Values by slot, then the hidden flags and the extent.
std::vector<double> sheet_shape() {
  std::vector<double> shape;
  for (int r = 0; r < 40; r++) {
    for (int c = 0; c < 3; c++)
      shape.push_back(slot(r, c) ? slot(r, c)->value : -1);
    // An empty slot counts as -1, which no cell of numbered_sheet holds, so a gap cannot pass for
    // a value.
    shape.push_back(table.row_is_hidden[r]);
  }
  shape.push_back(table.last_row);
  return shape;
}

TEST_F(RowColTest, ManyRowsAtOnceEqualOneAtATime) {
  // The spans cover the top, a start on hidden rows 1 and 2, the middle with hidden row 6 inside,
  // one running past the last used row 11, and two wholly below it.
  struct {
    int row, n;
  } cases[] = {{0, 3}, {1, 2}, {5, 4}, {11, 3}, {12, 2}, {15, 5}};
  for (auto &c : cases) {
    numbered_sheet();
    // Opening the gap again at the same row pushes the earlier ones down, so n gaps form one block
    // of n rows.
    for (int i = 0; i < c.n; i++)
      make_row_gap(c.row);
    std::vector<double> one_by_one = sheet_shape();
    numbered_sheet();
    cursor_row = c.row;
    insert_rows(c.n);
    EXPECT_EQ(sheet_shape(), one_by_one) << "insert " << c.n << " at " << c.row;

    numbered_sheet();
    // Goes from the bottom up, since removing a row moves only those below it and the rows still
    // to be removed keep their numbers.
    for (int i = c.n - 1; i >= 0; i--)
      remove_row(c.row + i);
    one_by_one = sheet_shape();
    numbered_sheet();
    cursor_row = c.row;
    delete_rows(c.n);
    EXPECT_EQ(sheet_shape(), one_by_one) << "delete " << c.n << " at " << c.row;
  }
}

}  // namespace
