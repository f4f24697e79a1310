// Definitions of the command loop's state declared in session.h (range selection,
// numeric entry, the mark and the one-shot display flags), with start-up values.
#include "session/session.h"

int range_select;
int numeric_entry;
int mark_row, mark_col;
int show_expr_cells;
int show_formulas;
