// The graph window's event loop shared by all plots, and the drawing pieces they
// have in common (frame, Y axis, titles, legends, symbols, bars). The window and its
// primitives are behind session/window.h.
#include <cstdio>
#include <cstring>
#include "graphs/graph_draw.h"
#include "session/screen.h"

static void draw_plot(char type) {
  switch (type) {
  case 'X': plot_draw_xy(); break;
  case 'L': plot_draw_line(); break;
  case 'B': plot_draw_bar(); break;
  case 'S': plot_draw_stacked_bar(); break;
  case 'P': plot_draw_pie(); break;
  }
}

// Takes every event of both windows until a key, a button or the window manager's
// close request of the graph; the plot is drawn again after each event once it was
// exposed.
void graph_run_window(char type) {
  bool exposed = false, closing = false;
  while (!closing) {
    WindowEvent ev = wait_event();
    switch (ev.kind) {
    case EVENT_KEY:
    case EVENT_BUTTON: closing = true; break;
    case EVENT_EXPOSE: exposed = true; break;
    case EVENT_RESIZE: resize_screen(&ev); break;  // the sheet is laid out anew after
    case EVENT_CLOSE: closing = ev.window == WINDOW_GRAPH; break;
    default: break;
    }
    if (exposed)
      draw_plot(type);
  }
  graph_window_close();
  graph_note_forget();
}

void graph_draw_y_axis(const AxisScale &ys, int h, bool outer_ticks) {
  graph_rectangle(100, 100, 450, 350);
  for (int i = 0; i <= 10; i++) {
    int y = 100 + 35 * i;
    if (outer_ticks && i >= 1 && i <= 9)
      graph_line(96, y, 100, y);
    graph_line(100, y, 100 + h, y);
    graph_line(550, y, 550 - h, y);
    char text[64];
    int n = snprintf(text, sizeof text, "%.1f", ys.max - i * ys.span / 10);
    graph_draw_string(100 - graph_text_width(text, n) - 2 * char_width, y + char_height / 3, text, n);
  }
}

static void draw_centred(const char *text, int baseline) {
  int n = (int)strlen(text);
  graph_draw_string((650 - graph_text_width(text, n)) / 2, baseline, text, n);
}

void graph_draw_titles(bool axis_titles) {
  draw_centred(graph.titles[0], 33);
  draw_centred(graph.titles[1], 66);
  if (!axis_titles)
    return;
  draw_centred(graph.titles[2], 500);
  int n = (int)strlen(graph.titles[3]);
  int x = 100 - graph_text_width(graph.titles[3], n);
  graph_draw_string(x < 0 ? char_width : x, 100 - char_height, graph.titles[3], n);
}

void draw_range_symbol(int range, int x, int y) {
  GraphPoint pts[12];
  int n = graph_symbol_lengths[range - 1];
  for (int i = 0; i < n; i++) {
    pts[i].dx = graph_symbol_shapes[range - 1][i].dx;
    pts[i].dy = graph_symbol_shapes[range - 1][i].dy;
  }
  pts[0].dx = (short)(pts[0].dx + x);
  pts[0].dy = (short)(pts[0].dy + y);
  graph_polyline(pts, n);
}

static void draw_legend(int r, int line_x, int symbol_x, int text_x) {
  char f = graph.formats[r];
  if (f == 'L' || f == 'B')
    graph_line(line_x, 525, line_x + 10, 525);
  if (f == 'S' || f == 'B')
    draw_range_symbol(r, symbol_x, 525);
  const char *text = graph.legends[r - 1];
  graph_draw_string(text_x, 525, text, (int)strlen(text));
}

void graph_draw_legends() {
  if (graph.valid_ranges <= 0)
    return;
  int k = 0;
  for (int r = 1; r < GRAPH_RANGES; r++) {
    const char *text = graph.legends[r - 1];
    if (!graph_range_defined(r) || !text[0])
      continue;
    if (graph.valid_ranges == 1) {
      int c = (450 - graph_text_width(text, (int)strlen(text))) / 2;
      draw_legend(r, c + 85, c + 90, c + 100);
      return;
    }
    int s = 650 / graph.valid_ranges - 10;
    draw_legend(r, s * k + 35, s * k + 40, s * k + 50);
    k++;
  }
}

// A bar of no height (a value at the foot of the scale, a zero segment) or a
// negative one (a negative value stacked on others) is not drawn: the X server
// takes a clear of height 0 as "to the window's edge", which would erase the
// category labels below, and a negative size as a huge unsigned one.
void graph_draw_bar(int x, int top, int width, int height, int pattern) {
  if (width <= 0 || height <= 0)
    return;
  if (graph.grid != 'C')
    graph_clear_box(x, top, width, height);
  graph_fill_box(x, top, width, height, pattern);
  graph_rectangle(x, top, width, height);
}
