// The matrix menu of the main menu: one operation over ranges, or back to the
// main menu.
#include "matrix/matrix.h"
#include "menus/menus.h"

int matrix_menu() {
  switch (menu_action(matrix_menu_items, run_menu(matrix_menu_items, MATRIX_MENU_ITEMS))) {
  case 0: return MENU_BACK;
  case MATRIX_TRANSPOSE: matrix_transpose(); break;
  case MATRIX_ADD: matrix_add(); break;
  case MATRIX_SUBTRACT: matrix_subtract(); break;
  case MATRIX_MULTIPLY: matrix_multiply(); break;
  case MATRIX_INVERT: matrix_invert(); break;
  }
  return MENU_DONE;
}
