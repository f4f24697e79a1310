// Definitions of the interactive session's state declared in session.h (the loop's
// run flag and count, range selection, numeric entry, the mark and the one-shot
// display flags), with start-up values.
#include "session/session.h"

int loop_running;
int count = 1;
int range_select;
int numeric_entry;
int mark_row, mark_col;
int show_expr_cells;
int show_formulas;
int terminal_mouse;
