// The X window's side of session/window.h, each function named with x11_: the
// screens' switch (src/screens) calls them when the program runs in a window.
#pragma once
#include "session/window.h"

// Text calls address the window by character row and column and graph calls by x and y, while
// x11_window_next_event reports a pointer position both ways, as pixels and as the text cell under
// them.
void x11_open_screen(int argc, char **argv);
int x11_screen_open();
void x11_clear_rows(int first, int last);
void x11_clear_rows_below(int row);
void x11_draw_text(int row, int col, const char *text, int length, TextAttr attr);
void x11_invert_box(int row, int col, int width);
void x11_screen_bell(int percent);
void x11_screen_flush();
void x11_screen_forget_in_child();
// Queued X events come before wake_fd, which is looked at only once XPending finds none.
// EVENT_SIGNAL returns with the descriptor's bytes still unread, so the caller must drain it or
// the next idle call returns at once. A negative wake_fd waits for X alone.
WindowEvent x11_window_next_event(int wake_fd);
int x11_window_own_selection(const char *text, size_t length);
char *x11_window_paste_text(SelectionId which, size_t *length, int *why);
void x11_graph_window_open(const char *title, const char *fail_message);
void x11_graph_window_close();
void x11_graph_draw_string(int x, int y, const char *text, int length);
int x11_graph_text_width(const char *text, int length);
void x11_graph_line(int x1, int y1, int x2, int y2);
void x11_graph_polyline(const GraphPoint *points, int n);
void x11_graph_rectangle(int x, int y, int width, int height);
void x11_graph_clear_box(int x, int y, int width, int height);
void x11_graph_fill_box(int x, int y, int width, int height, int pattern);
void x11_graph_arc(int x, int y, int width, int height, int angle1, int angle2);
void x11_graph_fill_arc(int x, int y, int width, int height, int angle1, int angle2, int pattern);
