// The terminal's side of session/window.h, each function named with tty_: the
// screens' switch (src/screens) calls them when the program runs in the terminal (-t).
#pragma once
#include "session/window.h"

// Declares the terminal's side of drawing, events, clipboard and graphs. Graph calls change a
// canvas in memory that exists only from tty_graph_window_open to tty_graph_window_close, and a
// resize empties it, so the plot must be drawn again on the exposure that follows.
void tty_open_screen(int argc, char **argv);
int tty_screen_open();
void tty_clear_rows(int first, int last);
void tty_clear_rows_below(int row);
void tty_draw_text(int row, int col, const char *text, int length, TextAttr attr);
void tty_invert_box(int row, int col, int width);
void tty_screen_bell(int percent);
void tty_screen_flush();
void tty_screen_forget_in_child();
// A readable wake_fd gives EVENT_SIGNAL but is not read here; the caller must drain it or the next
// wait ends at once.
WindowEvent tty_window_next_event(int wake_fd);
int tty_window_own_selection(const char *text, size_t length);
// The result is a fresh NUL-terminated copy for the caller to release; *length leaves out the NUL.
char *tty_window_paste_text(SelectionId which, size_t *length, int *why);
void tty_graph_window_open(const char *title, const char *fail_message);
void tty_graph_window_close();
void tty_graph_draw_string(int x, int y, const char *text, int length);
int tty_graph_text_width(const char *text, int length);
void tty_graph_line(int x1, int y1, int x2, int y2);
// Points after the first are offsets: (10,10), (5,0), (0,5) runs through (15,10) to (15,15).
void tty_graph_polyline(const GraphPoint *points, int n);
void tty_graph_rectangle(int x, int y, int width, int height);
void tty_graph_clear_box(int x, int y, int width, int height);
void tty_graph_fill_box(int x, int y, int width, int height, int pattern);
void tty_graph_arc(int x, int y, int width, int height, int angle1, int angle2);
void tty_graph_fill_arc(int x, int y, int width, int height, int angle1, int angle2, int pattern);
void tty_give_terminal();
void tty_take_terminal();
void tty_release();
