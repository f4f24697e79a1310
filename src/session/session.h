// Engine state of the interactive session that statements and files read and
// write: the cursor, the range anchor and the options of the command loop and the
// display. Defined in session.cpp so the headless front end has them too.
#pragma once

extern int cursor_row, cursor_col;  // the current cell
extern int anchor_row, anchor_col;  // other corner of the highlighted range
extern int anchor_set;              // 1 once a selection has set the anchor
extern int numeric_mode;            // 1: a digit starts a number entry
extern int craction;                // what RETURN does after an entry: 0, 1 down, 2 right
extern int rowlimit, collimit;      // limits of that movement; -1 none
extern int cell_cursor;             // 1: the cell cursor is shown (default)
extern int show_top_line;           // 1: the top line shows the cell's contents (default)
extern int loop_running;            // the command loop runs while non-zero
extern int count;                   // count typed before a command, default 1

// --- state of the command loop (defined in session_loop.cpp) ---
extern int range_select;     // 1 while a TAB range selection runs; anchor_row/col hold its anchor
extern int numeric_entry;    // the line being edited was begun by a digit, '+', '-' or '.'
extern int mark_row, mark_col;  // the cell marked with m (A0 at start-up)
extern int show_expr_cells;  // ^R: highlight plain numbers for one redraw
extern int show_formulas;    // ^X: show expression texts for one redraw

// --- cursor motion, goto and search ---
void move_right(int n);
void move_left(int n);
void move_down(int n);
void move_up(int n);
void end_of_block(int drow, int dcol);
void next_filled_cell(int n);
void prev_filled_cell(int n);
// The simple motions of the command loop; none of them skips hidden rows or columns.
void move_to_row_zero();         // ^: row 0 of the cursor column
void move_to_col_zero();         // 0: column A of the cursor row
void move_home();                // Home: A0, with a full redraw
void move_to_last_filled_row();  // #: last filled cell of the cursor column (row 0 if none)
void move_to_last_filled_col();  // $: last filled cell of the cursor row (column A if none)
void goto_cell(int row, int col);
void search_value(double value, int error_mode);
void search_text(char *text);  // takes ownership of text
void go_last();
void reset_last_search();  // forgets the last goto or search (start-up state)
