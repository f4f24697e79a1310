// Cursor motion: by counts of visible rows and columns (growing the table at its far
// edges), to the end of a block, to the next or previous filled cell, and the simple
// jumps of the command loop. Every loop that skips hidden rows or columns stops at
// the table's edge, even when everything beyond is hidden.
#include <algorithm>
#include "frontend.h"
#include "session/session.h"
#include "sheet/sheet.h"

// ---- helpers ----

static bool in_table(int row, int col) {
  return row >= 0 && col >= 0 && row < table.alloc_rows && col < table.alloc_cols;
}

// A cell is filled when it exists and holds a valid value or a label.
static bool cell_filled(int row, int col) {
  if (!in_table(row, col))
    return false;
  const Cell *cell = cell_peek(row, col);
  return cell && ((cell->flags & CELL_VALID) || cell->label);
}

// Motion starts from a cursor inside the table.
static void cursor_into_table() {
  cursor_row = std::clamp(cursor_row, 0, table.alloc_rows - 1);
  cursor_col = std::clamp(cursor_col, 0, table.alloc_cols - 1);
}

// ---- by counts ----

void move_right(int n) {
  cursor_into_table();
  for (int i = 0; i < n; i++) {
    if (cursor_col >= table.alloc_cols - 1 &&
        (!grow_table(TABLE_ADD_COLS, 0, cursor_col + 1) || cursor_col >= table.alloc_cols - 1))
      return;
    cursor_col++;
    while (cursor_col < table.alloc_cols - 1 && table.col_is_hidden[cursor_col])
      cursor_col++;
  }
}

void move_down(int n) {
  cursor_into_table();
  for (int i = 0; i < n; i++) {
    if (cursor_row >= table.alloc_rows - 1 &&
        (!grow_table(TABLE_ADD_ROWS, cursor_row + 1, 0) || cursor_row >= table.alloc_rows - 1))
      return;
    cursor_row++;
    while (cursor_row < table.alloc_rows - 1 && table.row_is_hidden[cursor_row])
      cursor_row++;
  }
}

// The cursor may come to rest on a hidden column A or row 0; the display moves it on.
void move_left(int n) {
  cursor_into_table();
  for (int i = 0; i < n; i++) {
    if (cursor_col <= 0) {
      show_error("At column A");
      return;
    }
    cursor_col--;
    while (cursor_col > 0 && table.col_is_hidden[cursor_col])
      cursor_col--;
  }
}

void move_up(int n) {
  cursor_into_table();
  for (int i = 0; i < n; i++) {
    if (cursor_row <= 0) {
      show_error("At row zero");
      return;
    }
    cursor_row--;
    while (cursor_row > 0 && table.row_is_hidden[cursor_row])
      cursor_row--;
  }
}

// ---- end of a block ----

// From inside a block: to its last filled cell in the direction. From its end: across
// the gap to the first filled cell of the next block, with the bell, or to the edge.
// Hidden rows and columns count like the others.
void end_of_block(int drow, int dcol) {
  cursor_into_table();
  if (cell_filled(cursor_row, cursor_col) && in_table(cursor_row + drow, cursor_col + dcol) &&
      !cell_filled(cursor_row + drow, cursor_col + dcol)) {
    cursor_row += drow;
    cursor_col += dcol;
  }
  bool on_filled = cell_filled(cursor_row, cursor_col);
  while (cell_filled(cursor_row, cursor_col) == on_filled &&
         in_table(cursor_row + drow, cursor_col + dcol)) {
    cursor_row += drow;
    cursor_col += dcol;
  }
  if (!on_filled) {
    show_error("%s", "");
  } else if (!cell_filled(cursor_row, cursor_col)) {
    cursor_row -= drow;
    cursor_col -= dcol;
  }
}

// ---- next and previous filled cell ----

// One step in reading order; false at the last cell of the table. Slots beyond the
// used extent are empty, so the walk jumps over them to the same place.
static bool step_forward() {
  int end_row = table.alloc_rows - 1, end_col = table.alloc_cols - 1;
  if (cursor_col < std::min(end_col, table.last_col)) {
    cursor_col++;
    return true;
  }
  if (cursor_row >= end_row || cursor_row >= table.last_row) {
    cursor_row = end_row;
    cursor_col = end_col;
    return false;
  }
  int r = cursor_row + 1;
  while (r < end_row && table.row_is_hidden[r])
    r++;
  cursor_row = r;
  cursor_col = 0;
  return true;
}

// One step against reading order; false at A0.
static bool step_back() {
  if (cursor_col > 0) {
    cursor_col = std::min(cursor_col - 1, std::max(table.last_col, 0));
    return true;
  }
  if (cursor_row <= 0)
    return false;
  int r = cursor_row - 1;
  while (r > 0 && table.row_is_hidden[r])
    r--;
  cursor_row = r;
  cursor_col = table.alloc_cols - 1;
  return true;
}

static bool cursor_on_visible_filled() {
  return cell_filled(cursor_row, cursor_col) && !table.col_is_hidden[cursor_col];
}

void next_filled_cell(int n) {
  cursor_into_table();
  for (int i = 0; i < n; i++)
    do {
      if (!step_forward()) {
        show_error("At end of table");
        return;
      }
    } while (!cursor_on_visible_filled());
}

void prev_filled_cell(int n) {
  cursor_into_table();
  for (int i = 0; i < n; i++)
    do {
      if (!step_back()) {
        show_error("At start of table");
        return;
      }
    } while (!cursor_on_visible_filled());
}

// ---- simple jumps ----

void move_to_row_zero() { cursor_row = 0; }

void move_to_col_zero() { cursor_col = 0; }

void move_home() {
  cursor_row = cursor_col = 0;
  redraw_all++;
}

// Starts from the table's last row; rows beyond the used extent are empty, so the
// walk starts at the extent.
void move_to_last_filled_row() {
  cursor_into_table();
  cursor_row = std::clamp(table.last_row, 0, table.alloc_rows - 1);
  while (cursor_row > 0 && !cell_filled(cursor_row, cursor_col))
    cursor_row--;
}

void move_to_last_filled_col() {
  cursor_into_table();
  cursor_col = std::clamp(table.last_col, 0, table.alloc_cols - 1);
  while (cursor_col > 0 && !cell_filled(cursor_row, cursor_col))
    cursor_col--;
}
