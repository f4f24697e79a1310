// The sheet's place and its options as the language sees them: the cell cursor and
// the other corner of a range (statements act at the cursor, files save it), the
// options of the command loop that `set` changes and a save writes, and goto and
// search, which are statements. Defined in cursor.cpp and search.cpp, so every front
// end (the window, plexa-batch, the tests) has them.
#pragma once

extern int cursor_row, cursor_col;  // the current cell, 0-based
extern int anchor_row, anchor_col;  // other corner of the highlighted range
extern int anchor_set;              // 1 once a selection has set the anchor
extern int numeric_mode;            // 1: a digit starts a number entry
extern int craction;                // what RETURN does after an entry: 0, 1 down, 2 right
extern int rowlimit, collimit;      // limits of that movement; -1 none
extern int cell_cursor;             // 1: the cell cursor is shown (default)
extern int show_top_line;           // 1: the top line shows the cell's contents (default)
// Titles: rows 0 to title_rows - 1 and columns A to title_cols - 1 stay on the screen
// while the rest of the sheet scrolls under them ("set titlerows", "set titlecols",
// saved with the sheet); 0 for none.
extern int title_rows, title_cols;
// 1: y also sends the text to the terminal's clipboard when the program runs in a
// terminal (default; set !osc52 for a terminal that refuses it). Not saved in files.
extern int terminal_clipboard;

// --- goto and search (search.cpp) ---
// A target outside the table is brought into it (growing it when it can).
void goto_cell(int row, int col);
// Searches the used extent from the cursor in reading order for a value, or for a
// cell in error (error_mode EVAL_ERROR or EVAL_INVALID).
void search_value(double value, int error_mode);
void search_text(char *text);  // takes ownership of text (zarnxmalloc)
// Repeats the last goto or search.
void go_last();
void reset_last_search();  // forgets the last goto or search (start-up state)
