// The clipboard keys of the command loop: y copies the highlighted range (or the
// cursor cell) to the window's selections as tab-separated text; Y and the middle
// button put the text of a selection into cells, as a CSV or TSV file's fields go in.
#include <cstring>
#include "files/csv.h"
#include "frontend.h"
#include "loop/keys_loop.h"
#include "session/session.h"
#include "session/window.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// "B2" for one cell, else the range's corners.
static const char *clipboard_range_name(int row1, int col1, int row2, int col2) {
  if (row1 == row2 && col1 == col2)
    return cell_name(row1, col1);
  return range_text(row1, col1, row2, col2);
}

void copy_to_clipboard() {
  CellRect r = rect_sorted(cursor_row, cursor_col, cursor_row, cursor_col);
  if (range_select) {
    r = rect_sorted(anchor_row, anchor_col, cursor_row, cursor_col);
    range_select = 0;
  }
  size_t length;
  char *text = csv_range_text(r.r1, r.c1, r.r2, r.c2, '\t', &length);
  int owned = window_own_selection(text, length);
  zarnxfree(text);
  if (!owned) {
    show_error("Cannot take the clipboard");
    return;
  }
  show_error("Copied %s", clipboard_range_name(r.r1, r.c1, r.r2, r.c2));
}

// The one place where pasted text changes cells; result is the check's.
static void clipboard_put(const char *text, size_t length, int separator, CsvResult *result) {
  csv_put_checked(text, length, separator, cursor_row, cursor_col, result);
}

// Checks the text and the target cells, then puts it in at the cursor.
static void clipboard_paste_text(const char *text, size_t length) {
  int separator = csv_guess_separator(text, length);
  CsvResult result{};
  if (csv_check_text(text, length, separator, cursor_row, cursor_col, &result) != 0) {
    show_error("%s (line %d of the pasted text)", csv_error_text(result.error), result.line);
    return;
  }
  if (result.rows == 0 || result.cols == 0) {
    show_error("Nothing to paste");
    return;
  }
  if (check_locked_range(cursor_row, cursor_col, cursor_row + result.rows - 1,
                         cursor_col + result.cols - 1)) {
    show_error("Locked cells encountered. Nothing changed");
    return;
  }
  clipboard_put(text, length, separator, &result);
  const char *rows_s = result.rows == 1 ? "" : "s", *cols_s = result.cols == 1 ? "" : "s";
  const char *at = cell_name(cursor_row, cursor_col);
  undo_name_step("paste %d row%s, %d column%s at %s", result.rows, rows_s, result.cols, cols_s, at);
  show_error("Pasted %d row%s, %d column%s at %s", result.rows, rows_s, result.cols, cols_s, at);
}

void paste_selection(SelectionId which) {
  size_t length;
  int why;
  char *text = window_paste_text(which, &length, &why);
  if (!text) {
    if (why == PASTE_NO_OWNER)
      show_error("Nothing to paste");
    else if (why == PASTE_NO_TEXT)
      show_error("The clipboard holds no text");
    else if (why == PASTE_TOO_BIG)
      show_error("The clipboard's text is too big to paste");
    else
      show_error("No answer from the clipboard's owner");
    return;
  }
  clipboard_paste_text(text, length);
  zarnxfree(text);
}
