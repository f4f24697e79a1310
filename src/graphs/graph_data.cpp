// The graph definition and everything about a plot that needs no X: the record
// and its reset, typed limits and column labels, axis scales, pixel mapping, the
// data walks over the sheet and the bar and pie geometry.
#include <cctype>
#include <cmath>
#include <cstring>
#include "formula/formula.h"
#include "graphs/graphs.h"
#include "sheet/sheet.h"

GraphSettings graph;

void graph_settings_reset() {
  memset(&graph, 0, sizeof graph);
  graph.type = 'L';
  memset(graph.formats, 'B', sizeof graph.formats);
  graph.grid = 'C';
  graph.scale_mode[0] = graph.scale_mode[1] = 'A';
}

// Reads [blanks][sign]digits[.digits]; no exponent; anything else ends the number.
double parse_limit(const char *text) {
  while (*text == ' ' || *text == '\t' || *text == '\n')
    text++;
  double sign = 1, value = 0, divisor = 1;
  if (*text == '+' || *text == '-')
    sign = *text++ == '-' ? -1 : 1;
  for (; isdigit((unsigned char)*text); text++)
    value = value * 10 + (*text - '0');
  if (*text == '.')
    for (text++; isdigit((unsigned char)*text); text++) {
      value = value * 10 + (*text - '0');
      divisor *= 10;
    }
  return sign * value / divisor;
}

int graph_label_column(const char *label) {
  int column = 0;
  for (int i = 0; label[i] && i < 3; i++) {
    if (!isalpha((unsigned char)label[i]))
      return -1;
    column = column * 26 + (toupper((unsigned char)label[i]) - 'A' + 1);
  }
  return column == 0 ? -1 : column - 1;
}

double graph_power_of_ten(double e) {
  double f = 1.0;
  double n = std::floor(e);
  // A span of 1e-320 needs 320 steps; past that the value is beyond a double anyway.
  if (!std::isfinite(n) || std::fabs(n) > 400)
    return 1.0;
  for (; n > 0; n--)
    f *= 10;
  for (; n < 0; n++)
    f /= 10;
  return f;
}

// Equal ends are widened so the span is never zero: by 1% of each end's size (the
// same as max*1.01, min*0.99 for positive values, and still ordered for negative
// ones), and to -1..1 when both are 0. Ends that are not finite become -1..1.
void graph_widen_equal(double *min, double *max) {
  if (!std::isfinite(*min) || !std::isfinite(*max)) {
    *min = -1;
    *max = 1;
  }
  if (*max != *min)
    return;
  if (*max == 0) {
    *min = -1;
    *max = 1;
  } else {
    *max += std::fabs(*max) * 0.01;
    *min -= std::fabs(*min) * 0.01;
  }
}

AxisScale graph_round_scale(double min, double max) {
  graph_widen_equal(&min, &max);
  double f = graph_power_of_ten(-std::floor(std::log10(std::fabs(max - min))));
  AxisScale s;
  s.min = std::floor(min * f) / f;
  s.max = std::ceil(max * f) / f;
  s.span = s.max - s.min;
  return s;
}

static int to_pixel(double v) {
  if (!(v > -1e6))
    return -1000000;
  if (v > 1e6)
    return 1000000;
  return (int)v;  // truncation toward zero
}

int graph_px(const AxisScale &xs, double x) { return to_pixel(100 + (x - xs.min) * 450 / xs.span); }
int graph_py(const AxisScale &ys, double y) { return to_pixel(450 - (y - ys.min) * 350 / ys.span); }

bool graph_cell_number(int row, int col, double *value) {
  const Cell *c = cell_peek(row, col);
  if (!c || !(c->flags & CELL_VALID))
    return false;
  *value = c->value;
  return true;
}

double graph_cell_value(int row, int col) {
  const Cell *c = cell_peek(row, col);
  return c ? c->value : 0.0;
}

void graph_copy_text(char *dst, size_t size, const char *src) {
  size_t n = strnlen(src, size - 1);
  memcpy(dst, src, n);
  dst[n] = '\0';
}

bool graph_cell_label(int row, int col, const char **label) {
  const Cell *c = cell_peek(row, col);
  if (!c || !c->label)
    return false;
  *label = c->label;
  return true;
}

int graph_count_x_labels() {
  const GraphRange &xr = graph.ranges[0];
  int n = 0;
  for (int row = xr.start_row; row <= xr.end_row; row++) {
    const char *label;
    if (graph_cell_label(row, xr.column, &label))
      n++;
  }
  return n;
}

bool graph_range_defined(int r) { return graph.ranges[r].label[0] != '\0'; }

bool graph_range_minmax(int r, double *min, double *max, int *count) {
  const GraphRange &g = graph.ranges[r];
  int n = 0;
  for (int row = g.start_row; row <= g.end_row; row++) {
    double v;
    if (!graph_cell_number(row, g.column, &v))
      continue;
    if (n == 0 || v < *min)
      *min = v;
    if (n == 0 || v > *max)
      *max = v;
    n++;
  }
  if (count)
    *count = n;
  return n > 0;
}

AxisScale graph_y_scale_lines() {
  double lo = 0, hi = 0;
  if (graph.scale_mode[1] == 'M') {
    lo = graph.limits[1][0];
    hi = graph.limits[1][1];
  } else {
    bool any = false;
    for (int r = 1; r < GRAPH_RANGES; r++) {
      double a, b;
      if (!graph_range_defined(r) || !graph_range_minmax(r, &a, &b, nullptr))
        continue;
      lo = any && lo < a ? lo : a;
      hi = any && hi > b ? hi : b;
      any = true;
    }
  }
  return graph_round_scale(lo, hi);
}

// Widths fall below zero with very many values; a bar is then not drawn at all
// rather than passing a negative size to the window.
int graph_bar_width(int nranges, int maxcount) {
  if (nranges <= 0 || maxcount <= 0)
    return 0;
  int bw = (450 - 8 * maxcount) / (nranges * maxcount);
  return bw > 0 ? bw : 0;
}

int graph_bar_group_x(int g, int nranges, int bw) { return 100 + g * (nranges * bw + 8); }

int graph_stack_width(int n) {
  if (n <= 0)
    return 0;
  int bw = (450 - 5 * n) / n;
  return bw > 0 ? bw : 0;
}

int graph_stack_x(int j, int bw) { return 100 + 5 * j + bw * j; }

int graph_pie_angle64(double degrees) {
  double d = round_half_even(degrees) * 64;
  return to_pixel(d > 1e6 || d < -1e6 ? 0 : d);
}

// A slice's share in percent for its "%.1f" label: a share that rounds to zero
// from below (a tiny negative value, or -0) is 0, so no label reads "-0.0%".
double graph_pie_percent(double fraction) {
  double percent = fraction * 100;
  return percent > -0.05 && percent <= 0 ? 0.0 : percent;
}
