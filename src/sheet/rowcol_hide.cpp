// Hiding and showing rows and columns, and the text of the "show" statement for the
// first run of hidden ones. The table's last row and last column are never hidden: the
// loops that skip hidden rows and columns stop there.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "formula/lexer.h"
#include "frontend.h"
#include "sheet/cursor.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// ---- room beyond what is hidden ----

// Whether row `last` can be hidden: a row must remain below it, so the table grows
// when last is its last row.
static int row_hideable(int last) {
  if (last < table.alloc_rows - 1)
    return 1;
  return grow_table(TABLE_ADD_ROWS, last + 1, 0) && last < table.alloc_rows - 1;
}

// The same for columns; the table never passes ZZ, so a span reaching it fails.
static int col_hideable(int last) {
  if (last < table.alloc_cols - 1)
    return 1;
  return last < MAX_TABLE_COLS - 1 && grow_table(TABLE_ADD_COLS, 0, last + 1) &&
         last < table.alloc_cols - 1;
}

// ---- hide ----

void hide_rows(int n) {
  if (cursor_row < 0 || n < 1) {
    show_error("Invalid range");
    return;
  }
  n = std::min(n, int(MAX_TABLE_ROWS));  // a larger count cannot be hidden anyway
  int last = cursor_row + n - 1;
  if (!row_hideable(last)) {
    show_error("You can't hide the last row");
    return;
  }
  if (undo_recording)
    undo_record_row_flags(cursor_row, last);
  redraw_all++;
  modified++;
  memset(table.row_is_hidden + cursor_row, 1, (size_t)n);
}

void hide_cols(int n) {
  if (cursor_col < 0 || n < 1) {
    show_error("Invalid range");
    return;
  }
  n = std::min(n, int(MAX_TABLE_COLS));
  int last = cursor_col + n - 1;
  int grows = last >= table.alloc_cols - 1;
  if ((grows && n >= MAX_TABLE_COLS - 1) || !col_hideable(last)) {
    show_error("You can't hide the last col");
    return;
  }
  if (undo_recording)
    undo_record_col_attrs(cursor_col, last);
  redraw_all++;
  modified++;
  memset(table.col_is_hidden + cursor_col, 1, (size_t)n);
}

// The single-row and single-column forms, of "hide" lines typed or in files: a
// change marks the sheet modified as every change a save writes does (a replacing
// load clears it at its end).
void hide_row(int row) {
  if (row < 0) {
    show_error("Invalid Range");
    return;
  }
  if (!row_hideable(row)) {
    show_error("You can't hide the last row");
    return;
  }
  if (undo_recording)
    undo_record_row_flags(row, row);
  redraw_all++;
  if (!table.row_is_hidden[row])
    modified++;
  table.row_is_hidden[row] = 1;
}

void hide_col(int col) {
  if (col < 0) {
    show_error("Invalid Range");
    return;
  }
  if (!col_hideable(col)) {
    show_error("You can't hide the last col");
    return;
  }
  if (undo_recording)
    undo_record_col_attrs(col, col);
  redraw_all++;
  if (!table.col_is_hidden[col])
    modified++;
  table.col_is_hidden[col] = 1;
}

// ---- show ----

void show_rows(int first, int last) {
  if (first < 0 || first > last) {
    show_error("Invalid range");
    return;
  }
  if (last > table.alloc_rows - 1)
    last = table.alloc_rows - 1;
  if (undo_recording)
    undo_record_row_flags(first, last);
  redraw_all++;
  modified++;
  for (int r = first; r <= last; r++)
    table.row_is_hidden[r] = 0;
}

void show_cols(int first, int last) {
  if (first < 0 || first > last) {
    show_error("Invalid range");
    return;
  }
  if (last > table.alloc_cols - 1)
    last = table.alloc_cols - 1;
  if (undo_recording)
    undo_record_col_attrs(first, last);
  redraw_all++;
  modified++;
  for (int c = first; c <= last; c++)
    table.col_is_hidden[c] = 0;
}

// ---- the "show" line for the first run of hidden ones ----

// First run of set bytes in flags[0..n-1]: 1 with its ends, 0 when there is none.
static int hidden_run(const char *flags, int n, int *first, int *last) {
  int i = 0;
  while (i < n && !flags[i])
    i++;
  if (i == n)
    return 0;
  *first = i;
  while (i + 1 < n && flags[i + 1])
    i++;
  *last = i;
  return 1;
}

int show_rows_text(char *buf, int size) {
  int first, last;
  if (!hidden_run(table.row_is_hidden, table.alloc_rows, &first, &last))
    return 0;
  snprintf(buf, size, "show %d:%d", first, last);
  return 1;
}

int show_cols_text(char *buf, int size) {
  int first, last;
  if (!hidden_run(table.col_is_hidden, table.alloc_cols, &first, &last))
    return 0;
  char first_name[4];
  snprintf(first_name, sizeof first_name, "%s", column_name(first));
  snprintf(buf, size, "show %s:%s", first_name, column_name(last));
  return 1;
}
