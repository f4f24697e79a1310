// The command loop's key handling, split over keys_*.cpp: the control keys, the
// command keys and the cell commands behind them.
#pragma once
#include "session/window.h"

// Count state: -1 no count typed, 0 digits are being typed, 1 after ^U.
extern int count_state;
// The count and its state for the next key; a key that sets no count leaves 1, -1.
extern int next_count, next_count_state;
// Set by a key that keeps the count typed before it (a refused + or -).
extern int keep_count;
// Argument of the next update_screen: a recalculation changed cells.
extern int loop_redraw;

// --- keys_control.cpp ---
void control_key(int c);

// --- keys_commands.cpp ---
void command_key(int c);
// Writes the range text of the selection at the edit cursor over the rest of the line.
void insert_range_text();
// After a cursor motion: an f line still as pre-filled names the cursor's column(s).
void format_line_follow();

// --- keys_cells.cpp ---
void prefill_line(const char *text, int insert);
int prefill_assignment(const char *fmt);
void increment_cell(int sign);
void copy_marked_cell();
void erase_cells();
void range_prompt();
// Clears the message line of a one-key prompt (^T, r) once its key is read.
void prompt_line_done();

// --- clipboard.cpp ---
// y: the TAB range selection, else the cursor cell, to CLIPBOARD and PRIMARY.
void copy_to_clipboard();
// Y and the middle button: the selection's text into cells from the cursor.
void paste_selection(SelectionId which);

// --- shell_escape.cpp ---
void shell_escape();
