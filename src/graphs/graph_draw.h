// What the plots share: the common event loop of the graph window, and the drawing
// of frames, labels, titles, legends and bars over the primitives of session/window.h.
#pragma once
#include "graphs/graphs.h"
#include "session/window.h"

// Runs the event loop of the open window, drawing plot type (graph.type letters)
// on exposure, and closes the window at the first key or button.
void graph_run_window(char type);
// The key that closed the graph window ends the View's message too.
void graph_note_forget();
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
