// The data commands over the rows of a range: sorting them by key columns and
// showing only the rows whose condition holds. Each runs as one statement, so the
// undo history keeps it as one step. Replacing text is formula/replace_text.h's.
#pragma once
#include "sheet/sheet.h"

struct ExprNode;

// --- sort (sort_rows.cpp) ---

enum { SORT_MAX_KEYS = 16 };

// One key of a sort: a column of the sheet and its order.
struct SortKey {
  int col;
  bool descending;
};

// Reads a list of keys such as "C desc, A": column letters, each optionally
// followed by "asc" (the default) or "desc" in any case, separated by commas.
// Returns the number of keys, or 0 when the text is not such a list (then
// *problem names what is wrong). Columns are not checked against any range.
int sort_keys_read(const char *text, SortKey keys[SORT_MAX_KEYS], const char **problem);

// The keys written back, as the message shows them ("C desc, A"); static buffer.
const char *sort_keys_text(const SortKey keys[], int n);

// Sorts the rows of the rectangle between the corners by the keys, which must be
// columns of the rectangle: numbers before labels before cells in error, labels by
// code point once case is folded, empty keys last in either order; equal keys keep
// their order. The contents move (values, formulas, labels, alignment, formats);
// the cell records stay, so formulas elsewhere keep reading the same places. A
// moved formula's references to its own row inside the rectangle follow the row;
// every other reference stays. A locked cell in the rectangle refuses the sort.
void sort_range(Cell *c1, Cell *c2, const SortKey keys[], int n);

// --- filter (filter_rows.cpp) ---

// Hides every row of the rectangle whose condition does not hold and shows every
// row whose condition holds; rows past the used extent are left alone. The condition is a formula written for the first row
// of the rectangle; for each row it is evaluated with its relative row references
// moved down as far, as a copy there would move them (no cell is created for it).
// It holds when it gives a number other than 0 without an error. The caller keeps
// the condition.
void filter_range(Cell *c1, Cell *c2, ExprNode *condition);

// A count with a comma between each group of three digits ("9,999"); static buffer.
const char *count_text(long n);
