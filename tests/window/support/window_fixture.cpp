// Start-up state of a window session (window_fixture.h).
#include "window_fixture.h"
#include <cstdio>
#include "formula/formula.h"
#include "engine_reset.h"
#include "formula/lexer.h"
#include "frontend.h"
#include "session/editor.h"
#include "loop/keys_loop.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"

// The old table is dropped before grow_table creates the new one. screen_exposed is set here
// without an event, so a test of the first exposure must clear it after this call.
void reset_window_session(int cols, int lines) {
  flush_pull_buffer();
  clear_range_names();
  engine_drop_table();
  engine_reset_options();
  editor_reset();
  fake_window_reset(cols, lines);
  grow_table(TABLE_CREATE, 0, 0);
  redraw_all = 0;
  changed_count = 0;
  modified = 0;
  range_select = numeric_entry = 0;
  loop_running = 0;
  count = 1;
  mark_row = mark_col = 0;
  show_expr_cells = show_formulas = 0;
  count_state = next_count_state = -1;
  next_count = 1;
  keep_count = 0;
  loop_redraw = 0;
  top_row = left_col = 0;
  title_text[0] = '\0';
  screen_exposed = 1;
  reset_last_search();
}

// Text beyond line_buf_size - 1 bytes is cut silently. line_pos goes back to -1, no line being
// edited, once the parse is done; modified keeps what the command left.
void run_line(const char *text) {
  snprintf(line_buf, line_buf_size, "%s", text);
  line_pos = 0;
  parse_line();
  line_pos = -1;
  recalc();
  changed_count = 0;
}

// redraw_all is raised first because update_screen(0) alone draws only what changed.
void redraw_screen() {
  redraw_all++;
  update_screen(0);
}
