// The matrix menu of the main menu: one operation over ranges, or back to the
// main menu.
#include "matrix/matrix.h"
#include "menus/menus.h"

// ORDER: the switch of matrix_menu.
static const char *const matrix_labels[] = {"Transpose", "Addition", "Subtraction", "Multiplication", "Invert"};
static const char *const matrix_helps[] = {
    "Transpose the matrix",
    "Add two matrices",
    "Subtract the 2nd matrix from the 1st one",
    "Multiply the 1st matrix by the 2nd one",
    "Invert the matrix",
};
static_assert(sizeof matrix_labels == sizeof matrix_helps);

void matrix_menu() {
  switch (run_menu(5, matrix_labels, matrix_helps)) {
  case 0: main_menu(); break;
  case 1: matrix_transpose(); break;
  case 2: matrix_add(); break;
  case 3: matrix_subtract(); break;
  case 4: matrix_multiply(); break;
  case 5: matrix_invert(); break;
  }
}
