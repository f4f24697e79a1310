// The bar plot (one group of bars per X label) and the stacked bar plot (one
// column per X label with the values of ranges A..F stacked).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include "graphs/graph_draw.h"
#include "session/screen.h"

// Sets up and draws grouped and stacked bars for the labelled rows of the X range. plot_bar and
// plot_stacked_bar read the sheet to fix the Y scale and the bar width, keep them in these statics
// and enter graph_run_window, which calls the matching draw function for each event once the
// window is exposed. The drawing reads the cells again but not the scale, so the setup has to come
// first. yscale and bar_w serve both plots, and each setup overwrites them.
static AxisScale yscale;
static int nranges, maxcount, bar_w;  // bar plot
static int nlabels;                   // both: X rows holding a label

// 450 is the full width of the plot frame; 0 leaves no grid line, as these plots have tick marks
// outside the frame instead.
static int grid_h() { return graph.grid == 'H' || graph.grid == 'B' ? 450 : 0; }
static int grid_v() { return graph.grid == 'V' || graph.grid == 'B' ? 350 : 0; }

static bool refuse_without_labels() {
  // The count outlives this check: the stacked plot takes its column width and its separators from
  // nlabels.
  nlabels = graph_count_x_labels();
  if (nlabels > 0)
    return false;
  fputc('\a', stderr);
  graph_message("Not enough valid X labels");
  return true;
}

// floor/ceil the ends; equal ends are widened first so the bars get a height.
static AxisScale bar_scale(double lo, double hi) {
  graph_widen_equal(&lo, &hi);
  AxisScale s;
  // Rounding outward keeps both ends inside the scale: 1.8 to 7.2 becomes 1 to 8, span 7.
  s.min = std::floor(lo);
  s.max = std::ceil(hi);
  s.span = s.max - s.min;
  return s;
}

static void draw_vertical_separator(int x, int v) {
  graph_line(x, 100, x, 100 + v);
  graph_line(x, 450, x, 450 - v);
}

// Label of the j-th labelled X row, its first m characters centred by pixel width
// (bars) or by character count (stacks) around centre.
static void draw_category(const char *label, int m, int centre, bool by_count) {
  int len = (int)strlen(label);
  if (len > m)
    len = m;
  if (len <= 0)
    return;
  int half = by_count ? len * char_width / 2 : graph_text_width(label, len) / 2;
  graph_draw_string(centre - half, 450 + char_height, label, len);
}

void plot_bar() {
  if (refuse_without_labels())
    return;
  nranges = maxcount = 0;
  bool any = false;
  double lo = 0, hi = 0;
  for (int r = 1; r < GRAPH_RANGES; r++) {
    if (!graph_range_defined(r))
      continue;
    nranges++;
    double a = 0, b = 0;
    int n = 0;
    if (graph_range_minmax(r, &a, &b, &n)) {
      // The first range with a number sets both ends, so the initial zeros do not stretch the
      // scale of values such as 20 to 50.
      lo = any && lo < a ? lo : a;
      hi = any && hi > b ? hi : b;
      any = true;
    }
    if (n > maxcount)
      maxcount = n;
  }
  if (graph.scale_mode[1] == 'M') {
    lo = graph.limits[1][0];
    hi = graph.limits[1][1];
  } else {
    // Lowering the foot by a tenth of its size gives the smallest value a visible bar: with values
    // 20 to 50 the scale is 18 to 50, and 20 is drawn (20 - 18) * 350 / 32 = 21 pixels high.
    lo -= 0.1 * std::fabs(lo);
  }
  yscale = bar_scale(lo, hi);
  bar_w = graph_bar_width(nranges, maxcount);
  graph_window_open("PLEXA-Grapher (Bar Plot)", "Bar Plot: Can't access attributes for graph window\n");
  graph_run_window('B');
}

void plot_draw_bar() {
  int v = grid_v();
  graph_draw_y_axis(yscale, grid_h(), true);
  for (int g = 1; g < maxcount; g++)
    draw_vertical_separator(graph_bar_group_x(g, nranges, bar_w), v);
  graph_draw_titles(true);
  const GraphRange &xr = graph.ranges[0];
  // One character less than fits across the group keeps neighbouring labels apart. The result may
  // be 0 or negative for narrow bars, and draw_category then draws nothing.
  int m = nranges * bar_w / char_width - 1;
  int j = 0;
  for (int row = xr.start_row; row <= xr.end_row; row++) {
    const char *label;
    if (!graph_cell_label(row, xr.column, &label))
      continue;
    draw_category(label, m, graph_bar_group_x(j, nranges, bar_w) + nranges * bar_w / 2, false);
    j++;
  }
  for (int r = 1; r < GRAPH_RANGES; r++) {
    if (!graph_range_defined(r))
      continue;
    const GraphRange &g = graph.ranges[r];
    for (int k = 0; xr.start_row + k <= xr.end_row && g.start_row + k <= g.end_row; k++) {
      const char *label;
      double value;
      // A value outside the scale, possible with manual limits, is left out rather than cut off at
      // the frame.
      if (!graph_cell_label(xr.start_row + k, xr.column, &label) ||
          !graph_cell_number(g.start_row + k, g.column, &value) || value < yscale.min || value > yscale.max)
        continue;
      int hgt = (int)((value - yscale.min) * 350 / yscale.span);
      int x = graph_bar_group_x(k, nranges, bar_w) + (r - 1) * bar_w;
      graph_draw_bar(x, 450 - hgt, bar_w, hgt, r);
    }
  }
}

void plot_stacked_bar() {
  if (refuse_without_labels())
    return;
  double lo = 0, hi = 0;
  if (graph.scale_mode[1] == 'M') {
    lo = graph.limits[1][0];
    hi = graph.limits[1][1];
  } else {
    std::vector<double> sums;
    bool any = false;
    int q = 0;
    for (int r = 1; r < GRAPH_RANGES; r++) {
      if (!graph_range_defined(r))
        continue;
      const GraphRange &g = graph.ranges[r];
      q = g.end_row - g.start_row + 1;
      // Ranges may differ in length, so the sums grow to the longest one met so far and new rows
      // start at 0.
      if ((int)sums.size() < q)
        sums.resize(q, 0.0);
      for (int k = 0; k < q; k++) {
        double v = graph_cell_value(g.start_row + k, g.column);
        sums[k] += v;
        // The foot comes from the smallest single value, while the top comes from the sums of the
        // rows.
        lo = any && lo < v ? lo : v;
        any = true;
      }
    }
    for (int k = 0; k < q; k++)
      hi = k == 0 || sums[k] > hi ? sums[k] : hi;
    lo -= 0.1 * std::fabs(lo);
    hi += 0.1 * std::fabs(hi);
  }
  yscale = bar_scale(lo, hi);
  bar_w = graph_stack_width(nlabels);
  graph_window_open("PLEXA-Grapher (Stacked Bar Plot)",
                    "Stacked Bar Plot: Can't access attributes for graph window\n");
  graph_run_window('S');
}

void plot_draw_stacked_bar() {
  int v = grid_v();
  graph_draw_y_axis(yscale, grid_h(), true);
  for (int j = 1; j < nlabels; j++)
    draw_vertical_separator(graph_stack_x(j, bar_w), v);
  graph_draw_titles(true);
  const GraphRange &xr = graph.ranges[0];
  int m = bar_w / char_width - 1;
  int j = 0;
  for (int row = xr.start_row; row <= xr.end_row; row++) {
    const char *label;
    if (!graph_cell_label(row, xr.column, &label))
      continue;
    draw_category(label, m, graph_stack_x(j, bar_w) + bar_w / 2, true);
    j++;
  }
  // Pixels already filled in each column; it starts from zero at every redraw. Labelled rows
  // cannot outnumber the X rows, so jj stays within it.
  std::vector<int> stack(xr.end_row - xr.start_row + 1, 0);
  for (int r = 1; r < GRAPH_RANGES; r++) {
    if (!graph_range_defined(r))
      continue;
    const GraphRange &g = graph.ranges[r];
    int col = 0;
    for (int k = 0; xr.start_row + k <= xr.end_row && g.start_row + k <= g.end_row; k++) {
      const char *label;
      if (!graph_cell_label(xr.start_row + k, xr.column, &label))
        continue;
      // Counted before the number is checked, so a missing value leaves a gap in its own column
      // instead of shifting later values to the left.
      int jj = col++;
      double value;
      if (!graph_cell_number(g.start_row + k, g.column, &value) || value < yscale.min || value > yscale.max)
        continue;
      // Range A stands on the foot of the scale, so the minimum is taken off once; the others add
      // their whole value on top. On a scale of 10 to 60, A = 20 gives 70 pixels and B = 25 gives
      // 175, so the pile ends at y 205, which reads 45 on the axis.
      double t = r == 1 ? (value - yscale.min) / yscale.span : value / yscale.span;
      int hgt = (int)std::floor(t * 350 + 0.5);
      graph_draw_bar(graph_stack_x(jj, bar_w), 450 - stack[jj] - hgt, bar_w, hgt, r);
      // graph_draw_bar draws nothing for a negative height, so such a segment must not lower the
      // pile either.
      if (hgt > 0)
        stack[jj] += hgt;
    }
  }
}
