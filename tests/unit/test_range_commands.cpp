// Range commands: erase, copy in its four source shapes (also onto itself), fill in
// both orders, lock and unlock, and per-cell format strings; locked cells stay.
#include <gtest/gtest.h>
#include <array>
#include "fake_ui.h"
#include "formula/formula.h"
#include "session/session.h"
#include "sheet_builders.h"
#include "sheet_fixture.h"

namespace {

// Calls the range functions directly on a global sheet and compares the cells, pull buffer and
// messages they leave. The fixture resets the sheet before a test and checks the table's
// invariants after it. Tests that loop over cases reset again on each pass, so the copy loops
// check the invariants inside the loop, before the next reset discards the state. Corners come
// from at, which creates a missing cell, so a named corner exists even where nothing was put.
// Results are read through slot, which gives null for an absent cell.
struct RangeTest : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

Cell *at(int row, int col) { return lookup_cell(row, col); }

// An absent cell gives -1 and an erased but present one 0, so comparisons also catch a missing
// cell. A test that stored -1 could not tell the two apart.
double value_at(int row, int col) {
  Cell *c = slot(row, col);
  return c ? c->value : -1;
}

// --- rectangles ---

// Every command and writer takes its rectangle from one corner sort; table_rect
// may grow the table to the far corner, table_clip only cuts to it.
TEST_F(RangeTest, CornersInAnyOrderGiveOneRectangle) {
  // The last two cases tell the functions apart. Sorting keeps the corner -2,-1, while both table
  // functions raise it to 0,0. For rows 98 to 150 and columns 28 to 40, clipping stops at 99,29,
  // the last cell of the freshly reset table.
  struct { const char *name; int r1, c1, r2, c2; CellRect sorted, grown, clipped; } cases[] = {
      {"in order", 1, 2, 3, 4, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"reversed", 3, 4, 1, 2, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"crossed", 1, 4, 3, 2, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"one cell", 5, 5, 5, 5, {5, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 5, 5}},
      {"negative", -2, -1, 2, 1, {-2, -1, 2, 1}, {0, 0, 2, 1}, {0, 0, 2, 1}},
      {"past the edge", 150, 40, 98, 28, {98, 28, 150, 40}, {98, 28, 150, 40}, {98, 28, 99, 29}},
  };
  auto same = [](CellRect a, CellRect b) {
    return a.r1 == b.r1 && a.c1 == b.c1 && a.r2 == b.r2 && a.c2 == b.c2;
  };
  for (auto &c : cases) {
    reset_sheet();
    EXPECT_TRUE(same(rect_sorted(c.r1, c.c1, c.r2, c.c2), c.sorted)) << c.name;
    // Clipping is checked before table_rect, because once the table has grown, 150,40 would no
    // longer be cut.
    EXPECT_TRUE(same(table_clip(c.r1, c.c1, c.r2, c.c2), c.clipped)) << c.name;
    EXPECT_EQ(table.alloc_rows, 100) << c.name << ": clipping never grows";
    EXPECT_TRUE(same(table_rect(c.r1, c.c1, c.r2, c.c2), c.grown)) << c.name;
  }
  // These sizes come from the last case alone, since each pass resets the sheet.
  EXPECT_GT(table.alloc_rows, 150);
  EXPECT_GT(table.alloc_cols, 40);
}

// --- copy ---

TEST_F(RangeTest, CopyOneCellMovesRelativeReferencesPerDestination) {
  // The reference shifts by the distance from the source to each destination cell. A0 holds A1*2,
  // so B2, one column right and two rows down, gets B3*2. FIXED_ROW keeps the 1 but still lets A
  // become B.
  struct {
    const char *name;
    int flags;
    std::string source;
    std::vector<std::string> want;
  } cases[] = {
      {"relative", 0, "A1*2", {"B1*2", "B2*2", "B3*2"}},
      {"fixed", FIXED_ROW | FIXED_COL, "$A$1*2", {"$A$1*2", "$A$1*2", "$A$1*2"}},
      {"fixed row only", FIXED_ROW, "A$1*2", {"B$1*2", "B$1*2", "B$1*2"}},
  };
  for (auto &c : cases) {
    reset_sheet();
    put_formula(0, 0, mul(ref(1, 0, c.flags), num(2)));
    copy_range(at(0, 1), at(2, 1), at(0, 0), at(0, 0));
    for (int r = 0; r < 3; r++)
      EXPECT_EQ(formula_at(r, 1), c.want[r]) << c.name << " row " << r;
    EXPECT_EQ(formula_at(0, 0), c.source) << c.name;
    EXPECT_EQ(check_table_invariants(), "") << c.name;
  }
}

TEST_F(RangeTest, CopyOneRowIntoEachDestinationRow) {
  put_number(0, 0, 1);
  put_number(0, 1, 2);
  put_formula(0, 2, add(ref(0, 0), ref(0, 1)));
  // The width comes from the source: naming A5:A7 fills A5:C7, and A0+B0 becomes A6+B6 in row 6.
  copy_range(at(5, 0), at(7, 0), at(0, 0), at(0, 2));
  for (int r = 5; r <= 7; r++) {
    EXPECT_EQ(value_at(r, 0), 1) << r;
    EXPECT_EQ(value_at(r, 1), 2) << r;
    EXPECT_EQ(formula_at(r, 2), "A" + std::to_string(r) + "+B" + std::to_string(r)) << r;
  }
}

TEST_F(RangeTest, CopyOneColumnIntoEachDestinationColumn) {
  put_number(0, 0, 1);
  put_formula(1, 0, ref(0, 0));
  // Here the height comes from the source, so naming C0:E0 also fills row 1, where the copied A0
  // becomes C0, D0 and E0.
  copy_range(at(0, 2), at(0, 4), at(0, 0), at(1, 0));
  for (int c = 2; c <= 4; c++) {
    EXPECT_EQ(value_at(0, c), 1) << c;
    EXPECT_EQ(formula_at(1, c), std::string(column_name(c)) + "0") << c;
  }
  EXPECT_EQ(slot(0, 5), nullptr);
}

TEST_F(RangeTest, CopyBlockErasesTheWholeDestinationAndFillsItsCorner) {
  for (int r = 10; r < 15; r++)
    for (int c = 0; c < 5; c++)
      put_number(r, c, 100);
  put_number(0, 0, 1);
  put_number(0, 1, 2);
  put_number(1, 0, 3);
  copy_range(at(10, 0), at(14, 4), at(0, 0), at(1, 1));
  EXPECT_EQ(value_at(10, 0), 1);
  EXPECT_EQ(value_at(10, 1), 2);
  EXPECT_EQ(value_at(11, 0), 3);
  // The corner B1 named by the command exists, empty, and is copied as such.
  EXPECT_EQ(slot(11, 1)->flags & CELL_VALID, 0);
  EXPECT_EQ(slot(11, 1)->label, nullptr);
  // Outside the copied 2 by 2 corner the old cells are gone from the table, not left empty. All 25
  // former destination cells are in the pull buffer.
  for (int r = 10; r < 15; r++)
    for (int c = 0; c < 5; c++)
      if (r > 11 || c > 1) {
        EXPECT_EQ(slot(r, c), nullptr) << r << "," << c;
      }
  EXPECT_EQ(pull_count(), 25);
}

TEST_F(RangeTest, CopyAddsOverwrittenCellsToThePullBuffer) {
  // The deleted row first leaves one cell in the pull buffer. The overwritten B0 joins it, making
  // 2; a copy that started a fresh buffer would leave 1.
  put_number(9, 0, 9);
  cursor_row = 9;
  delete_rows(1);
  put_number(0, 0, 1);
  put_number(0, 1, 5);
  copy_range(at(0, 1), at(0, 1), at(0, 0), at(0, 0));
  EXPECT_EQ(pull_count(), 2);
  EXPECT_EQ(value_at(0, 1), 1);
}

TEST_F(RangeTest, CopyTakesTheFlagsOfItsSourceAndSparesLockedDestinations) {
  put_number(0, 0, 1)->flags |= CELL_LOCKED;
  put_number(0, 1, 7);
  Cell *locked = put_number(2, 1, 8);
  locked->flags |= CELL_LOCKED;
  // The lock on the source does not stop the copy and travels with it to B0. B2 was locked
  // beforehand, so it keeps both its cell and its 8.
  copy_range(at(0, 1), at(2, 1), at(0, 0), at(0, 0));
  EXPECT_EQ(value_at(0, 1), 1);
  EXPECT_TRUE(slot(0, 1)->flags & CELL_LOCKED);
  EXPECT_EQ(slot(2, 1), locked);
  EXPECT_EQ(locked->value, 8);
}

TEST_F(RangeTest, EmptySourceCellsEmptyTheDestination) {
  put_number(0, 0, 1);
  put_number(3, 1, 5);
  Cell *kept = put_number(4, 1, 6);
  kept->flags |= CELL_LOCKED;
  copy_block(3, 1, 0, 0, 1, 0);  // A0:A1 onto B3:B4; A1 is empty
  EXPECT_EQ(value_at(3, 1), 1);
  EXPECT_EQ(value_at(4, 1), 6);
}

// Copies whose source lies where they write read the source as it was.
TEST_F(RangeTest, OverlappingCopiesReadTheSourceAsItWas) {
  // Column A starts as 1 to 5. Copying A0:A2 one row down from live cells, top first, would carry
  // the 1 along and give 1 1 1 1 5 instead of 1 1 2 3 5. Copying upward fails in the same way when
  // done bottom first, so no single order suits both cases.
  struct {
    const char *name;
    int d1r, d1c, d2r, d2c, s1r, s1c, s2r, s2c;
    std::vector<double> column_a;  // rows 0..4 of column A afterwards
  } cases[] = {
      {"one cell over a range holding it", 0, 0, 3, 0, 0, 0, 0, 0, {1, 1, 1, 1, 5}},
      {"a column one row down", 1, 0, 1, 0, 0, 0, 2, 0, {1, 1, 2, 3, 5}},
      {"a column one row up", 0, 0, 0, 0, 1, 0, 3, 0, {2, 3, 4, 4, 5}},
      {"a block onto itself", 0, 0, 4, 0, 0, 0, 4, 0, {1, 2, 3, 4, 5}},
  };
  for (auto &c : cases) {
    reset_sheet();
    for (int r = 0; r < 5; r++)
      put_number(r, 0, r + 1);
    copy_range(at(c.d1r, c.d1c), at(c.d2r, c.d2c), at(c.s1r, c.s1c), at(c.s2r, c.s2c));
    for (int r = 0; r < 5; r++)
      EXPECT_EQ(value_at(r, 0), c.column_a[r]) << c.name << " row " << r;
    EXPECT_EQ(check_table_invariants(), "") << c.name;
  }
}

TEST_F(RangeTest, OverlappingCopyMovesFormulasFromTheirOwnPlace) {
  put_number(0, 1, 10);
  put_formula(0, 0, ref(0, 1));
  put_formula(1, 0, ref(1, 1));
  // A1 is source and destination at once. Each formula moves one row from the cell it came from:
  // B0 in A0 becomes B1 in A1, and B1 in A1 becomes B2 in A2.
  copy_range(at(1, 0), at(2, 0), at(0, 0), at(1, 0));
  EXPECT_EQ(formula_at(0, 0), "B0");
  EXPECT_EQ(formula_at(1, 0), "B1");
  EXPECT_EQ(formula_at(2, 0), "B2");
}

// What falls past ZZ or the last row is dropped with the table's message; the
// cells at the edge get their own source cells, not later ones written over them.
TEST_F(RangeTest, CopyReachingPastTheTableEdgeDropsWhatDoesNotFit) {
  const int zy = MAX_TABLE_COLS - 2, zz = MAX_TABLE_COLS - 1, last = MAX_TABLE_ROWS - 1;
  // For A0:C0 onto ZY0 only 1 and 2 fit, and ZZ0 must hold 2; squeezing the third cell into the
  // last column would leave 3 there. For A0:A2 onto the last two rows, 1 and 4 fit and 7 is
  // dropped.
  struct {
    const char *name;
    int d1r, d1c, d2r, d2c, s1r, s1c, s2r, s2c;
    std::vector<std::array<int, 3>> want;  // row, column, value
    const char *message;
  } cases[] = {
      {"a row onto ZY0:ZZ0", 0, zy, 0, zz, 0, 0, 0, 2, {{0, zy, 1}, {0, zz, 2}},
       "The table can't be any wider"},
      {"a row once per destination row", 0, zy, 1, zz, 0, 0, 0, 2,
       {{0, zy, 1}, {0, zz, 2}, {1, zy, 1}, {1, zz, 2}}, "The table can't be any wider"},
      {"a block onto ZZ", 0, zz, 0, zz, 0, 0, 1, 2, {{0, zz, 1}, {1, zz, 4}},
       "The table can't be any wider"},
      {"a column onto the last rows", last - 1, 0, last, 0, 0, 0, 2, 0,
       {{last - 1, 0, 1}, {last, 0, 4}}, "The table can't be any longer"},
      {"a block onto the last row", last, 1, last, 1, 0, 0, 1, 2,
       {{last, 1, 1}, {last, 2, 2}, {last, 3, 3}}, "The table can't be any longer"},
      {"a block that fits says nothing", 0, zy, 0, zy, 0, 1, 1, 2,
       {{0, zy, 2}, {0, zz, 3}, {1, zy, 5}, {1, zz, 6}}, ""},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    reset_sheet();
    for (int r = 0; r < 3; r++)
      for (int col = 0; col < 3; col++)
        put_number(r, col, 3 * r + col + 1);  // 1 2 3 / 4 5 6 / 7 8 9
    // The destination corners are looked up before the fake UI is reset, so the message compared
    // below belongs to the copy.
    Cell *d1 = at(c.d1r, c.d1c), *d2 = at(c.d2r, c.d2c);
    fake_ui_reset();
    copy_range(d1, d2, at(c.s1r, c.s1c), at(c.s2r, c.s2c));
    for (auto [row, col, value] : c.want)
      EXPECT_EQ(value_at(row, col), value) << column_name(col) << row;
    EXPECT_EQ(fake_ui_last_message(), c.message);
    EXPECT_EQ(check_table_invariants(), "");
  }
}

// --- erase ---

TEST_F(RangeTest, EraseMovesCellsToAFreshPullBufferAndRebindsFormulas) {
  // This deleted row puts a cell in the pull buffer beforehand. The count of 3 after the erase
  // shows that the old content was replaced, not added to.
  put_number(2, 2, 9);
  cursor_row = 2;
  delete_rows(1);
  put_number(1, 1, 4);
  put_number(1, 2, 5);
  Cell *locked = put_number(2, 1, 6);
  locked->flags |= CELL_LOCKED;
  Cell *f = put_formula(5, 5, add(ref(1, 1), ref(1, 2)), 9);
  erase_range(at(2, 2), at(1, 1));
  EXPECT_EQ(pull_count(), 3);  // B1, C1 and the empty corner C2 the command named
  EXPECT_EQ(slot(2, 1), locked);
  EXPECT_EQ(formula_at(5, 5), "B1+C1");
  // The cell the formula used has moved to the pull buffer, so its operand must now be the empty
  // cell standing in the table at B1. Otherwise it would miss a value entered there later.
  Cell *b1 = slot(1, 1);
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(expr_left(f->expr)->e.v.cell, b1);
  EXPECT_EQ(b1->flags & CELL_VALID, 0);
  EXPECT_EQ(b1->value, 0);
}

TEST_F(RangeTest, EraseThenPullRowsInsertsTheErasedCells) {
  put_number(1, 1, 4);
  put_number(2, 2, 5);
  put_number(8, 0, 7);
  erase_range(at(1, 1), at(2, 2));
  // The pulled block keeps its columns and row spacing: B1 goes to B5 and C2 to C6. Two rows are
  // inserted, so A8 moves down to A10.
  cursor_row = 5;
  pull_rows();
  EXPECT_EQ(value_at(5, 1), 4);
  EXPECT_EQ(value_at(6, 2), 5);
  EXPECT_EQ(value_at(10, 0), 7);
}

// --- fill ---

TEST_F(RangeTest, FillFollowsTheCalculationOrder) {
  // Filling begins at A0 although the corners are given reversed. Order 2 goes along the row
  // first, so B0 gets 2; order 1 goes down the column first, so A1 gets 2.
  struct {
    const char *name;
    int order;
    double a0, b0, a1, b1;
  } cases[] = {
      {"by rows", 2, 1, 2, 3, 4},
      {"by columns", 1, 1, 3, 2, 4},
  };
  for (auto &c : cases) {
    reset_sheet();
    calc_order = c.order;
    fill_range(at(1, 1), at(0, 0), 1, 1);
    EXPECT_EQ(value_at(0, 0), c.a0) << c.name;
    EXPECT_EQ(value_at(0, 1), c.b0) << c.name;
    EXPECT_EQ(value_at(1, 0), c.a1) << c.name;
    EXPECT_EQ(value_at(1, 1), c.b1) << c.name;
    EXPECT_EQ(slot(1, 1)->flags & (CELL_VALID | CELL_CHANGED), CELL_VALID | CELL_CHANGED);
    EXPECT_GT(changed_count, 0) << c.name;
  }
}

TEST_F(RangeTest, FillSkipsLockedCellsWithoutAdvancing) {
  Cell *locked = put_number(0, 1, 50);
  locked->flags |= CELL_LOCKED;
  put_formula(0, 2, ref(0, 0));
  // The value advances only when a cell is written: A0 gets 10, locked B0 is passed over, C0 gets
  // 10.5 and D0 gets 11. C0 also loses its formula.
  fill_range(at(0, 0), at(0, 3), 10, 0.5);
  EXPECT_EQ(value_at(0, 0), 10);
  EXPECT_EQ(locked->value, 50);
  EXPECT_EQ(value_at(0, 2), 10.5);
  EXPECT_EQ(slot(0, 2)->expr, nullptr);
  EXPECT_EQ(value_at(0, 3), 11);
}

TEST_F(RangeTest, FillWithAnUnknownOrderFillsNothing) {
  calc_order = 3;
  fill_range(at(0, 0), at(0, 3), 1, 1);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{" Internal error calc_order"});
  // D0 exists because the command named it as a corner, so its flags can be read.
  EXPECT_EQ(slot(0, 3)->flags & CELL_VALID, 0);
}

TEST_F(RangeTest, FillAccumulatesByRepeatedAddition) {
  fill_range(at(0, 0), at(0, 9), 0, 0.1);
  double want = 0;
  // The expected value is built by the same additions because the doubles are compared exactly. At
  // c = 8 the sum is 0.7999999999999999, while 8 * 0.1 gives 0.8.
  for (int c = 0; c < 10; c++) {
    EXPECT_EQ(value_at(0, c), want) << c;
    want += 0.1;
  }
}

// --- lock, unlock, fmt ---

TEST_F(RangeTest, LockCreatesEmptyLockedCellsAndUnlockClearsThem) {
  int before = modified;
  // The corners C3 and B2 are created by at, but B3 and C2 must come from lock_range itself.
  lock_range(at(3, 2), at(2, 1));
  for (int r = 2; r <= 3; r++)
    for (int c = 1; c <= 2; c++) {
      ASSERT_NE(slot(r, c), nullptr);
      EXPECT_TRUE(slot(r, c)->flags & CELL_LOCKED);
    }
  unlock_range(at(2, 1), at(2, 2));
  EXPECT_FALSE(slot(2, 1)->flags & CELL_LOCKED);
  EXPECT_TRUE(slot(3, 1)->flags & CELL_LOCKED);
  EXPECT_EQ(modified, before);
}

TEST_F(RangeTest, FmtSetsAndRemovesFormatsAndReportsLockedCells) {
  put_number(1, 1, 1)->flags |= CELL_LOCKED;
  // Locked B1 is reported and skipped, and the other cells of A0:B1 still get the format.
  format_range(at(0, 0), at(1, 1), "#.##");
  EXPECT_STREQ(cell_format(slot(0, 0)), "#.##");
  EXPECT_STREQ(cell_format(slot(1, 0)), "#.##");
  EXPECT_EQ(cell_format(slot(1, 1)), nullptr);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"Cell B1 is locked"});
  // An empty string removes the format from A0 and B0; A1 lies outside this rectangle and keeps
  // its own.
  format_range(at(0, 0), at(0, 1), "");
  EXPECT_EQ(cell_format(slot(0, 0)), nullptr);
  EXPECT_EQ(cell_format(slot(0, 1)), nullptr);
  EXPECT_STREQ(cell_format(slot(1, 0)), "#.##");
  EXPECT_TRUE(slot(1, 0)->flags & CELL_CHANGED);
}

}  // namespace
