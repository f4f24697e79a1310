// Internals shared by the sheet display's files (display_layout.cpp, display.cpp,
// display_cells.cpp, display_top_line.cpp).
#pragma once
#include "sheet/sheet.h"

enum { SHEET_FIRST_ROW = 4, ROW_NUMBER_COLS = 4 };

// Keeps the cursor inside the view, moving top_row/left_col (and asking for a full
// redraw) when it left it. Recomputed only when the cursor moved or redraw_all is set.
void layout_view();
// Skips hidden columns / rows at the cursor, ending on a visible one when there is.
void layout_skip_hidden();

// Text of an expression (built in line_buf, which is restored afterwards).
void display_expr_text(ExprNode *expr, char *out, int size);

// Draws every visible cell (all of them when full, else the changed and highlighted
// ones); returns how many cells were highlighted.
int display_cells(int full);

// Draws text into a cell's field with alignment and overflow; returns the next
// column to draw and sets *field to the characters it used.
int draw_label(const char *text, int flags, int has_value, int row, int col, int last_col,
               int screen_row, int x, int *field);
