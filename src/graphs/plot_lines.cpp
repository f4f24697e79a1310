// The XY plot and the line plot.
#include <cmath>
#include <cstdio>
#include <cstring>
#include "graphs/graph_draw.h"
#include "session/screen.h"

// Sets up and draws points joined by lines, placed either by X number or by evenly spaced X label.
// plot_XY and plot_line refuse fewer than two X entries, store the scales or the label count in
// these statics and enter graph_run_window, which calls the draw function again after each event
// once the window is exposed. Drawing pairs the X range with each defined range row by row and
// hands the usable points to draw_series.
static AxisScale xscale, yscale;  // scales of the plot being shown
static int line_labels;           // line plot: X rows holding a label

// Without a grid the lines shrink to ticks of 8 pixels inside the frame.
static int grid_h() { return graph.grid == 'H' || graph.grid == 'B' ? 450 : 8; }
static int grid_v() { return graph.grid == 'V' || graph.grid == 'B' ? 350 : 8; }

static void say_not_enough_x() {
  fputc('\a', stderr);
  graph_message("Not enough valid X values");
}

void plot_XY() {
  double lo = 0, hi = 0;
  int n = 0;
  graph_range_minmax(0, &lo, &hi, &n);
  if (n < 2) {
    say_not_enough_x();
    return;
  }
  // Manual limits replace the ends found in the data, but the X range must still hold two numbers.
  if (graph.scale_mode[0] == 'M') {
    lo = graph.limits[0][0];
    hi = graph.limits[0][1];
  }
  xscale = graph_round_scale(lo, hi);
  yscale = graph_y_scale_lines();
  graph_window_open("PLEXA-Grapher (XY Plot)", "plot_XY: Can't access attributes for graph window\n");
  graph_run_window('X');
}

// Draws one range's points and lines: the first drawn point gets its symbol only,
// each later one a line from the previous drawn point and its symbol.
static void draw_series(int r, int px, int py, bool *first, int *last_x, int *last_y) {
  // Any other format, such as 'N', draws nothing, yet the point is still remembered as the last
  // one.
  char f = graph.formats[r];
  if (!*first && (f == 'L' || f == 'B'))
    graph_line(*last_x, *last_y, px, py);
  if (f == 'S' || f == 'B')
    draw_range_symbol(r, px, py);
  *first = false;
  *last_x = px;
  *last_y = py;
}

static bool in_scale(const AxisScale &s, double v) { return s.min <= v && v <= s.max; }

void plot_draw_xy() {
  int h = grid_h(), v = grid_v();
  graph_draw_y_axis(yscale, h, false);
  for (int i = 0; i <= 10; i++) {
    int x = 100 + 45 * i;
    graph_line(x, 100, x, 100 + v);
    graph_line(x, 450, x, 450 - v);
    char text[64];
    // Labels run from the right edge to the left: on a scale of 0 to 50, i = 3 writes 35.0 centred
    // at x = 415.
    int n = snprintf(text, sizeof text, "%.1f", xscale.max - i * xscale.span / 10);
    graph_draw_string(550 - graph_text_width(text, n) / 2 - 45 * i, 466, text, n);
  }
  graph_draw_titles(true);
  graph_draw_legends();
  const GraphRange &xr = graph.ranges[0];
  for (int r = 1; r < GRAPH_RANGES; r++) {
    if (!graph_range_defined(r))
      continue;
    const GraphRange &g = graph.ranges[r];
    bool first = true;
    int lx = 0, ly = 0;
    // Pairs go by offset from each range's own first row and stop at the end of the shorter range.
    for (int k = 0; xr.start_row + k <= xr.end_row && g.start_row + k <= g.end_row; k++) {
      double xv, yv;
      if (!graph_cell_number(xr.start_row + k, xr.column, &xv) ||
          !graph_cell_number(g.start_row + k, g.column, &yv))
        continue;
      // A skipped point does not break the line: the next one drawn is joined to the last one
      // drawn.
      if (!in_scale(xscale, xv) || !in_scale(yscale, yv))
        continue;
      draw_series(r, graph_px(xscale, xv), graph_py(yscale, yv), &first, &lx, &ly);
    }
  }
}

void plot_line() {
  line_labels = graph_count_x_labels();
  // This also keeps the division by line_labels in plot_draw_line away from zero.
  if (line_labels < 2) {
    say_not_enough_x();
    return;
  }
  yscale = graph_y_scale_lines();
  graph_window_open("PLEXA-Grapher (Line Plot)", "plot_XY: Can't access attributes for graph window\n");
  graph_run_window('L');
}

// k counts from 1, and the extra gap keeps labels off the frame's sides: 4 labels are 90 pixels
// apart, from x = 190 to 460.
static int category_x(int k) { return (int)(100 + k * (450.0 / (line_labels + 1))); }

void plot_draw_line() {
  int h = grid_h(), v = grid_v();
  graph_draw_y_axis(yscale, h, false);
  for (int k = 1; k <= line_labels; k++) {
    graph_line(category_x(k), 100, category_x(k), 100 + v);
    graph_line(category_x(k), 450, category_x(k), 450 - v);
  }
  graph_draw_titles(true);
  const GraphRange &xr = graph.ranges[0];
  // Leaves 3 pixels around each label: 4 labels get 108 pixels each, which is 17 characters when
  // char_width is 6.
  int w = (450 - 3 * (line_labels + 1)) / line_labels;
  int m = w / char_width - 1;
  int k = 0;
  for (int row = xr.start_row; row <= xr.end_row; row++) {
    const char *label;
    if (!graph_cell_label(row, xr.column, &label))
      continue;
    k++;
    int len = (int)strlen(label);
    if (len > m)
      len = m;  // m may fall to 0 or below with many labels: then nothing shows
    if (len > 0)
      graph_draw_string(category_x(k) - graph_text_width(label, len) / 2, 450 + char_height, label, len);
  }
  graph_draw_legends();
  for (int r = 1; r < GRAPH_RANGES; r++) {
    if (!graph_range_defined(r))
      continue;
    const GraphRange &g = graph.ranges[r];
    bool first = true;
    int lx = 0, ly = 0, cat = 0;
    for (int j = 0; xr.start_row + j <= xr.end_row && g.start_row + j <= g.end_row; j++) {
      const char *label;
      if (!graph_cell_label(xr.start_row + j, xr.column, &label))
        continue;
      // Advanced before the number is checked, so each value stays above its own label when an
      // earlier one is missing.
      cat++;
      double yv;
      if (!graph_cell_number(g.start_row + j, g.column, &yv) || !in_scale(yscale, yv))
        continue;
      draw_series(r, category_x(cat), graph_py(yscale, yv), &first, &lx, &ly);
    }
  }
}
