// The graph menu and its dialogs: type, data ranges, reset, and the options
// (legends, formats, titles, grid, scales).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "frontend.h"
#include "graphs/graph_draw.h"
#include "menus/menus.h"

static const char *const range_names[GRAPH_RANGES] = {"X", "A", "B", "C", "D", "E", "F"};

static void graph_type_menu() {
  static const char *const labels[] = {"Line", "Bar", "XY", "Stack Bar", "Pie"};
  static const char *const helps[] = {"Represents each value with a point",
                                      "Represents each value with a bar of varying height",
                                      "Plot a pair of xy values with a point",
                                      "The value of one data range stack on the top of the other",
                                      "The pie chart compares parts to the whole--a circle shape"};
  static const char types[] = {'L', 'B', 'X', 'S', 'P'};
  int item = run_menu(5, labels, helps);
  if (item == 0)
    return;
  graph.type = types[item - 1];
  char text[80];
  snprintf(text, sizeof text, "You have selected %s graph ", labels[item - 1]);
  graph_message(text);
}

static bool starts_with_digit(const char *s) { return isdigit((unsigned char)s[0]) != 0; }

// Asks for a column label, then the first and last row, until each answer is valid.
static void graph_range_dialog(int r) {
  GraphRange &g = graph.ranges[r];
  const char *name = range_names[r];
  char buf[100];
  for (;;) {
    snprintf(buf, sizeof buf, "Input column label for range %s-- 2 character max.: ", name);
    prompt_string(buf, 3);
    graph_copy_text(g.label, sizeof g.label, buf);
    int col = graph_label_column(buf);
    if (col >= 0) {
      g.column = col;
      break;
    }
    graph_message("Input must be character(s)");
    g.label[0] = '\0';
  }
  for (;;) {
    snprintf(buf, sizeof buf, "Input starting row number, 200 max., for range %s : ", name);
    prompt_string(buf, 4);
    g.start_row = atoi(buf);
    if (starts_with_digit(buf) && g.start_row <= 200)
      break;
    graph_message("Input error !");
  }
  for (;;) {
    snprintf(buf, sizeof buf, "Input ending row number >= %2d for range %s ", g.start_row, name);
    prompt_string(buf, 4);
    g.end_row = atoi(buf);
    if (starts_with_digit(buf) && g.end_row >= g.start_row)
      break;
    graph_message("Input error !");
  }
}

static void graph_reset_menu() {
  static const char *const labels[] = {"Graph", "X", "A", "B", "C", "D", "E", "F"};
  static const char *const helps[] = {"Cancel the range settings for current graph",
                                      "Reset the range for X", "Reset the range for A",
                                      "Reset the range for B", "Reset the range for C",
                                      "Reset the range for D", "Reset the range for E",
                                      "Reset the range for F"};
  for (int item; (item = run_menu(8, labels, helps)) != 0;) {
    if (item == 1) {
      for (GraphRange &g : graph.ranges)
        g.label[0] = '\0';
      graph_message("Clear the ranges for entire graph !");
      continue;
    }
    graph.ranges[item - 2].label[0] = '\0';
    char text[64];
    snprintf(text, sizeof text, "Clear %s data range ", labels[item - 1]);
    graph_message(text);
  }
}

static const char *const letter_labels[] = {"A", "B", "C", "D", "E", "F"};

static void graph_legend_menu() {
  static const char *const helps[] = {"Set legend for A", "Set legend for B", "Set legend for C",
                                      "Set legend for D", "Set legend for E", "Set legend for F"};
  for (int item; (item = run_menu(6, letter_labels, helps)) != 0;) {
    char buf[100];
    snprintf(buf, sizeof buf, "Enter the legend for %s : ", letter_labels[item - 1]);
    prompt_string(buf, 40);
    graph_copy_text(graph.legends[item - 1], sizeof graph.legends[0], buf);
    char text[200];
    snprintf(text, sizeof text, "The legend for %s  is:  %s ", letter_labels[item - 1], buf);
    graph_message(text);
  }
}

static void graph_options_menu();

// Returns the chosen style letter, or 0 after ESC.
static char graph_style_menu() {
  static const char *const labels[] = {"Lines", "Symbols", "Both", "Neither"};
  static const char *const helps[] = {"To connect each range data point with a straight line",
                                      "To display each range data points with a symbol",
                                      "To select both Lines and Symbols",
                                      "Allow you to enter the label for each data range"};
  static const char styles[] = {'L', 'S', 'B', 'N'};
  int item = run_menu(4, labels, helps);
  if (item == 0) {
    graph_options_menu();
    return 0;
  }
  char text[64];
  snprintf(text, sizeof text, "The graph format is %s", labels[item - 1]);
  graph_message(text);
  return styles[item - 1];
}

static void graph_format_menu() {
  static const char *const labels[] = {"Graph", "A", "B", "C", "D", "E", "F"};
  static const char *const helps[] = {"Change the format of the entire graph", "Change the format of A range",
                                      "Change the format of B range",          "Change the format of C range",
                                      "Change the format of D range",          "Change the format of E range",
                                      "Change the format of F range"};
  for (int item; (item = run_menu(7, labels, helps)) != 0;) {
    char style = graph_style_menu();
    if (style)
      graph.formats[item - 1] = style;
    if (item == 1)  // the graph-wide format reaches every range, also after ESC
      memset(graph.formats + 1, graph.formats[0], GRAPH_RANGES - 1);
  }
}

static void graph_titles_menu() {
  static const char *const labels[] = {"First", "Second", "X-Axis", "Y-Axis"};
  static const char *const helps[] = {"Main title, will show up on the top of the graph",
                                      "Subtitle, will appear below the Main title", "Label for x-axis",
                                      "Label for y-axis"};
  for (int item; (item = run_menu(4, labels, helps)) != 0;) {
    char buf[100];
    snprintf(buf, sizeof buf, "Enter %s  title: ", labels[item - 1]);
    prompt_string(buf, 40);
    graph_copy_text(graph.titles[item - 1], sizeof graph.titles[0], buf);
  }
}

static void graph_grid_menu() {
  static const char *const labels[] = {"Horizontal", "Vertical", "Both", "Clear"};
  static const char *const helps[] = {"Horizontal grid lines appear across the graph",
                                      "Vertical grid lines appear across the graph",
                                      "Both horizontal and vertical lines appear", "Erases all the grid lines"};
  static const char *const messages[] = {"Add Horizontal grids on the graph", "Add Vertical grids on the graph",
                                         "Add grids on X & Y axes", "Remove grids on the graph"};
  static const char grids[] = {'H', 'V', 'B', 'C'};
  int item = run_menu(4, labels, helps);
  if (item == 0) {
    graph_options_menu();
    return;
  }
  graph.grid = grids[item - 1];
  graph_message(messages[item - 1]);
}

static void graph_axis_scale_menu(int axis, const char *name) {
  static const char *const labels[] = {"Automatic", "Manual", "Lower", "Upper"};
  static const char *const helps[] = {"Use the max. and min. values of data ranges to set the scale",
                                      "Allow the user to specify the range of data for display",
                                      "Set lower limit", "Set upper limit"};
  for (int item; (item = run_menu(4, labels, helps)) != 0;) {
    char buf[100];
    switch (item) {
    case 1:
      graph.scale_mode[axis] = 'A';
      graph_message("Graph scale is Automatic");
      break;
    case 2:
      graph.scale_mode[axis] = 'M';
      graph_message("Graph scale is Manual");
      break;
    case 3:
    case 4:
      snprintf(buf, sizeof buf, "Input %s limit for %s ", item == 3 ? "Lower" : "Upper", name);
      prompt_string(buf, 40);
      graph.limits[axis][item - 3] = parse_limit(buf);
      break;
    }
  }
}

static void graph_scale_menu() {
  static const char *const labels[] = {"X scale", "Y Scale", "Skip"};
  static const char *const helps[] = {"Alter the scale of X axis", "Alter the scale of Y axis",
                                      "Skip n points for every point plotted"};
  for (int item; (item = run_menu(3, labels, helps)) != 0;) {
    if (item == 3) {
      char text[32];
      snprintf(text, sizeof text, " %2d ", graph.skip);
      graph_message(text);
    } else {
      graph_axis_scale_menu(item - 1, labels[item - 1]);
    }
  }
}

static void graph_options_menu() {
  static const char *const labels[] = {"Legend", "Format", "Titles", "Grid", "Scale"};
  static const char *const helps[] = {"Label to identify what each symbol represents",
                                      "Use to change the appearance of line and XY graphs",
                                      "Assigns a title to each axis or to an entire graph",
                                      "Adds or removes grid lines on the graph display",
                                      "Set numeric scales for X axis and Y axis"};
  for (int item; (item = run_menu(5, labels, helps)) != 0;) {
    switch (item) {
    case 1: graph_legend_menu(); break;
    case 2: graph_format_menu(); break;
    case 3: graph_titles_menu(); break;
    case 4: graph_grid_menu(); break;
    case 5: graph_scale_menu(); break;
    }
  }
}

void graph_menu() {
  static const char *const labels[] = {"Type", "X", "A", "B", "C", "D", "E", "F", "Reset", "View", "Options"};
  static const char *const helps[] = {"Type of the graph",       "Set data range for X", "Set data range for A",
                                      "Set data range for B",    "Set data range for C", "Set data range for D",
                                      "Set data range for E",    "Set data range for F",
                                      "Cancel graph or range settings", "View the graph on the monitor",
                                      "Graph output options"};
  for (;;) {
    int item = run_menu(11, labels, helps);
    switch (item) {
    case 0: main_menu(); return;
    case 1: graph_type_menu(); break;
    case 9: graph_reset_menu(); break;
    case 10: graph_view(); break;
    case 11: graph_options_menu(); break;
    default: graph_range_dialog(item - 2); break;
    }
  }
}
