// Sorting the rows of a range by key columns, and the counts of the data commands'
// messages. A sort runs as one statement, so the undo history keeps it as one step.
// Filtering rows is formula/filter_rows.h's, replacing text formula/replace_text.h's.
#pragma once
#include "sheet/sheet.h"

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

// A count with a comma between each group of three digits ("9,999"); static buffer.
const char *count_text(long n);
