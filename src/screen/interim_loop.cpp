// TEMPORARY: a small command loop (redraw, exposure and resizing through get_key,
// cursor keys, ^L, help, q quits) until the real command loop replaces this file.
#include "formula/formula.h"
#include "frontend.h"
#include "screen/help.h"
#include "screen/screen.h"
#include "screen/session.h"
#include "sheet/sheet.h"

static void interim_move(int drow, int dcol) {
  int row = cursor_row + drow, col = cursor_col + dcol;
  check_bounds(&row, &col);
  cursor_row = row;
  cursor_col = col;
}

static void interim_key(int key) {
  switch (key) {
  case 'q': case 'C' & 0x1f: loop_running = 0; break;
  case 'h': case KEY_LEFT: interim_move(0, -1); break;
  case 'l': case ' ': case KEY_RIGHT: interim_move(0, 1); break;
  case 'j': case KEY_DOWN: interim_move(1, 0); break;
  case 'k': case KEY_UP: interim_move(-1, 0); break;
  case 'L' & 0x1f: redraw_all++; break;
  case '?': show_help(); break;
  default: break;
  }
}

void main_loop() {
  loop_running = 1;
  while (loop_running) {
    int changed = 0;
    if (autocalc && changed_count) {
      changed = recalc();
      changed_count = 0;
    }
    update_screen(changed);
    if (!message_shown)
      clear_rows(1, 1);
    message_shown = 0;
    interim_key(get_key());
  }
}
