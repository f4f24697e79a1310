// The main menu of "/" and mouse button 3, the top of the menu tree: one word per
// subsystem, Quit, and Undo and Redo last. A submenu cancelled steps back here.
#include "frontend.h"
#include "graphs/graphs.h"
#include "loop/keys_loop.h"
#include "menus/menu_layout.h"
#include "menus/menus.h"
#include "session/session.h"
#include "sheet/undo.h"

// Shows the main menu once and runs the choice: MENU_BACK when a submenu it opened
// was cancelled.
static int main_menu_once() {
  switch (menu_action(main_menu_items, run_menu(main_menu_items, MAIN_MENU_ITEMS))) {
  case MAIN_RANGE: return range_menu(-1);
  case MAIN_ROWCOL: return rowcol_menu(-1);
  case MAIN_OPTION: return option_menu(-1);
  case MAIN_FILE: return file_menu(-1);
  case MAIN_GRAPH: return graph_menu();
  case MAIN_MATRIX: return matrix_menu();
  case MAIN_QUIT: loop_running = 0; break;  // the caller runs the quit path
  case MAIN_UNDO: undo_key(1); break;
  case MAIN_REDO: redo_key(1); break;
  default: draw_top_line(); break;          // cancelled
  }
  return MENU_DONE;
}

void main_menu() {
  while (main_menu_once() == MENU_BACK) {
  }
}
