// TEMPORARY: a placeholder for the matrix menu until it is built; its developer
// deletes this file.
#include "frontend.h"
#include "matrix/matrix.h"

void matrix_menu() { show_error("Matrix operations are not available yet"); }
