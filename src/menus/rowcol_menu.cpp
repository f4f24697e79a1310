// The Column/Row menu: each item asks Row or Column, then runs the row or column
// command at the cursor with the typed count; Format pre-fills a column format.
#include <cstdio>
#include <cstring>
#include "frontend.h"
#include "menus/menu_layout.h"
#include "menus/menu_prefill.h"
#include "menus/menus.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// The repeat count, at least 1 and at most the table's limit in that direction, so
// that no command computes a row or column past the int range from a huge count.
static int rowcol_count(int limit) {
  if (count < 1)
    return 1;
  return count < limit ? count : limit;
}

// The last of n rows (columns) from first, kept inside the table so that a count
// past its end does not grow it for nothing: no cell lies beyond.
static int rowcol_last(int first, int n, int allocated) {
  int last = first + n - 1;
  return last < allocated ? last : allocated - 1;
}

// What each item does, for the name of its undo step. ORDER: RowcolAction.
static const char *const rowcol_verbs[] = {"", "insert", "append", "delete", "pull", "remove", "hide"};
static_assert(sizeof rowcol_verbs / sizeof *rowcol_verbs == ROWCOL_SHOW, "one verb per item to Hide");

static void rowcol_name_step(int item, int n, const char *what) {
  if (item >= 1 && item < int(sizeof rowcol_verbs / sizeof *rowcol_verbs))
    undo_name_step("%s %d %s%s", rowcol_verbs[item], n, what, n == 1 ? "" : "s");
}

static void rowcol_rows(int item, int n) {
  rowcol_name_step(item, n, "row");
  switch (item) {
  case ROWCOL_INSERT: insert_rows(n); break;
  case ROWCOL_APPEND: for (int i = 0; i < n; i++) append_row(); break;
  case ROWCOL_DELETE: delete_rows(n); break;
  case ROWCOL_PULL: for (int i = 0; i < n; i++) pull_rows(); break;
  case ROWCOL_REMOVE:
    valueize_range(cursor_row, 0, rowcol_last(cursor_row, n, table.alloc_rows), table.last_col);
    modified = 1;
    break;
  case ROWCOL_HIDE: hide_rows(n); break;
  case ROWCOL_SHOW: menu_prefill_show(1); break;
  default: break;
  }
}

static void rowcol_cols(int item, int n) {
  rowcol_name_step(item, n, "column");
  switch (item) {
  case ROWCOL_INSERT: make_col_gaps(cursor_col, n); break;
  case ROWCOL_APPEND: for (int i = 0; i < n; i++) append_col(); break;
  case ROWCOL_DELETE: remove_cols(cursor_col, n); break;
  case ROWCOL_PULL: for (int i = 0; i < n; i++) pull_cols(); break;
  case ROWCOL_REMOVE:
    valueize_range(0, cursor_col, table.last_row, rowcol_last(cursor_col, n, table.alloc_cols));
    modified = 1;
    break;
  case ROWCOL_HIDE: hide_cols(n); break;
  case ROWCOL_SHOW: menu_prefill_show(0); break;
  default: break;
  }
}

// Format: pre-fills the format statement for the cursor column (and count - 1 more)
// and shows the cursor column's width and precision, without the bell.
static void rowcol_format(int n) {
  char line[64];
  char first[4];
  snprintf(first, sizeof first, "%s", column_name(cursor_col));
  if (n == 1) {
    snprintf(line, sizeof line, "format [for column] %s ", first);
  } else {
    int last = rowcol_last(cursor_col, n, MAX_TABLE_COLS);  // no column beyond ZZ to name
    snprintf(line, sizeof line, "format [for columns] %s:%s ", first, column_name(last));
  }
  menu_prefill_line(line);
  char note[64];
  snprintf(note, sizeof note, "Current format is %d %d", table.col_width[cursor_col],
           table.col_precision[cursor_col]);
  clear_rows(1, 1);
  draw_text(1, 0, note, int(strlen(note)), TEXT_NORMAL);
  screen_flush();
  message_shown = 1;
}

int rowcol_menu(int item) {
  bool shown = item < 0;
  if (shown)
    item = menu_action(rowcol_menu_items, run_menu(rowcol_menu_items, ROWCOL_MENU_ITEMS));
  if (item == 0)
    return shown ? MENU_BACK : MENU_DONE;
  if (item == ROWCOL_FILTER) {
    data_filter_prompts();
    return MENU_DONE;
  }
  if (item == ROWCOL_FORMAT) {
    rowcol_format(rowcol_count(MAX_TABLE_COLS));
    return MENU_DONE;
  }
  if (item < ROWCOL_INSERT || item > ROWCOL_SHOW)
    return MENU_DONE;
  int choice = menu_action(rowcol_choice_items, run_menu(rowcol_choice_items, ROWCOL_CHOICE_ITEMS));
  int result = MENU_DONE;
  if (choice == CHOICE_ROW)
    rowcol_rows(item, rowcol_count(MAX_TABLE_ROWS));
  else if (choice == CHOICE_COLUMN)
    rowcol_cols(item, rowcol_count(MAX_TABLE_COLS));
  else
    result = rowcol_menu(-1);  // ESC steps back to the full menu
  if (item == ROWCOL_HIDE)
    modified++;
  return result;
}
