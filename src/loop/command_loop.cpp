// The command loop: each cycle recalculates when needed, redraws, clears the
// message line, reads one key and dispatches it. Start at main_loop.
#include <climits>
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"
#include "session/editor.h"
#include "loop/keys_loop.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

int count_state = -1;
int next_count = 1, next_count_state = -1;
int keep_count;
int loop_redraw;

// Step 2 of a cycle: the recalculation, unless a count or a line is in progress.
static void loop_recalc() {
  if (count_state == -1 && line_pos < 0 && autocalc && (changed_count || redraw_all)) {
    if (changed_count)
      loop_redraw = 1;
    message_keep_note(1);  // a warning comes after what the key reported
    recalc();
    message_keep_note(0);
    changed_count = 0;
  } else if (changed_count) {
    loop_redraw = 1;
  }
}

// Whether a digit extends or starts a count rather than being typed or entered.
static int loop_digit_counts() {
  if (!numeric_mode)
    return !(line_pos >= 0 && count_state == -1);
  return count_state != -1;
}

// A digit of a count; '0' outside a count goes to column A instead.
static void loop_count_digit(int c) {
  int digit = c - '0';
  if (count_state == 0) {
    next_count = count > (INT_MAX - 9) / 10 ? count : count * 10 + digit;
  } else if (digit == 0) {
    move_to_col_zero();
    return;
  } else {
    next_count = digit;
  }
  next_count_state = 0;
}

// A key while a line is edited: ')' ends a range selection into the line first.
static void loop_edit_key(int c) {
  if (c == ')' && range_select) {
    insert_range_text();
    range_select = 0;
  }
  editor_key(c);
}

static void loop_dispatch(int c) {
  if (line_pos >= 0 && editor_awaiting_key() && c != 'G' - 64)
    editor_key(c);  // the key a command of the editor reads; ^G still abandons
  else if (c >= 1 && c <= 127 && (c < ' ' || c == 127))
    control_key(c);
  else if (c >= '0' && c <= '9' && loop_digit_counts())
    loop_count_digit(c);
  else if (line_pos >= 0 && range_select && c == 'y')
    copy_to_clipboard();  // the highlighted range; the selection ends
  else if (line_pos >= 0)
    loop_edit_key(c);
  else if (!numeric_mode && (c == '+' || c == '-'))
    increment_cell(c == '+' ? 1 : -1);
  else
    command_key(c);
}

static void loop_cycle() {
  next_count_state = -1;
  next_count = 1;
  keep_count = 0;
  loop_recalc();
  update_screen(loop_redraw);
  loop_redraw = show_expr_cells = show_formulas = 0;
  if (!message_shown)
    clear_rows(1, 1);
  message_shown = 0;
  message_note_forget();
  int c = get_key();
  if (!loop_running)
    return;  // Quit chosen from the pointer menu
  undo_begin_step(nullptr);  // what the key changes, with its count, is one step
  loop_dispatch(c);
  undo_end_step();
  if (!keep_count) {
    count_state = next_count_state;
    count = next_count;
  }
}

void main_loop() {
  loop_running = 1;
  while (loop_running)
    loop_cycle();
}
