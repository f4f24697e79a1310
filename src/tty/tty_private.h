// The terminal's state shared by the files of src/tty only: the text grid as it
// is to show, the graph canvas that covers it while a plot is up, and the terminal
// itself (curses, the standard error kept aside, the signals of the terminal).
#pragma once
#include "tty/tty.h"

// --- the text grid (tty_screen.cpp) ---

enum { TTY_CELL_TEXT = 24 };  // bytes of a character with its combining marks
struct TtyCell {
  char text[TTY_CELL_TEXT];  // UTF-8, NUL-ended; "" in the second column of a wide one
  unsigned char width;       // 1 or 2 for a character, 0 for a wide one's second column
  unsigned char inverse;     // drawn white on black
  unsigned char box;         // inverted by the cell-cursor box (an XOR layer over it)
};
extern TtyCell *tty_grid;       // tty_rows x tty_cols, row by row
extern int tty_rows, tty_cols;  // the terminal's size
extern int tty_active;          // curses has the terminal (opened, not given away)
// Makes the grid rows x cols, blank, every row to be drawn again.
void tty_grid_resize(int rows, int cols);
// The size the sheet is laid out in: the terminal's, never below a least one (what
// does not fit a smaller terminal is cut at its edges).
void tty_layout_size(int *cols, int *lines);
// Sends what changed to the terminal: the grid's changed rows, or the graph.
void tty_push();
// Every row is drawn again at the next push (after the graph, a resume).
void tty_grid_touch_all();
// Sets char_width and char_height from the terminal's size (see tty_screen.cpp).
void tty_set_cell_pixels();

// --- the graph canvas (tty_graph.cpp) ---
extern int tty_graph_open;  // a plot covers the grid
// Draws the canvas over the whole terminal (into curses' screen, not yet sent).
void tty_graph_paint();
// The terminal's size changed while the plot is up: the canvas is made anew, empty.
void tty_graph_resize();

// --- the terminal (tty_terminal.cpp) ---
// The read end of the pipe the terminal's signal handlers (window size, stop,
// continue) write their number to; -1 before open.
extern int tty_signal_fd;
void tty_terminal_open();   // saves the terminal's modes, keeps standard error aside
void tty_terminal_signals();  // installs the terminal's signal handlers
// Stops the process (^Z, SIGTSTP) with the terminal given back; redraws after.
void tty_suspend();
// Writes bytes straight to the terminal (after curses' own output).
void tty_write(const char *bytes, size_t length);

// --- the clipboard (tty_clipboard.cpp) ---
// Keeps a copy of text as the terminal's paste for window_paste_text.
void tty_clipboard_keep_paste(const char *text, size_t length);
// The exit handler's end of the screen (curses ends it itself).
void tty_close();
// 1 while the terminal is handed to a child (tty_give_terminal).
int tty_terminal_given();
// The terminal's size now; 0 when it cannot be read.
int tty_terminal_size(int *rows, int *cols);

// --- the keys (tty_events.cpp) ---
// Teaches curses the bracketed paste's ends and queues the first exposure.
void tty_keys_open();
// Queues an exposure of the window the events now come from (the graph's first).
void tty_queue_expose();
