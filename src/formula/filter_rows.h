// Showing only the rows of a range whose condition holds: the "filter" statement,
// one step of the undo history. The rows are hidden with the hidden-row flags.
#pragma once
#include "sheet/sheet.h"

struct ExprNode;

// Hides every row of the rectangle whose condition does not hold and shows every
// row whose condition holds; rows past the last one in use are left alone. The
// condition is a formula written for the first row of the rectangle; for each row
// it is evaluated with its relative row references moved down as far, as a copy
// there would move them (no cell is created for it). It holds when it gives a
// number other than 0 without an error. The caller keeps the condition.
void filter_range(Cell *c1, Cell *c2, ExprNode *condition);
