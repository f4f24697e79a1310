// Pre-filling the command line, the one way menu items and command keys start a
// statement for the user to complete: the editor takes the text, in the mode asked.
#include "menus/menu_prefill.h"
#include "formula/lexer.h"
#include "frontend.h"
#include "sheet/sheet.h"
#include "session/editor.h"
#include "session/session.h"

void menu_prefill_line(const char *text) { editor_prefill(text); }

void prefill_line(const char *text, int insert) {
  editor_prefill(text);
  if (insert)
    set_insert_mode();
  else
    set_edit_mode();
}

void menu_prefill_show(int rows) {
  char text[LINE_BUF_SIZE];
  if (rows ? show_rows_text(text, sizeof text) : show_cols_text(text, sizeof text))
    menu_prefill_line(text);
  else
    show_error(rows ? "No hidden rows to show" : "No hidden columns to show");
}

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
