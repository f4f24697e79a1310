// Definitions of the cursor, the anchor and the options declared in cursor.h, with
// their start-up values.
#include "sheet/cursor.h"

int cursor_row, cursor_col;
int anchor_row, anchor_col;
int anchor_set;
int numeric_mode;
int craction;
int rowlimit = -1, collimit = -1;
int cell_cursor = 1;
int show_top_line = 1;
int title_rows, title_cols;
int terminal_clipboard = 1;
