// The command keys of the command loop: entries and edits of the cursor cell,
// the pre-filled format, goto and set lines, motions, and the keys bound to
// menu items. One flat switch; the work is in keys_cells.cpp and elsewhere.
#include <cstdio>
#include <cstring>
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"
#include "menus/menu_prefill.h"
#include "menus/menus.h"
#include "session/editor.h"
#include "session/help.h"
#include "loop/keys_loop.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// 0-9, +, -, . starting a numeric entry: "let B3 = 5" in insert mode.
static void numeric_entry_key(int c) {
  char fmt[32];
  snprintf(fmt, sizeof fmt, "let %%s = %c", c);
  if (prefill_assignment(fmt))
    numeric_entry = 1;
}

// e and E: the cell's let or label line, built by the expression printer.
static void edit_cell_key(int c) {
  if (check_locked_cell(cursor_row, cursor_col))
    return;
  if (c == 'e')
    edit_line_let(cursor_row, cursor_col);
  else
    edit_line_label(cursor_row, cursor_col);
  line_pos = (int)strlen(line_buf);
  set_edit_mode();
}

// F: the cell's picture format, ready to edit.
static void format_string_key() {
  Cell *cell = cell_peek(cursor_row, cursor_col);
  char text[LINE_BUF_SIZE];
  const char *name = cell_name(cursor_row, cursor_col);
  const char *format = cell ? cell_format(cell) : nullptr;
  if (format) {
    // The format may be longer than a typed line (read from a file): the line
    // holds it whole, so that RETURN does not store a cut format.
    size_t size = strlen(name) + strlen(format) + 32;
    char *whole = static_cast<char *>(zarnxmalloc(size));
    snprintf(whole, size, "fmt [format] %s \"%s", name, format);
    prefill_line(whole, 0);
    zarnxfree(whole);
  } else {
    snprintf(text, sizeof text, "fmt [format] %s \"", name);
    prefill_line(text, 1);
  }
}

// f: the column format line for count columns from the cursor column.
// The columns of the f line: its pre-filled start for the cursor column (and the
// count of columns it was given), which the line keeps while the cursor moves.
static char format_line_start[64];
static int format_line_count = 1;

static void format_line_build(char *text, int size) {
  char first[8];
  snprintf(first, sizeof first, "%s", column_name(cursor_col));
  if (format_line_count == 1) {
    snprintf(text, size, "format [for column] %s ", first);
  } else {
    int last = cursor_col + format_line_count - 1;
    if (last >= MAX_TABLE_COLS)
      last = MAX_TABLE_COLS - 1;
    snprintf(text, size, "format [for columns] %s:%s ", first, column_name(last));
  }
}

static void format_line_show_current() {
  show_error("Current format is %d %d %d", table.col_width[cursor_col], table.col_precision[cursor_col],
             table.col_format[cursor_col]);
}

static void column_format_key() {
  format_line_count = count;
  format_line_build(format_line_start, sizeof format_line_start);
  prefill_line(format_line_start, 1);
  format_line_show_current();
}

void format_line_follow() {
  size_t n = strlen(format_line_start);
  if (line_pos < 0 || !n || strncmp(line_buf, format_line_start, n) != 0)
    return;  // no f line, or its columns were edited: they stay as written
  char start[sizeof format_line_start], text[LINE_BUF_SIZE];
  format_line_build(start, sizeof start);
  int pos = line_pos < int(n) ? line_pos : line_pos + int(strlen(start)) - int(n);
  snprintf(text, sizeof text, "%s%s", start, line_buf + n);
  editor_prefill(text);
  if (pos < line_pos)
    line_pos = pos;
  snprintf(format_line_start, sizeof format_line_start, "%s", start);
  format_line_show_current();
}

static void set_key() {
  prefill_line("set ", 1);
  show_error("Options:byrows,bycols,iterations=n,tblstyle=(0|tbl|latex|slatex|tex|frame),<MORE>");
}

// J and L: a screen on from the cursor. On the titles they measure from the first
// row (column) that scrolls, and the title rows take their lines from the screen.
static void page_down_key() {
  int from = cursor_row < view_title_rows ? top_row : cursor_row;
  move_down(from - cursor_row + screen_lines - (from - top_row) - 3 - view_title_lines);
}

static void page_right_key() {
  int from = cursor_col < view_title_cols ? left_col : cursor_col;
  move_right(from - cursor_col + cols_shown - (from - left_col) + 1);
}

static void recalc_key() {
  recalc();
  changed_count = 0;
  loop_redraw = 1;
}

// The keys that run an item of the Column/Row or File menu directly.
static int menu_item_of(const char *keys, int c) {
  const char *hit = c > 0 && c < 128 ? strchr(keys, c) : nullptr;
  return hit ? (int)(hit - keys) + 1 : 0;
}

static void other_key(int c) {
  if (int item = menu_item_of("iadpvzs", c))
    rowcol_menu(item);
  else if (int item = menu_item_of("GPWTMRD", c))
    file_menu(item);
  else if (c >= 0 && c < 128)
    show_error("No such command (%c)", c);
  else
    show_error("Weird character, decimal %d\n", c);
}

void command_key(int c) {
  switch (c) {
  case '=': prefill_assignment("let %s = "); break;
  case '"': prefill_assignment("label %s = \""); break;
  case '<': prefill_assignment("leftstring %s = \""); break;
  case '>': prefill_assignment("rightstring %s = \""); break;
  case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8':
  case '9': case '+': case '-': case '.':
    numeric_entry_key(c);
    break;
  case 'e': case 'E': edit_cell_key(c); break;
  case 'F': format_string_key(); break;
  case 'f': column_format_key(); break;
  case 'g': prefill_line("goto [v] ", 1); break;
  case 'S': set_key(); break;
  case '@': recalc_key(); break;
  case '/': main_menu(); break;
  case '?': show_help(); break;
  case '!': shell_escape(); break;
  case ':': break;
  case ' ': case 'l': move_right(count); break;
  case 'h': move_left(count); break;
  case 'j': move_down(count); break;
  case 'k': move_up(count); break;
  case 'H': move_left(cursor_col - left_col + 2); break;
  case 'L': page_right_key(); break;
  case 'J': case KEY_NEXT: page_down_key(); break;
  case 'K': case KEY_PRIOR: move_up(cursor_row - top_row + 4); break;
  case KEY_HOME: move_home(); break;
  case '^': move_to_row_zero(); break;
  case '#': move_to_last_filled_row(); break;
  case '$': move_to_last_filled_col(); break;
  case 'w': next_filled_cell(count); break;
  case 'b': prev_filled_cell(count); break;
  case 'm': mark_row = cursor_row; mark_col = cursor_col; break;
  case 'c': copy_marked_cell(); break;
  case 'x': erase_cells(); break;
  case 'u': undo_key(count); break;
  case 'U': redo_key(count); break;
  case 'r': range_prompt(); break;
  case 'o': data_sort_prompts(); break;
  case 'V': data_filter_prompts(); break;
  case '%': data_replace_prompts(); break;
  case 't': data_titles_at_cursor(); break;
  case 'y': copy_to_clipboard(); break;
  case 'Y': paste_selection(SELECTION_CLIPBOARD); break;
  case 'q': case 'Q': loop_running = 0; break;
  default: other_key(c); break;
  }
}
