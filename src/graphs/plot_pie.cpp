// The pie chart of range A: one slice per labelled X row, labelled with its share.
#include <cmath>
#include <cstdio>
#include <cstring>
#include "graphs/graph_draw.h"
#include "session/screen.h"

static double pie_total;

// Walks the counted pairs: the k-th row of range A with the k-th X row that holds a
// label. Range A is used as it stands, defined or not.
static int next_pair(int k, const char **label, double *value) {
  const GraphRange &xr = graph.ranges[0], &a = graph.ranges[1];
  for (; xr.start_row + k <= xr.end_row && a.start_row + k <= a.end_row; k++)
    if (graph_cell_label(xr.start_row + k, xr.column, label)) {
      *value = graph_cell_value(a.start_row + k, a.column);
      return k;
    }
  return -1;
}

void plot_pie() {
  pie_total = 0;
  int count = 0;
  const char *label;
  double value;
  for (int k = next_pair(0, &label, &value); k >= 0; k = next_pair(k + 1, &label, &value))
    if (value != 0) {
      pie_total += value;
      count++;
    }
  if (count == 0) {
    fputc('\a', stderr);
    graph_message("Not enough valid Labels (X values)");
    return;
  }
  graph_window_open("PLEXA-Grapher (Pie Plot)", "plot_pie: Can't access attributes for graph window\n");
  graph_run_window('P');
}

static void draw_slice_label(const char *label, double fraction, double mid) {
  char text[256];
  int n = snprintf(text, sizeof text, "%s (%.1f%%)", label, graph_pie_percent(fraction));
  if (n >= (int)sizeof text)
    n = (int)sizeof text - 1;
  double m = mid * M_PI / 180;
  int lx = 325 + (int)(180 * cos(m)), ly = 305 + (int)(-180 * sin(m));
  int x = mid > 90 && mid <= 270 ? lx - graph_text_width(text, n) : lx;
  graph_draw_string(x, ly + char_height / 2, text, n);
}

void plot_draw_pie() {
  graph_draw_titles(false);
  double start = 0;
  int slice = 1;
  const char *label;
  double value;
  for (int k = next_pair(0, &label, &value); k >= 0; k = next_pair(k + 1, &label, &value)) {
    double fraction = value / pie_total, extent = fraction * 360;
    graph_fill_arc(175, 155, 300, 300, graph_pie_angle64(start), graph_pie_angle64(extent), slice);
    double s = start * M_PI / 180;
    graph_line(325, 305, 325 + (int)(150 * cos(s)), 305 + (int)(-150 * sin(s)));
    draw_slice_label(label, fraction, start + extent / 2);
    start += extent;
    slice++;
  }
  graph_arc(175, 155, 300, 300, 0, 23040);
}
