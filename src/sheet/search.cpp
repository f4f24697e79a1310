// Goto and search: jumping to a cell, searching the used extent for a value, an
// error state or a label, and repeating the last of these (the last-search record).
#include <algorithm>
#include <cstring>
#include "frontend.h"
#include "sheet/cursor.h"
#include "sheet/sheet.h"

// ---- the last-search record ----

enum { LAST_NONE = 0, LAST_VALUE = 1, LAST_TEXT = 2, LAST_CELL = 3 };

static struct {
  int kind;        // LAST_*
  double value;    // LAST_VALUE: the number searched for
  int error_mode;  // LAST_VALUE: 0 a number, EVAL_ERROR or EVAL_INVALID cells
  char *text;      // LAST_TEXT: owned (zarnxmalloc) text searched for
  int row, col;    // LAST_CELL: target of the goto
} last_search;

void reset_last_search() {
  if (last_search.kind == LAST_TEXT && last_search.text)
    zarnxfree(last_search.text);
  last_search.text = nullptr;
  last_search.kind = LAST_NONE;
  last_search.error_mode = 0;
}

// ---- goto ----

// A target outside the table is brought into it (growing it when it can).
void goto_cell(int row, int col) {
  check_bounds(&row, &col);
  cursor_row = row;
  cursor_col = col;
  reset_last_search();
  last_search.kind = LAST_CELL;
  last_search.row = row;
  last_search.col = col;
}

// ---- the search walk ----

// What a search looks for; `matches` says whether an existing cell qualifies.
struct SearchTarget {
  int kind;  // LAST_VALUE or LAST_TEXT
  double value;
  int error_mode;
  const char *text;
};

static bool search_matches(const SearchTarget &t, const Cell *cell) {
  if (t.kind == LAST_TEXT)
    return cell->label && t.text && strcmp(cell->label, t.text) == 0;
  if (!(cell->flags & CELL_VALID))
    return false;
  if (t.error_mode == 0)
    return cell->value == t.value;
  return cell->error == t.error_mode;
}

// The next position of the used extent in reading order, wrapping from its last row
// to row 0; hidden rows are skipped, but not past the last used row.
static void search_step(int *row, int *col, int last_row, int last_col) {
  if (*col < last_col) {
    (*col)++;
    return;
  }
  *col = 0;
  if (*row >= last_row) {
    *row = 0;
    return;
  }
  (*row)++;
  while (*row < last_row && table.row_is_hidden[*row])
    (*row)++;
}

// Walks the used extent from the cursor, never examining the start cell, and puts the
// cursor on the first match. The walk ends after one full round even when the start
// lies in a hidden row that the steps never come back to.
static bool search_walk(const SearchTarget &t) {
  int last_row = std::clamp(table.last_row, 0, table.alloc_rows - 1);
  int last_col = std::clamp(table.last_col, 0, table.alloc_cols - 1);
  int row = cursor_row > last_row ? std::max(last_row - 1, 0) : std::max(cursor_row, 0);
  int col = cursor_col > last_col ? std::max(last_col - 1, 0) : std::max(cursor_col, 0);
  int start_row = row, start_col = col;
  long round = (long)(last_row + 1) * (last_col + 1);
  for (long steps = 0; steps < round; steps++) {
    search_step(&row, &col, last_row, last_col);
    if (row == start_row && col == start_col)
      return false;
    const Cell *cell = cell_peek(row, col);
    if (cell && !table.col_is_hidden[col] && search_matches(t, cell)) {
      cursor_row = row;
      cursor_col = col;
      return true;
    }
  }
  return false;
}

// ---- searches ----

void search_value(double value, int error_mode) {
  reset_last_search();
  last_search.kind = LAST_VALUE;
  last_search.value = value;
  last_search.error_mode = error_mode;
  SearchTarget t = {LAST_VALUE, value, error_mode, nullptr};
  if (search_walk(t))
    return;
  if (error_mode == 0)
    show_error("Number not found");
  else
    show_error("no %s cell found", error_mode == EVAL_ERROR ? "ERROR" : "INVALID");
}

void search_text(char *text) {
  reset_last_search();
  last_search.kind = LAST_TEXT;
  last_search.text = text;
  SearchTarget t = {LAST_TEXT, 0.0, 0, text};
  if (!search_walk(t))
    show_error("String not found");
}

// A repeated search starts from the cursor, which the last success left on its
// match, so it finds the next one.
void go_last() {
  switch (last_search.kind) {
  case LAST_NONE:
    show_error("Nothing to repeat");
    break;
  case LAST_VALUE:
    search_value(last_search.value, last_search.error_mode);
    break;
  case LAST_TEXT:
    last_search.kind = LAST_NONE;  // the reset inside must not release the text
    search_text(last_search.text);
    break;
  case LAST_CELL:
    goto_cell(last_search.row, last_search.col);
    break;
  default:
    show_error("go_last: internal error");
    break;
  }
}
