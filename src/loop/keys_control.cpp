// The control keys of the command loop: cursor keys, counts, the texts ^A, ^V
// and ^W insert into the line, TAB range selection, RETURN, redraws and the ^E
// and ^T prompts.
#include <cctype>
#include <cstdio>
#include <cstring>
#include "formula/formula.h"
#include "formula/lexer.h"
#include "formula/saved_line.h"
#include "frontend.h"
#include "menus/menus.h"
#include "session/editor.h"
#include "loop/keys_loop.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"

static int loop_editing() { return line_pos >= 0; }

// ---------------------------------------------------------------- texts for the line

// ^A: the cursor cell's value with its column's precision.
static void insert_cell_value() {
  if (!loop_editing() || line_pos == 0)
    return;
  Cell *cell = cell_peek(cursor_row, cursor_col);
  if (!cell || !(cell->flags & CELL_VALID))
    return;
  char text[400];
  snprintf(text, sizeof text, "%.*f", table.col_precision[cursor_col], cell->value);
  editor_insert_text(text);
}

// ^V: the cursor cell's name (a range name when one names exactly that cell).
static void insert_cell_name() {
  if (loop_editing() && line_pos > 0)
    editor_insert_text(cell_name(cursor_row, cursor_col));
}

// ^W: the cursor cell's formula text, built in the line with the line kept aside.
static void insert_formula_text() {
  if (!loop_editing() || line_pos == 0)
    return;
  SavedLine saved;
  line_keep(&saved);
  line_buf[0] = '\0';
  line_pos = 0;
  formula_text_of_cell(cursor_row, cursor_col);
  LineKept text = line_buf_keep();
  line_restore(&saved);
  editor_insert_text(text.text);  // as if typed: up to the editor's limit
  zarnxfree(text.text);
}

// TAB while editing: starts a selection at the cursor cell, or ends it by
// writing its range and a blank into the line.
static void tab_in_line() {
  if (!range_select) {
    range_select = 1;
    anchor_row = cursor_row;
    anchor_col = cursor_col;
    anchor_set = 1;
    line_pos = (int)strlen(line_buf);
    return;
  }
  insert_range_text();
  editor_insert_text(" ");
  range_select = 0;
}

// ---------------------------------------------------------------- cursor keys

// ^B ^F ^N ^P: an entry begun with a digit is executed before the cursor moves.
// An entry already abandoned (^G, ESC q) opens no empty line here.
static void cursor_key(int c) {
  if (numeric_entry) {
    if (loop_editing())
      editor_submit();
    numeric_entry = 0;
  }
  switch (c) {
  case 'B' - 64: move_left(count); break;
  case 'F' - 64: move_right(count); break;
  case 'N' - 64: move_down(count); break;
  default: move_up(count); break;
  }
  format_line_follow();
}

// The move after RETURN that craction asks for, with its row or column limit.
static void return_action() {
  if (craction == 1) {
    if (rowlimit >= 0 && cursor_row >= rowlimit) {
      move_right(1);
      cursor_row = 0;
    } else {
      move_down(1);
    }
  } else if (craction == 2) {
    if (collimit >= 0 && cursor_col >= collimit) {
      move_down(1);
      cursor_col = 0;
    } else {
      move_right(1);
    }
  }
}

// RETURN: the line editor's RETURN, then the cursor move of craction.
static void return_key() {
  numeric_entry = 0;
  if (loop_editing())
    editor_key(KEY_CR);
  else
    editor_submit();
  return_action();
}

// ^E: one more key chooses the direction of the end-of-block motion.
static void end_of_block_key() {
  int c = get_key();
  switch (c) {
  case 'B' - 64: case 'H' - 64: case 'h': end_of_block(0, -1); break;
  case 'F' - 64: case '\t': case ' ': case 'l': end_of_block(0, 1); break;
  case 'N' - 64: case 'j': end_of_block(1, 0); break;
  case 'P' - 64: case 'k': end_of_block(-1, 0); break;
  case KEY_ESC: case 'G' - 64: break;
  default: show_error("Invalid ^E command"); break;
  }
}

// ^L (and ^R): a full redraw with the cursor row brought to mid-screen.
static void redraw_key() {
  redraw_all++;
  int half = (screen_lines - 4) / 2;
  if (cursor_row > half)
    top_row = cursor_row - half;
}

// ---------------------------------------------------------------- toggles

// ^T p: the mouse of a terminal screen (a window always has its pointer).
static void toggle_terminal_mouse() {
  terminal_mouse = !terminal_mouse;
  show_error(terminal_mouse ? "Mouse in the terminal on" : "Mouse in the terminal off");
}

// ^T: one more key chooses the option to toggle (the option menus' items).
static void toggle_prompt() {
  show_error("Toggle: a:auto,c:cell,e:ext funcs,n:numeric,t:top,x:encrypt,$:pre-scale,<MORE>");
  int c = get_key();
  prompt_line_done();
  switch (c >= 0 && c < 128 ? tolower(c) : c) {
  case 'a': case 'm': option_menu(OPTION_AUTO); break;
  case 'n': option_menu(OPTION_NUMERIC); break;
  case 't': option_menu(OPTION_TOP); break;
  case 'c': option_menu(OPTION_CELL); break;
  case 'x': option_menu(OPTION_ENCRYPT); break;
  case 'l': option_menu(OPTION_AUTOLABEL); break;
  case '$': more_options_menu(MORE_PRESCALE); break;
  case 'e': more_options_menu(MORE_EXTFUN); break;
  case 'r': more_options_menu(MORE_NL_ACTION); break;
  case 'z': more_options_menu(MORE_LIMITS); break;
  case 'p': toggle_terminal_mouse(); break;
  case KEY_ESC: case 'G' - 64: break;
  default: show_error("Invalid toggle command"); break;
  }
}

// ---------------------------------------------------------------- the table

void control_key(int c) {
  switch (c) {
  case 'A' - 64: insert_cell_value(); break;
  case 'B' - 64: case 'F' - 64: case 'N' - 64: case 'P' - 64: cursor_key(c); break;
  case 'C' - 64: loop_running = 0; break;
  case 'D' - 64: case KEY_ESC: editor_key(c); break;
  case 'E' - 64: end_of_block_key(); break;
  case 'G' - 64:
    editor_abandon();
    clear_rows(1, 1);
    break;
  case 'H' - 64: case 127:
    if (loop_editing())
      editor_key(KEY_CTRL_H);
    else
      move_left(count);
    break;
  case '\t':
    if (loop_editing())
      tab_in_line();
    else
      move_right(count);
    break;
  case KEY_LF: case KEY_CR: return_key(); break;
  case 'L' - 64: redraw_key(); break;
  case 'Q' - 64: case 'S' - 64: break;
  case 'R' - 64: show_expr_cells = 1; redraw_key(); break;
  case 'T' - 64: toggle_prompt(); break;
  case 'U' - 64:
    next_count = count > (1 << 28) ? count : count * 4;
    next_count_state = 1;
    break;
  case 'V' - 64: insert_cell_name(); break;
  case 'W' - 64: insert_formula_text(); break;
  case 'X' - 64: redraw_all++; show_formulas = 1; break;
  default: show_error("No such command (^%c)", c + 64); break;
  }
}
