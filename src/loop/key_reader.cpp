// The command loop's key reader: it reads through the session's event waits, moves
// the cursor on a click (button 2 then pastes PRIMARY there) and opens the main menu
// on button 3. Start at get_key.
#include <cstring>
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"
#include "loop/keys_loop.h"
#include "session/editor.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// --- the pointer ---

// The sheet column under text column x: the first sheet column is hit from one
// column right of the row numbers on. The walk passes the title columns, then the
// scrolled ones, passes hidden columns and ends on the table's last column when
// everything beyond is hidden.
static int click_column(int x) {
  int threshold = row_margin + 1;
  if (left_col > view_title_cols && x < threshold)
    return left_col - 1;
  for (int col = 0; col < view_title_cols; col++) {
    if (!table.col_is_hidden[col])
      threshold += table.col_width[col];
    if (threshold > x)
      return col;
  }
  int row = cursor_row;
  for (int col = left_col;; col++) {
    if (col >= MAX_TABLE_COLS)
      return MAX_TABLE_COLS - 1;
    int checked = col;
    check_bounds(&row, &checked);
    if (checked != col)
      return checked;  // the table could not grow that far
    if (!table.col_is_hidden[col])
      threshold += table.col_width[col];
    if (threshold > x)
      return col;
  }
}

// The sheet row under text row y, in the same way (rows start at text row 4).
static int click_row(int y) {
  int threshold = 4;
  if (top_row > view_title_rows && y < threshold)
    return top_row - 1;
  for (int row = 0; row < view_title_rows; row++) {
    if (!table.row_is_hidden[row])
      threshold += 1;
    if (threshold > y)
      return row;
  }
  int col = cursor_col;
  for (int row = top_row;; row++) {
    if (row >= MAX_TABLE_ROWS)
      return MAX_TABLE_ROWS - 1;
    int checked = row;
    check_bounds(&checked, &col);
    if (checked != row)
      return checked;
    if (!table.row_is_hidden[row])
      threshold += 1;
    if (threshold > y)
      return row;
  }
}

// What a click changed is shown at once, recalculated first as the command loop
// would: the loop draws again only after the next key.
static void click_redraw() {
  int changed = changed_count != 0;
  if (changed && autocalc) {
    recalc();
    changed_count = 0;
  }
  update_screen(changed);
}

// A click ends a line being edited (entering it, as RETURN does) and moves the
// cursor; with no line it only moves the cursor.
void click_to_cell(int row, int col) {
  if (line_pos >= 0)
    editor_submit();  // the line's statement is its own undo step
  numeric_entry = 0;
  cursor_col = click_column(col);
  cursor_row = click_row(row);
  click_redraw();
}

static int key_button_press(const WindowEvent *event) {
  if (event->button == 3) {
    undo_begin_step(nullptr);  // a menu action is one step
    main_menu();
    undo_end_step();
    draw_top_line();
    return loop_running ? int(KEY_NONE) : 'q';
  }
  click_to_cell(event->row, event->col);
  if (event->button == 2 && event->window == WINDOW_MAIN) {
    undo_begin_step(nullptr);  // the paste is one step
    paste_selection(SELECTION_PRIMARY);
    undo_end_step();
    click_redraw();
  }
  return KEY_NONE;
}

// Text pasted into a line being edited goes into the line at the cursor: its first
// line, other control characters as blanks.
static void key_paste_into_line() {
  size_t length;
  int why;
  char *text = window_paste_text(SELECTION_CLIPBOARD, &length, &why);
  if (!text)
    return;
  text[strcspn(text, "\r\n")] = '\0';
  for (char *p = text; *p; p++)
    if (static_cast<unsigned char>(*p) < ' ')
      *p = ' ';
  editor_insert_text(text);
  zarnxfree(text);
  draw_top_line();
}

// Text pasted into the window (a terminal's paste) goes into a line being edited,
// else into cells from the cursor, as Y puts the clipboard's there.
static int key_paste() {
  if (line_pos >= 0) {
    key_paste_into_line();
    return KEY_NONE;
  }
  undo_begin_step(nullptr);  // the paste is one step
  paste_selection(SELECTION_CLIPBOARD);
  undo_end_step();
  update_screen(0);
  return KEY_NONE;
}

// --- the reader ---

// The key code an event gives, or KEY_NONE when reading goes on.
static int key_from_event(const WindowEvent *event) {
  switch (event->kind) {
  case EVENT_BUTTON: return key_button_press(event);
  case EVENT_KEY: return event->key;
  case EVENT_PASTE: return key_paste();
  default:
    serve_screen_event(event);  // exposure, resize; pointer motion and the rest pass
    return KEY_NONE;
  }
}

// The bytes after the first of a character beyond ASCII typed while a line is
// edited: the editor takes a character byte by byte, as its repeat buffer replays
// it. Elsewhere such a key is one key, its code the ISO 8859-1 one where there is
// one (its "Weird character" message once).
static struct {
  char bytes[8];
  int n, next;
} key_pending;

int get_key() {
  if (key_pending.next < key_pending.n)
    return static_cast<signed char>(key_pending.bytes[key_pending.next++]);
  for (;;) {
    WindowEvent event = wait_event();
    int key = key_from_event(&event);
    if (key == KEY_NONE)
      continue;
    if (event.kind == EVENT_KEY && event.text_len > 1 && line_pos >= 0) {
      key_pending.n = event.text_len;
      key_pending.next = 1;
      memcpy(key_pending.bytes, event.text, event.text_len);
      return static_cast<signed char>(event.text[0]);
    }
    return key;
  }
}
