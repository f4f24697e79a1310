// Cell access shared by the matrix operations: reading numbers, keeping copies of
// template cells across the erase of the result area, and writing result cells.
#pragma once
#include "matrix/matrix.h"

struct Cell;

// Asks one prompt; returns the answer in buf (which must hold the prompt too), or
// null when it was cancelled.
char *matrix_ask(char *buf, int bufsize, const char *prompt, int answer_size);
// The value of an existing cell holding a valid number; 0 when there is none.
int matrix_number(int row, int col, double *value);
// A detached copy of the cell at a slot (references unmoved), or null when empty.
Cell *matrix_snapshot(int row, int col);
void matrix_free_snapshot(Cell *copy);
// Looks up and clears the result cell at (row, col); when tmpl is not null it
// becomes tmpl's copy moved from (trow, tcol), and with has_value its value is
// set. Locked result cells are left alone.
void matrix_write(int row, int col, const Cell *tmpl, int trow, int tcol, int has_value, double value);
// Moves the result area to the pull buffer before the results are written; the
// undo step is named "<what> into <area>".
void matrix_erase(const CellRect &area, const char *what);
// After the results: references re-resolved, the sheet marked changed.
void matrix_done();
// The three prompts of add, subtract and multiply (1st, 2nd, result range). -1
// after "Input syntax error" at the first answer that does not parse.
int matrix_ask_operands(CellRect rect[3]);
