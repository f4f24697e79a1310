// The sheet display's layout: which columns and rows the view shows, scrolling by
// one when the cursor steps just outside, re-centring when it jumps. Title rows and
// columns stand before the part that scrolls; a cursor on them scrolls nothing.
#include "session/display.h"
#include "session/screen.h"
#include "session/session.h"

int top_row, left_col;
int rows_shown, cols_shown;
int row_margin = ROW_NUMBER_COLS;
int view_title_rows, view_title_cols;
int view_title_lines;
static int title_width;  // text columns the title columns take
// -1 matches no cell, so the first layout_view call lays out both directions.
static int last_cursor_row = -1, last_cursor_col = -1;

// --- hidden columns and rows at the cursor ---

static void layout_skip_hidden_col() {
  int col = cursor_col;
  while (col < table.alloc_cols - 1 && table.col_is_hidden[col])
    col++;
  while (col > 0 && table.col_is_hidden[col])  // all hidden beyond: nearest on the left
    col--;
  // When the whole row of columns is hidden, both walks end on a hidden one and the cursor stays
  // put.
  if (!table.col_is_hidden[col])
    cursor_col = col;
}

static void layout_skip_hidden_row() {
  int row = cursor_row;
  while (row < table.alloc_rows - 1 && table.row_is_hidden[row])
    row++;
  while (row > 0 && table.row_is_hidden[row])
    row--;
  if (!table.row_is_hidden[row])
    cursor_row = row;
}

void layout_skip_hidden() {
  layout_skip_hidden_col();
  layout_skip_hidden_row();
}

// --- titles ---

// The title rows that fit with one row of the rest below them; view_title_lines counts
// the ones not hidden.
static void layout_title_rows() {
  int room = screen_lines - SHEET_FIRST_ROW - 1;
  view_title_rows = 0;
  view_title_lines = 0;
  for (int row = 0; row < title_rows && row < table.alloc_rows - 1; row++) {
    int line = table.row_is_hidden[row] ? 0 : 1;
    if (view_title_lines + line > room)
      break;
    view_title_lines += line;
    view_title_rows = row + 1;
  }
  if (top_row < view_title_rows)
    top_row = view_title_rows;
}

// The title columns that fit with some room for the rest right of them.
static void layout_title_cols() {
  int room = screen_cols - 2 - row_margin - 1;
  view_title_cols = 0;
  title_width = 0;
  for (int col = 0; col < title_cols && col < table.alloc_cols - 1; col++) {
    int width = table.col_is_hidden[col] ? 0 : table.col_width[col];
    if (title_width + width > room)
      break;
    title_width += width;
    view_title_cols = col + 1;
  }
  if (left_col < view_title_cols)
    left_col = view_title_cols;
}

// --- columns ---

static void layout_fit_cols() {
  cols_shown = 0;
  int used = row_margin + title_width;
  int col = left_col;
  if (table.col_width[left_col] + used < screen_cols - 1) {
    do {
      cols_shown++;
      if (!table.col_is_hidden[col])
        used += table.col_width[col];
      col++;
    } while (col < table.alloc_cols && used + table.col_width[col] < screen_cols - 1);
  }
  if (cols_shown == 0)
    cols_shown = 1;  // a column wider than the window still shows, cut at its edge
}

static void layout_centre_col() {
  int start = row_margin + title_width;
  int room = (screen_cols - (table.col_width[cursor_col] + start)) / 2 + start;
  left_col = cursor_col;
  while (left_col > view_title_cols && room - table.col_width[left_col - 1] > start) {
    left_col--;
    if (!table.col_is_hidden[left_col])
      room -= table.col_width[left_col];
  }
}

static void layout_cols() {
  if (left_col >= table.alloc_cols)
    left_col = table.alloc_cols - 1;
  layout_title_cols();
  for (;;) {
    layout_fit_cols();
    if (cursor_col < view_title_cols || (cursor_col >= left_col && cursor_col < left_col + cols_shown))
      break;
    redraw_all++;
    if (cursor_col == left_col - 1)
      left_col = cursor_col;
    else if (cursor_col == left_col + cols_shown)
      left_col++;
    else
      layout_centre_col();
  }
  last_cursor_col = cursor_col;
}

// --- rows ---

static void layout_fit_rows() {
  rows_shown = 0;
  int used = SHEET_FIRST_ROW + view_title_lines;
  if (used < screen_lines) {
    for (int row = top_row; used < screen_lines && row < table.alloc_rows; row++) {
      rows_shown++;
      if (!table.row_is_hidden[row])
        used++;
    }
  }
  if (rows_shown == 0)
    rows_shown = 1;
}

static void layout_centre_row() {
  int start = SHEET_FIRST_ROW + view_title_lines;
  int room = (screen_lines - start) / 2 + start;
  top_row = cursor_row;
  while (top_row > view_title_rows && room - 1 > start) {
    top_row--;
    if (!table.row_is_hidden[top_row])
      room--;
  }
}

static void layout_rows() {
  if (top_row >= table.alloc_rows)
    top_row = table.alloc_rows - 1;
  layout_title_rows();
  for (;;) {
    layout_fit_rows();
    if (cursor_row < view_title_rows || (cursor_row >= top_row && cursor_row < top_row + rows_shown))
      break;
    redraw_all++;
    if (cursor_row == top_row - 1)
      top_row = cursor_row;
    else if (cursor_row == top_row + rows_shown)
      top_row++;
    else
      layout_centre_row();
  }
  last_cursor_row = cursor_row;
}

// The margin the largest row number shown needs, with one blank after it so that
// the number never runs into the first column (the rows are laid out first).
static int layout_margin() {
  int last = top_row + rows_shown - 1;
  if (last >= table.alloc_rows)
    last = table.alloc_rows - 1;
  int digits = 1;
  for (int n = last; n >= 10; n /= 10)
    digits++;
  return digits + 1 > ROW_NUMBER_COLS ? digits + 1 : ROW_NUMBER_COLS;
}

void layout_view() {
  if (cursor_row != last_cursor_row || redraw_all) {
    layout_skip_hidden_row();
    layout_rows();
  }
  int margin = layout_margin();
  if (margin != row_margin) {  // every column moves
    row_margin = margin;
    // Makes the test below lay out the columns again even if the cursor column did not move.
    redraw_all++;
  }
  if (cursor_col != last_cursor_col || redraw_all) {
    layout_skip_hidden_col();
    layout_cols();
  }
}
