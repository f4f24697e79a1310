// Replacing text in the labels of a range, and in its formulas' texts when asked:
// the "replace" statement. One statement, so one step of the undo history.
#pragma once
#include "sheet/sheet.h"

// Replaces every occurrence of old_text (not empty) by new_text, left to right,
// in the labels of the rectangle's cells (not the results of string formulas);
// with formulas non-zero also in the text of every formula, which must still
// read as a formula afterwards (else the cell is left as it was and counted).
// Locked cells are left and counted. The message says how many replacements
// were made in how many cells, and what was left.
void replace_text(const char *old_text, const char *new_text, CellRect r, int formulas);

// Reads text (not line_buf itself) as one formula with the parser, line_buf and
// the parser's state kept aside meanwhile: the tree, or null when it does not read
// as a formula. With quiet non-zero a failure shows and counts no parse error.
ExprNode *formula_from_text(const char *text, int quiet);
