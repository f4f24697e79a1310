// Rows of different widths: each row vector holds only the columns its cells need,
// and every command that reads, moves or copies cells across a short row and a
// wide one gives the sheet it gives when every row is as wide as the table. The
// sheets are compared as database text, before and after undo and redo.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "database_text.h"
#include "fake_ui.h"
#include "files/csv.h"
#include "formula/formula.h"
#include "sheet/cursor.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"
#include "sheet_builders.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

struct RowWidths : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override {
    EXPECT_EQ(check_table_invariants(), "");
    undo_enable(0);
    reset_sheet();
  }
};

// --- the vectors ---

TEST_F(RowWidths, ARowTakesSlotsOnlyForItsCells) {
  ASSERT_GE(table.alloc_cols, 30);
  EXPECT_EQ(table_row_cols(5), 0) << "a row without cells has no slot";
  lookup_cell(5, 0);
  EXPECT_EQ(table_row_cols(5), 1);
  EXPECT_EQ(table_row_cols(4), 0) << "nor does its neighbour get any";
  lookup_cell(5, 9);
  EXPECT_GE(table_row_cols(5), 10);
  EXPECT_LT(table_row_cols(5), 20) << "the cells of a short row do not widen it to the table";
  EXPECT_NE(cell_peek(5, 0), nullptr) << "the cell before the widening is still there";
  EXPECT_EQ(cell_peek(5, 25), nullptr);
  EXPECT_LT(table_row_cols(5), 26) << "peeking past the row's end does not widen it";
  lookup_cell(5, table.alloc_cols - 1);
  EXPECT_EQ(table_row_cols(5), table.alloc_cols) << "never wider than the table";
}

// Widening at least doubles a row's slots up to the table's width, which a row
// that widens with the table follows step by step.
TEST_F(RowWidths, AWideningRowAtLeastDoublesItsSlots) {
  struct { const char *name; bool table_first; size_t most; } cases[] = {
      {"in a table already 702 wide", true, 10},       // 2, 4, ... 512, 703 slots
      {"in a table that widens with the row", false, 30},  // and each 30-column step
  };
  for (const auto &k : cases) {
    reset_sheet();
    if (k.table_first)
      lookup_cell(0, MAX_TABLE_COLS - 1);
    std::set<Cell *const *> vectors;
    for (int c = 0; c < MAX_TABLE_COLS; c++) {
      lookup_cell(7, c);
      const RowHead *head = reinterpret_cast<const RowHead *>(table.rows[7]) - 1;
      ASSERT_LE(head->slots, table.alloc_cols + 1) << k.name << ": no wider than the table";
      vectors.insert(table.rows[7]);
    }
    EXPECT_LE(vectors.size(), k.most) << k.name;
    EXPECT_EQ(table_row_cols(7), MAX_TABLE_COLS) << k.name;
    for (int c = 0; c < MAX_TABLE_COLS; c++)
      ASSERT_EQ(cell_peek(7, c)->col, c) << k.name;
  }
}

// Rows filled one after the other get their width at once from the row above, but
// only as far as that row is used: one wide row does not widen every row below.
TEST_F(RowWidths, ANewRowTakesTheUsedWidthOfTheRowAbove) {
  for (int c = 0; c < 10; c++)
    lookup_cell(0, c);
  lookup_cell(1, 0);
  Cell *const *first = table.rows[1];
  for (int c = 1; c < 10; c++)
    lookup_cell(1, c);
  EXPECT_EQ(table.rows[1], first) << "no widening after the first cell";
  lookup_cell(5, 29);
  lookup_cell(6, 0);
  EXPECT_EQ(table_row_cols(6), table.alloc_cols);
  for (int r = 7; r < 12; r++) {
    lookup_cell(r, 0);
    EXPECT_EQ(table_row_cols(r), 1) << r;
  }
}

TEST_F(RowWidths, OutgrownVectorsServeOtherRows) {
  for (int c = 0; c < 8; c++)
    for (int r = 0; r < 100; r++)
      put_number(r, c, r * 10 + c);  // each row outgrows vectors of 1, 3 and 7 slots
  for (int r = 0; r < 100; r++)
    for (int c = 0; c < 8; c++)
      ASSERT_EQ(cell_peek(r, c)->value, r * 10 + c) << r << "," << c;
  EXPECT_EQ(check_table_invariants(), "");
}

// --- commands across short and wide rows ---

// Row 0 is wide, rows 1 to 3 hold only column A or A and B, row 4 one cell far
// out, and formulas read across them.
const char *const MIXED =
    "let A0 = 4\n"
    "let B0 = 10\n"
    "let C0 = A0+B0\n"
    "let H0 = @sum(A1:A3)\n"
    "let A1 = 3\n"
    "let A2 = 5\n"
    "label B2 = \"two\"\n"
    "let A3 = 1\n"
    "let G4 = A3*2\n"
    "let A5 = 2\n"
    "let B5 = H0+1\n"
    "define \"far\" G4:H5\n";

// Every row of the used extent and a few beyond as wide as the table.
void widen_every_row() {
  for (int r = 0; r <= table.last_row + 8 && r < table.alloc_rows; r++)
    table_row_widen(r, table.alloc_cols);
}

struct MixedCase {
  const char *name;
  void (*run)();
};

const MixedCase MIXED_CASES[] = {
    {"copy from the wide row into a short one", [] { type_line("copy B3:H3 B0:H0"); }},
    {"copy a short row over a wide one", [] { type_line("copy A0:H0 A3:H3"); }},
    {"copy a rectangle past every row's end", [] { type_line("copy K1:R5 A0:H4"); }},
    {"open columns", [] { make_col_gaps(1, 2); }},
    {"open columns past the short rows", [] { make_col_gaps(3, 20); }},
    {"close columns", [] { remove_cols(1, 2); }},
    {"close the far columns", [] { remove_cols(6, 2); }},
    {"close and pull columns", [] { remove_cols(0, 1); cursor_col = 4; pull_cols(); }},
    {"append a column", [] { cursor_col = 6; append_col(); }},
    {"sort rows of different widths", [] { type_line("sort A0:H5 \"A\""); }},
    {"sort by a column short rows lack", [] { type_line("sort A0:H5 \"H desc\""); }},
    {"open rows", [] { cursor_row = 2; insert_rows(2); }},
    {"delete and pull rows", [] { cursor_row = 0; delete_rows(2); cursor_row = 3; pull_rows(); }},
    {"append a row below the wide one", [] { cursor_row = 0; append_row(); }},
    {"erase a rectangle", [] { type_line("erase B0:H4"); }},
    {"fill past the short rows", [] { type_line("fill A6:Z6 1 1"); }},
    {"turn formulas to values", [] { type_line("value A0:H5"); }},
};

// The text after run on the mixed sheet, its rows as they load or all widened.
std::string mixed_after(const MixedCase &c, bool wide) {
  reload(MIXED);
  if (wide)
    widen_every_row();
  c.run();
  recalc();
  return database_text();
}

TEST_F(RowWidths, CommandsGiveWhatTheyGiveOnFullWidthRows) {
  for (const MixedCase &c : MIXED_CASES) {
    std::string wide = mixed_after(c, true);
    fake_ui_reset();
    std::string narrow = mixed_after(c, false);
    EXPECT_EQ(narrow, wide) << c.name;
    EXPECT_EQ(check_table_invariants(), "") << c.name;
    reload(narrow);
    EXPECT_EQ(database_text(), narrow) << c.name << ": the saved text loads back the same";
  }
}

TEST_F(RowWidths, UndoAndRedoOfCommandsOnMixedWidths) {
  for (const MixedCase &c : MIXED_CASES) {
    reload(MIXED);
    recalc();
    undo_enable(1);
    std::string before = database_text();
    undo_begin_step(nullptr);
    c.run();
    undo_end_step();
    recalc();
    std::string after = database_text();
    undo_key(1);
    recalc();
    EXPECT_EQ(database_text(), before) << c.name;
    EXPECT_EQ(check_table_invariants(), "") << c.name;
    redo_key(1);
    recalc();
    EXPECT_EQ(database_text(), after) << c.name;
    EXPECT_EQ(check_table_invariants(), "") << c.name;
    undo_enable(0);
  }
}

// The CSV writer reads a rectangle wider than most of its rows.
TEST_F(RowWidths, CsvOfMixedWidthsIsTheFullWidthText) {
  std::string texts[2];
  for (int wide = 0; wide < 2; wide++) {
    reload(MIXED);
    if (wide)
      widen_every_row();
    recalc();
    size_t n;
    char *text = csv_range_text(0, 0, 6, 9, ',', &n);
    texts[wide].assign(text, n);
    zarnxfree(text);
  }
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_EQ(texts[0].substr(0, texts[0].find('\n')), "4,10,14,,,,,9,,");
}

// A cell deleted from a short row goes to the pull buffer and comes back into a
// row that has no slot there yet.
TEST_F(RowWidths, PulledRowsComeBackIntoRowsWithoutSlots) {
  reload(MIXED);
  cursor_row = 0;
  delete_rows(1);  // the wide row; its references move with it
  cursor_row = 20;
  pull_rows();
  EXPECT_NE(database_text().find("let H20 = @sum(A20:A22)\n"), std::string::npos) << database_text();
  EXPECT_EQ(cell_peek(20, 2)->row, 20);
  EXPECT_GE(table_row_cols(20), 8);
}

}  // namespace
