// Graphs: the one in-memory graph definition, its dialogs, and the five plots drawn
// in a graph window of their own. graph_data.cpp holds what draws nothing (the
// record, scales, geometry, the data walks).
#pragma once
#include <cstddef>

enum { GRAPH_RANGES = 7 };  // index 0 = X range, 1..6 = ranges A..F

struct GraphRange {
  char label[4];  // column letters as typed (at most two); empty = undefined
  int start_row;  // first sheet row, 0..200
  int end_row;    // last sheet row, >= start_row
  int column;     // 0-based column from the label
};
// Rows of the graph ranges are 32-bit like the table's (sheet.h's holds_rows).
static_assert(sizeof(GraphRange::start_row) >= 4 && sizeof(GraphRange::end_row) >= 4);

struct GraphSettings {
  char type;                      // 'L' line, 'B' bar, 'X' XY, 'S' stacked bar, 'P' pie
  GraphRange ranges[GRAPH_RANGES];
  char legends[6][100];           // ranges A..F
  char titles[4][50];             // main, second, x-axis, y-axis
  char formats[GRAPH_RANGES];     // 0 whole graph, 1..6 A..F: 'L' lines 'S' symbols 'B' both 'N'
  char grid;                      // 'H', 'V', 'B' both, 'C' none
  char scale_mode[2];             // X, Y: 'A' automatic, 'M' manual
  double limits[2][2];            // [axis][0 lower, 1 upper]
  int skip;                       // shown by Skip, used by nothing
  int valid_ranges;               // ranges A..F that passed the last View check
};
extern GraphSettings graph;

// --- the data (graph_data.cpp) ---
void graph_settings_reset();
double parse_limit(const char *text);
// Column of a typed label ("b" -> 1, "aa" -> 26); -1 when it is not letters.
int graph_label_column(const char *label);
// 10^floor(e) by repeated multiplication or division.
double graph_power_of_ten(double e);

struct AxisScale {
  double min, max, span;
};
// Widens equal ends so that a scale never has a zero span.
void graph_widen_equal(double *min, double *max);
// Rounds a [min, max] pair to the automatic-scale grid (also used for manual limits).
AxisScale graph_round_scale(double min, double max);
int graph_px(const AxisScale &xs, double x);  // window x of a data value
int graph_py(const AxisScale &ys, double y);  // window y of a data value

// Whether the cell at (row, col) holds a valid number / a label, without creating it.
bool graph_cell_number(int row, int col, double *value);
bool graph_cell_label(int row, int col, const char **label);
// The numeric value of the cell whatever it holds (0 for an empty slot).
double graph_cell_value(int row, int col);
// Copies at most size-1 characters of src and terminates dst.
void graph_copy_text(char *dst, size_t size, const char *src);
bool graph_range_defined(int r);
// X rows whose cell holds a label (the categories of the line and bar plots).
int graph_count_x_labels();
// Min and max of the valid numbers of range r (own rows); false when none.
bool graph_range_minmax(int r, double *min, double *max, int *count);
// Y scale of the XY and line plots: automatic over A..F, or manual.
AxisScale graph_y_scale_lines();

// Symbol of range 1..6 as a first point and further steps for XDrawLines (relative).
struct SymbolPoint {
  short dx, dy;
};
extern const SymbolPoint *const graph_symbol_shapes[6];
extern const int graph_symbol_lengths[6];


// Geometry of the bar plot: bar width and the left edge of group g.
int graph_bar_width(int nranges, int maxcount);
int graph_bar_group_x(int g, int nranges, int bw);
// Geometry of the stacked bar plot: column width and left edge of column j.
int graph_stack_width(int n);
int graph_stack_x(int j, int bw);
// Pie arc angle in 64ths of a degree of a value in degrees (rounded half to even).
int graph_pie_angle64(double degrees);
// Percent of a slice's fraction of the whole, as its label shows it (never -0.0).
double graph_pie_percent(double fraction);

// --- the dialogs and the plots ---
int graph_menu();  // MENU_BACK when cancelled (menus/menus.h)
void graph_message(const char *text);
void graph_view();
void plot_XY();
void plot_line();
void plot_bar();
void plot_stacked_bar();
void plot_pie();
void draw_range_symbol(int range, int x, int y);
