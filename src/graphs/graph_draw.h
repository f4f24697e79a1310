// What the graph windows share on the X side: the window's life cycle, the common
// event loop, and the drawing of frames, labels, titles, legends and symbols.
#pragma once
#include <X11/Xlib.h>
#include "graphs/graphs.h"

extern Window graph_window;  // the one graph window while a plot is up, else 0

// Opens the 650 x 550 window titled title; ends the program with fail_message when
// its attributes cannot be read.
void graph_open_window(const char *title, const char *fail_message);
// Runs the event loop of the open window, drawing plot type (graph.type letters)
// on exposure, and closes the window at the first key or button.
void graph_run_window(char type);
// The stipple of pattern 1..20, created once per window.
Pixmap graph_stipple(int pattern);

void graph_draw_string(int x, int y, const char *text, int length);
int graph_text_width(const char *text, int length);
void graph_line(int x1, int y1, int x2, int y2);
// The frame with the horizontal ticks or grid of length h and the Y labels.
void graph_draw_y_axis(const AxisScale &ys, int h, bool outer_ticks);
void graph_draw_titles(bool axis_titles);
void graph_draw_legends();
// Fills a bar or segment with a stipple, clearing behind it first when a grid shows.
void graph_draw_bar(int x, int top, int width, int height, int pattern);

// Per-plot drawing, called on every redraw.
void plot_draw_xy();
void plot_draw_line();
void plot_draw_bar();
void plot_draw_stacked_bar();
void plot_draw_pie();
