// The sheet display's entry, update_screen: layout, the row numbers and column
// header of a full redraw, the cells, and the cell cursor moved by two inversions.
#include <cstdio>
#include <cstring>
#include "frontend.h"
#include "session/session_frontend.h"
#include "session/display.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/range_names.h"

// The cursor box drawn last; width 0 when none is on the screen.
struct CursorBox {
  int row, col, width;
};
static CursorBox shown_box;
static int highlighted_last;  // cells highlighted by the previous pass

// --- the cursor box ---

// The rows before the cursor's in the order of the screen: the titles above it,
// and the scrolled ones when it is below them (the columns alike).
static CursorBox display_cursor_box() {
  CursorBox box{SHEET_FIRST_ROW, row_margin, table.col_width[cursor_col]};
  for (int row = view_first_row(); row != cursor_row && row < table.alloc_rows; row = view_next_row(row))
    if (!table.row_is_hidden[row])
      box.row++;
  for (int col = view_first_col(); col != cursor_col && col < table.alloc_cols; col = view_next_col(col))
    if (!table.col_is_hidden[col])
      box.col += table.col_width[col];
  return box;
}

static void display_invert(const CursorBox &box) {
  invert_box(box.row, box.col, box.width);
}

// --- the frame of a full redraw ---

static void display_row_numbers() {
  int width = row_margin > ROW_NUMBER_COLS ? row_margin : table.alloc_rows >= 1000 ? 4 : 3;
  int screen_row = SHEET_FIRST_ROW;
  for (int row = view_first_row(); row < top_row + rows_shown && row < table.alloc_rows;
       row = view_next_row(row)) {
    if (table.row_is_hidden[row])
      continue;
    char text[16];
    int n = snprintf(text, sizeof text, "%-*d", width, row);
    draw_text(screen_row++, 0, text, n, TEXT_INVERSE);
  }
}

static void display_column_header() {
  char blanks[16];
  snprintf(blanks, sizeof blanks, "%*s", row_margin, "");
  draw_text(3, 0, blanks, row_margin, TEXT_INVERSE);
  int x = row_margin;
  for (int col = view_first_col(); col < left_col + cols_shown && col < table.alloc_cols;
       col = view_next_col(col)) {
    if (table.col_is_hidden[col])
      continue;
    int width = table.col_width[col];
    int half = width / 2;
    char text[1100];
    int n = half ? snprintf(text, sizeof text, "%*s%-*s", half, "", width - half, column_name(col))
                 : snprintf(text, sizeof text, "%1s", column_name(col));
    if (n >= int(sizeof text))
      n = sizeof text - 1;
    draw_text(3, x, text, n, TEXT_INVERSE);
    x += width;
  }
}

static void display_frame() {
  clear_rows_below(2);
  shown_box.width = 0;  // the clear removed it
  display_row_numbers();
  display_column_header();
}

static void display_default_range() {
  if (!show_top_line)
    return;
  char text[300];
  int n = snprintf(text, sizeof text, "Default range:  %s",
                   range_text(anchor_row, anchor_col, cursor_row, cursor_col));
  clear_rows(1, 1);
  draw_text(1, 0, text, n < int(sizeof text) ? n : int(sizeof text) - 1, TEXT_NORMAL);
}

// --- the update ---

void display_update(int changed) {
  if (!table.rows)
    return;
  layout_view();
  if (!redraw_all && shown_box.width)  // even when the cursor option was just turned off
    display_invert(shown_box);
  shown_box.width = 0;
  CursorBox box = display_cursor_box();
  // ^R and ^X change what every cell shows, so they redraw them all; so does a
  // selection, whose edge may cut through a label spilled from outside it.
  int full = redraw_all || highlighted_last || show_expr_cells || show_formulas || range_select;
  if (full)
    display_frame();
  if (range_select)
    display_default_range();
  if (range_select || changed || full) {
    highlighted_last = display_cells(full);
  }
  // While a range is selected the cursor is its moving corner, shown highlighted
  // with the rest: the box inverted over it would show it plain.
  if (cell_cursor && !range_select) {
    display_invert(box);
    shown_box = box;
  }
  draw_top_line();
  redraw_all = 0;
}
