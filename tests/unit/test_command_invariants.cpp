// A long random sequence of row, column and range commands over a sheet of numbers,
// labels, formulas and locked cells; after every command the cell table must be
// consistent: each cell in one place with matching row and col, and every reference
// pointing at a cell in the table.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include "fake_ui.h"
#include "formula/formula.h"
#include "session/session.h"
#include "sheet_builders.h"
#include "sheet_fixture.h"

namespace {

constexpr unsigned SEED = 20261222;
constexpr int OPERATIONS = 12000;
constexpr int AREA_ROWS = 40, AREA_COLS = 14;  // where the commands mostly act

struct Fuzz {
  std::mt19937 rng{SEED};
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  int row() { return pick(0, AREA_ROWS); }
  int col() { return pick(0, AREA_COLS); }
  Cell *cell() { return lookup_cell(row(), col()); }
};

ExprNode *random_formula(Fuzz &f) {
  switch (f.pick(0, 3)) {
  case 0:
    return ref(f.row(), f.col(), f.pick(0, 3));
  case 1:
    return add(ref(f.row(), f.col()), ref(f.row(), f.col(), FIXED_ROW));
  case 2:
    return sum(f.row(), f.col(), f.row(), f.col());
  default:
    return mul(new_node(OP_FIXED, nullptr, ref(f.row(), f.col())), num(f.pick(1, 9)));
  }
}

// Puts a number, a label or a formula into a random cell.
std::string random_entry(Fuzz &f) {
  int r = f.row(), c = f.col();
  switch (f.pick(0, 2)) {
  case 0:
    put_number(r, c, f.pick(-50, 50));
    return "number at " + std::to_string(r) + "," + std::to_string(c);
  case 1:
    put_label(r, c, "w");
    return "label at " + std::to_string(r) + "," + std::to_string(c);
  default: {
    ExprNode *e = random_formula(f);
    Cell *cell = lookup_cell(r, c);
    if (cell->flags & CELL_LOCKED) {
      free_expr(e);
      return "formula refused by a lock";
    }
    put_formula(r, c, e);
    return "formula at " + std::to_string(r) + "," + std::to_string(c);
  }
  }
}

std::string rect_text(const Cell *a, const Cell *b) {
  return std::to_string(a->row) + "," + std::to_string(a->col) + ":" + std::to_string(b->row) +
         "," + std::to_string(b->col);
}

// Runs one random command and says which.
std::string random_command(Fuzz &f) {
  cursor_row = f.row();
  cursor_col = f.col();
  std::string at = " at " + std::to_string(cursor_row) + "," + std::to_string(cursor_col);
  int n = f.pick(1, 3);
  std::string count = "(" + std::to_string(n) + ")";
  switch (f.pick(0, 17)) {
  case 0:
    insert_rows(n);
    return "insert_rows" + count + at;
  case 1:
    delete_rows(n);
    return "delete_rows" + count + at;
  case 2:
    make_col_gaps(cursor_col, n);
    return "make_col_gaps" + count + at;
  case 3:
    remove_cols(cursor_col, n);
    return "remove_cols" + count + at;
  case 4:
    pull_rows();
    return "pull_rows" + at;
  case 5:
    pull_cols();
    return "pull_cols" + at;
  case 6: {
    Cell *d1 = f.cell(), *d2 = f.cell(), *s1 = f.cell();
    Cell *s2 = f.pick(0, 1) ? s1 : lookup_cell(s1->row + f.pick(0, 3), s1->col + f.pick(0, 3));
    std::string what = "copy_range " + rect_text(d1, d2) + " from " + rect_text(s1, s2);
    copy_range(d1, d2, s1, s2);
    return what;
  }
  case 7: {
    Cell *a = f.cell(), *b = f.cell();
    std::string what = "erase_range " + rect_text(a, b);
    erase_range(a, b);
    return what;
  }
  case 8: {
    Cell *a = f.cell(), *b = f.cell();
    calc_order = f.pick(1, 2);
    std::string what = "fill_range " + rect_text(a, b);
    fill_range(a, b, f.pick(0, 9), 1);
    return what;
  }
  case 9: {
    int r1 = f.row(), c1 = f.col(), r2 = f.row(), c2 = f.col();
    valueize_range(r1, c1, r2, c2);
    return "valueize_range";
  }
  case 10:
    append_row();
    return "append_row" + at;
  case 11:
    append_col();
    return "append_col" + at;
  case 12: {
    Cell *a = f.cell();
    Cell *b = lookup_cell(a->row + f.pick(0, 1), a->col + f.pick(0, 1));
    if (f.pick(0, 3) == 0) {
      lock_range(a, b);
      return "lock_range " + rect_text(a, b);
    }
    unlock_range(a, b);
    return "unlock_range " + rect_text(a, b);
  }
  case 13:
    if (f.pick(0, 1))
      hide_rows(n);
    else
      show_rows(0, AREA_ROWS);
    return "hide or show rows" + at;
  case 14: {
    int r = f.row(), c = f.col();
    copy_block(f.row(), f.col(), r, c, r + f.pick(0, 2), c + f.pick(0, 2));
    return "copy_block";
  }
  default:
    return random_entry(f);
  }
}

// Unlocks the existing cells of rows row.. and columns col.. (without creating any).
void unlock_tail(int row, int col) {
  for (int r = row; r <= table.last_row; r++)
    for (int c = col; c <= table.last_col; c++)
      if (Cell *cell = cell_peek(r, c))
        cell->flags &= (uint16_t)~CELL_LOCKED;
}

// Keeps the sheet near the area by deleting what drifted far below or to the right,
// so that the checks stay quick; these deletes are commands too.
std::string trim_sheet() {
  std::string what;
  if (table.last_row > 2 * AREA_ROWS) {
    unlock_tail(2 * AREA_ROWS, 0);
    cursor_row = 2 * AREA_ROWS;
    delete_rows(table.last_row - 2 * AREA_ROWS + 1);
    what += " then delete_rows below row " + std::to_string(2 * AREA_ROWS);
  }
  if (table.last_col > 2 * AREA_COLS) {
    unlock_tail(0, 2 * AREA_COLS);
    remove_cols(2 * AREA_COLS, table.last_col - 2 * AREA_COLS + 1);
    what += " then remove_cols right of column " + std::to_string(2 * AREA_COLS);
  }
  return what;
}

TEST(CommandInvariants, HoldAfterEveryRandomCommand) {
  reset_sheet();
  Fuzz f;
  for (int i = 0; i < 200; i++)
    random_entry(f);
  ASSERT_EQ(check_table_invariants(), "");
  for (int i = 0; i < OPERATIONS; i++) {
    std::string what = random_command(f);
    what += trim_sheet();
    std::string fault = check_table_invariants();
    ASSERT_EQ(fault, "") << "seed " << SEED << ", operation " << i << ": " << what;
    ASSERT_EQ(table.row_is_hidden[table.alloc_rows - 1], 0) << "operation " << i << ": " << what;
    ASSERT_EQ(table.col_is_hidden[table.alloc_cols - 1], 0) << "operation " << i << ": " << what;
    if (i % 500 == 0)
      fake_ui_reset();
  }
  EXPECT_LE(table.last_row, 2 * AREA_ROWS);
  EXPECT_LE(table.last_col, 2 * AREA_COLS);
}

}  // namespace
