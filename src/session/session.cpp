// Definitions of the session state declared in session.h, with start-up values.
#include "session/session.h"

int cursor_row, cursor_col;
int anchor_row, anchor_col;
int anchor_set;
int numeric_mode;
int craction;
int rowlimit = -1, collimit = -1;
int cell_cursor = 1;
int show_top_line = 1;
int loop_running;
int count = 1;
