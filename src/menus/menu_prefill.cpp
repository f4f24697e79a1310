// Pre-filling the command line for the menu items, in its three strengths.
#include "menus/menu_prefill.h"
#include "frontend.h"
#include "session/editor.h"
#include "session/session.h"

void menu_prefill_line(const char *text) { editor_prefill(text); }

void menu_prefill_insert(const char *text) {
  editor_prefill(text);
  set_insert_mode();
  draw_top_line();
}

void menu_prefill_range(const char *text) {
  editor_prefill(text);
  range_select = 1;
  anchor_row = cursor_row;
  anchor_col = cursor_col;
  anchor_set = 1;
  set_insert_mode();
  draw_top_line();
}
