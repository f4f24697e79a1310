// The main menu of "/" and mouse button 3: one word per subsystem, Quit, and Undo
// and Redo last.
#include "frontend.h"
#include "graphs/graphs.h"
#include "matrix/matrix.h"
#include "menus/menu_layout.h"
#include "menus/menus.h"
#include "session/session.h"
#include "sheet/undo.h"

void main_menu() {
  switch (menu_action(main_menu_items, run_menu(main_menu_items, MAIN_MENU_ITEMS))) {
  case MAIN_RANGE: range_menu(-1); break;
  case MAIN_ROWCOL: rowcol_menu(-1); break;
  case MAIN_OPTION: option_menu(-1); break;
  case MAIN_FILE: file_menu(-1); break;
  case MAIN_GRAPH: graph_menu(); break;
  case MAIN_MATRIX: matrix_menu(); break;
  case MAIN_QUIT: loop_running = 0; break;  // the caller runs the quit path
  case MAIN_UNDO: undo_key(1); break;
  case MAIN_REDO: redo_key(1); break;
  default: draw_top_line(); break;          // cancelled
  }
}
