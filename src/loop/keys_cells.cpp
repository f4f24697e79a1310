// The cell commands behind command keys: pre-filled lines, + and - on a value,
// the copy of the marked cell (c), the erase (x) and the range prompt (r).
#include <cstdio>
#include <cstring>
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"
#include "menus/menu_prefill.h"
#include "menus/menus.h"
#include "session/editor.h"
#include "loop/keys_loop.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// ---------------------------------------------------------------- pre-fills

// An assignment to the cursor cell: fmt has one %s for the cell's name. 0 when
// the cell is locked (after its message), else 1 with the line in insert mode.
int prefill_assignment(const char *fmt) {
  if (check_locked_cell(cursor_row, cursor_col))
    return 0;
  char text[LINE_BUF_SIZE];
  snprintf(text, sizeof text, fmt, cell_name(cursor_row, cursor_col));
  prefill_line(text, 1);
  return 1;
}

void insert_range_text() {
  CellRect r = rect_sorted(anchor_row, anchor_col, cursor_row, cursor_col);
  if (line_pos > (int)strlen(line_buf))
    line_pos = (int)strlen(line_buf);
  line_buf[line_pos] = '\0';
  editor_insert_text(range_text(r.r1, r.c1, r.r2, r.c2));
}

// ---------------------------------------------------------------- + and -

// Adds sign * count to the cursor cell's value; formulas are refused (and the
// count typed before the key is kept).
void increment_cell(int sign) {
  Cell *cell = cell_peek(cursor_row, cursor_col);
  if (!cell) {
    keep_count = 1;
    return;
  }
  if (cell->expr && !(cell->flags & CELL_STREXPR)) {
    show_error("Can't increment/decrement a formula\n");
    keep_count = 1;
    return;
  }
  undo_name_step("%s %d", sign > 0 ? "add" : "subtract", count);
  undo_note_cell(cell);
  cell->value += sign * count;
  recalc_note_cell(cell);
  redraw_all++;
  modified++;
}

// ---------------------------------------------------------------- c and x

// c: count copies of the marked cell along the cursor row, references moved.
void copy_marked_cell() {
  Cell *mark = cell_peek(mark_row, mark_col);
  if (!mark)
    return;
  undo_name_step("copy %d cell%s", count, count == 1 ? "" : "s");
  redraw_all++;
  modified++;
  for (int i = 0; i < count && cursor_col + i < table.alloc_cols; i++) {
    int col = cursor_col + i;
    Cell *cell = lookup_cell(cursor_row, col);
    if (cell == mark)
      continue;  // a cell copied onto itself would be cleared first
    clear_cell(cell);
    copy_cell(cell, mark, cursor_row - mark_row, col - mark_col);
    cell->flags |= CELL_CHANGED;
  }
}

// x: count cells from the cursor (along the row when recalculating by rows, down
// the column otherwise) go to the pull buffer; locked cells stay.
void erase_cells() {
  undo_name_step("erase %d cell%s", count, count == 1 ? "" : "s");
  flush_pull_buffer();
  int by_rows = calc_order == ORDER_BY_ROWS;
  for (int i = 0; i < count; i++) {
    int row = by_rows ? cursor_row : cursor_row + i;
    int col = by_rows ? cursor_col + i : cursor_col;
    if (row >= table.alloc_rows || col >= table.alloc_cols)
      break;
    Cell *cell = cell_peek(row, col);
    if (!cell || check_locked_cell(row, col))
      continue;
    delete_cell(cell);
    table.rows[row][col] = nullptr;
  }
  rebind_refs();
  modified++;
  redraw_all++;
}

// ---------------------------------------------------------------- r

// A one-key prompt on the message line has its key: the prompt goes (what the key
// does may show a message of its own).
void prompt_line_done() {
  clear_rows(1, 1);
  message_shown = 0;
}

void range_prompt() {
  show_error("Range: x:erase v:value c:copy f:fill d:def u:undef s:show l:lock U:unlock F:fmt");
  int c = get_key();
  prompt_line_done();
  switch (c) {
  case 'x': range_menu(RANGE_ERASE); break;
  case 'v': range_menu(RANGE_VALUE); break;
  case 'c': range_menu(RANGE_COPY); break;
  case 'f': range_menu(RANGE_FILL); break;
  case 'd': range_menu(RANGE_DEFINE); break;
  case 'u': range_menu(RANGE_UNDEFINE); break;
  case 's': range_menu(RANGE_SHOW); break;
  case 'l': range_menu(RANGE_LOCK); break;
  case 'U': range_menu(RANGE_UNLOCK); break;
  case 'F': range_menu(RANGE_FMT); break;
  case KEY_ESC: case 'G' - 64: break;
  default: show_error("Invalid region command"); break;
  }
}
