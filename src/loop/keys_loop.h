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

// --- the key reader (key_reader.cpp) ---
// Returns the next key; redraws on exposure, moves the cursor on a click, opens the
// main menu on button 3 ('q' when its Quit was chosen).
int get_key();
// The walk from a clicked text cell to a sheet cell: moves the cursor there.
void click_to_cell(int row, int col);

// --- the command loop (command_loop.cpp) ---
// Runs the command loop until loop_running is 0.
void main_loop();

// --- the main menu (main_menu.cpp) ---
// The main menu of "/" and mouse button 3: a submenu cancelled steps back to it. Its
// Quit item sets loop_running to 0 and leaves the rest to the caller.
void main_menu();
