// State of the interactive session above the engine: the command loop's run flag and
// count, the range selection, the mark, the one-shot display flags, and cursor
// motion. Defined in session_state.cpp and motion.cpp. The cursor, the anchor and
// the options statements use are the engine's (sheet/cursor.h).
#pragma once
#include "sheet/cursor.h"

extern int loop_running;            // the command loop runs while non-zero
extern int count;                   // count typed before a command, default 1

extern int range_select;     // 1 while a TAB range selection runs; anchor_row/col hold its anchor
extern int numeric_entry;    // the line being edited was begun by a digit, '+', '-' or '.'
extern int mark_row, mark_col;  // the cell marked with m (A0 at start-up)
extern int show_expr_cells;  // ^R: highlight plain numbers for one redraw
extern int show_formulas;    // ^X: show expression texts for one redraw
// ^T p: 1 when a screen on a terminal takes the mouse's clicks (off at start-up:
// the terminal's own selection then works as usual).
extern int terminal_mouse;

// --- cursor motion ---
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
