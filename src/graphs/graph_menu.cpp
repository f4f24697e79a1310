// The graph menu and its dialogs: type, data ranges, reset, and the options
// (legends, formats, titles, grid, scales).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include "frontend.h"
#include "graphs/graph_draw.h"
#include "menus/menus.h"

// Lets the user fill in the shared graph record through nested menus; nothing is plotted until
// View is chosen, when graph_view reads what the dialogs stored. Each menu is a static table
// passed to run_menu, which yields a position counted from 1, or 0 for leaving; menu_action then
// turns that position into the letter or index kept in the table. graph_menu is the root, and
// graph_options_menu leads to the legend, format, title, grid and scale dialogs. Typed answers
// come through prompt_string, whose one buffer carries the prompt in and the answer out, so every
// retry has to write the prompt again.
static const char *const range_names[GRAPH_RANGES] = {"X", "A", "B", "C", "D", "E", "F"};

// Actions: the graph type letters.
static void graph_type_menu() {
  static const MenuItem items[] = {
      {"Line", "Represents each value with a point", 'L'},
      {"Bar", "Represents each value with a bar of varying height", 'B'},
      {"XY", "Plot a pair of xy values with a point", 'X'},
      {"Stack Bar", "The value of one data range stack on the top of the other", 'S'},
      {"Pie", "The pie chart compares parts to the whole--a circle shape", 'P'},
  };
  int item = run_menu(items, int(std::size(items)));
  if (item == 0)
    return;
  // The letter has to be one that draw_plot_of_type in the View knows, since it draws nothing for
  // another; a new type needs an entry here and a case there.
  graph.type = (char)menu_action(items, item);
  char text[80];
  snprintf(text, sizeof text, "You have selected %s graph ", items[item - 1].label);
  graph_message(text);
}

// Rules out an empty answer and a signed one such as "-5", which atoi alone would turn into 0 or a
// negative row. The cast matters because a typed UTF-8 byte can be negative as a plain char, and
// isdigit is undefined for that.
static bool starts_with_digit(const char *s) { return isdigit((unsigned char)s[0]) != 0; }

// Asks for a column label, then the first and last row, until each answer is valid.
// ESC or ^G at any of them leaves the range as it was.
static void graph_range_dialog(int r) {
  // Answers collect in a copy, so a cancel at the second or third prompt can't leave a new column
  // paired with old rows.
  GraphRange g = graph.ranges[r];
  const char *name = range_names[r];
  char buf[100];
  for (;;) {
    snprintf(buf, sizeof buf, "Input column label for range %s-- 2 character max.: ", name);
    // Size 3 leaves room for two characters and the terminator.
    if (!prompt_string(buf, 3))
      return;
    graph_copy_text(g.label, sizeof g.label, buf);
    // Columns count from 0: "A" gives 0 and "AB" gives 1*26+2-1 = 27. An empty answer or one
    // holding a non-letter gives -1 and is asked again.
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
    if (!prompt_string(buf, 4))
      return;
    g.start_row = atoi(buf);
    // Only the first character must be a digit and atoi stops at the first other one, so "12x" is
    // taken as row 12. Row 0 is accepted, 201 is refused.
    if (starts_with_digit(buf) && g.start_row <= 200)
      break;
    graph_message("Input error !");
  }
  for (;;) {
    snprintf(buf, sizeof buf, "Input ending row number >= %2d for range %s ", g.start_row, name);
    if (!prompt_string(buf, 4))
      return;
    g.end_row = atoi(buf);
    // Equal rows are allowed and give a range of one cell, as the data walks include both ends. An
    // end before the start would make those walks visit no row.
    if (starts_with_digit(buf) && g.end_row >= g.start_row)
      break;
    graph_message("Input error !");
  }
  // The only write to the shared record. The label is not empty by now, which is what makes
  // graph_range_defined count the range as set.
  graph.ranges[r] = g;
}

// Actions: -1 the whole graph, else the range index (0 X, 1..6 A..F).
static void graph_reset_menu() {
  static const MenuItem items[] = {
      {"Graph", "Cancel the range settings for current graph", -1},
      {"X", "Reset the range for X", 0}, {"A", "Reset the range for A", 1},
      {"B", "Reset the range for B", 2}, {"C", "Reset the range for C", 3},
      {"D", "Reset the range for D", 4}, {"E", "Reset the range for E", 5},
      {"F", "Reset the range for F", 6},
  };
  for (int item; (item = run_menu(items, int(std::size(items)))) != 0;) {
    int range = menu_action(items, item);
    if (range < 0) {
      // Emptying the label is enough to undefine a range, since graph_range_defined looks at
      // nothing else; column and rows keep their old values. Titles, legends, formats and scales
      // are not touched.
      for (GraphRange &g : graph.ranges)
        g.label[0] = '\0';
      graph_message("Clear the ranges for entire graph !");
      continue;
    }
    graph.ranges[range].label[0] = '\0';
    char text[64];
    snprintf(text, sizeof text, "Clear %s data range ", items[item - 1].label);
    graph_message(text);
  }
}

// Actions: the legend's index, 0..5 for A..F.
static void graph_legend_menu() {
  static const MenuItem items[] = {
      {"A", "Set legend for A", 0}, {"B", "Set legend for B", 1}, {"C", "Set legend for C", 2},
      {"D", "Set legend for D", 3}, {"E", "Set legend for E", 4}, {"F", "Set legend for F", 5},
  };
  for (int item; (item = run_menu(items, int(std::size(items)))) != 0;) {
    const char *letter = items[item - 1].label;
    char buf[100];
    snprintf(buf, sizeof buf, "Enter the legend for %s : ", letter);
    if (!prompt_string(buf, 40))
      continue;
    // Legends have no entry for X, so range A (index 1 in graph.ranges) has legend 0; the drawing
    // code subtracts 1 to match. An empty legend is skipped when the legends are drawn.
    graph_copy_text(graph.legends[menu_action(items, item)], sizeof graph.legends[0], buf);
    char text[200];
    snprintf(text, sizeof text, "The legend for %s  is:  %s ", letter, buf);
    graph_message(text);
  }
}

// Declared ahead because the style and grid menus call it on ESC, while it reaches them itself.
static void graph_options_menu();

// Returns the chosen style letter (the actions), or 0 after ESC.
static char graph_style_menu() {
  static const MenuItem items[] = {
      {"Lines", "To connect each range data point with a straight line", 'L'},
      {"Symbols", "To display each range data points with a symbol", 'S'},
      {"Both", "To select both Lines and Symbols", 'B'},
      {"Neither", "Allow you to enter the label for each data range", 'N'},
  };
  int item = run_menu(items, int(std::size(items)));
  if (item == 0) {
    // ESC opens the options menu again inside this call. Once that one is left, the 0 goes back to
    // graph_format_menu, which keeps the old letter and shows its own menu again.
    graph_options_menu();
    return 0;
  }
  char text[64];
  snprintf(text, sizeof text, "The graph format is %s", items[item - 1].label);
  graph_message(text);
  return (char)menu_action(items, item);
}

// Actions: the index into graph.formats (0 the whole graph, 1..6 A..F).
static void graph_format_menu() {
  static const MenuItem items[] = {
      {"Graph", "Change the format of the entire graph", 0},
      {"A", "Change the format of A range", 1}, {"B", "Change the format of B range", 2},
      {"C", "Change the format of C range", 3}, {"D", "Change the format of D range", 4},
      {"E", "Change the format of E range", 5}, {"F", "Change the format of F range", 6},
  };
  for (int item; (item = run_menu(items, int(std::size(items)))) != 0;) {
    int which = menu_action(items, item);
    char style = graph_style_menu();
    if (style)
      graph.formats[which] = style;
    // A single range's format lasts only until Graph is chosen here: with formats[0] at 'B' and C
    // set to 'L', choosing Graph and then ESC puts C back to 'B'.
    if (which == 0)  // the graph-wide format reaches every range, also after ESC
      memset(graph.formats + 1, graph.formats[0], GRAPH_RANGES - 1);
  }
}

// Actions: the index into graph.titles.
static void graph_titles_menu() {
  static const MenuItem items[] = {
      {"First", "Main title, will show up on the top of the graph", 0},
      {"Second", "Subtitle, will appear below the Main title", 1},
      {"X-Axis", "Label for x-axis", 2},
      {"Y-Axis", "Label for y-axis", 3},
  };
  for (int item; (item = run_menu(items, int(std::size(items)))) != 0;) {
    char buf[100];
    snprintf(buf, sizeof buf, "Enter %s  title: ", items[item - 1].label);
    if (!prompt_string(buf, 40))
      continue;
    graph_copy_text(graph.titles[menu_action(items, item)], sizeof graph.titles[0], buf);
  }
}

// Actions: the grid letters.
static void graph_grid_menu() {
  static const MenuItem items[] = {
      {"Horizontal", "Horizontal grid lines appear across the graph", 'H'},
      {"Vertical", "Vertical grid lines appear across the graph", 'V'},
      {"Both", "Both horizontal and vertical lines appear", 'B'},
      {"Clear", "Erases all the grid lines", 'C'},
  };
  int item = run_menu(items, int(std::size(items)));
  if (item == 0) {
    graph_options_menu();
    return;
  }
  // Any letter but 'C' also makes graph_draw_bar clear the area behind each bar, so that grid
  // lines don't show through the stipple.
  graph.grid = (char)menu_action(items, item);
  switch (graph.grid) {
  case 'H': graph_message("Add Horizontal grids on the graph"); break;
  case 'V': graph_message("Add Vertical grids on the graph"); break;
  case 'B': graph_message("Add grids on X & Y axes"); break;
  default: graph_message("Remove grids on the graph"); break;
  }
}

enum { SCALE_AUTOMATIC = 1, SCALE_MANUAL, SCALE_LOWER, SCALE_UPPER };

static void graph_axis_scale_menu(int axis, const char *name) {
  static const MenuItem items[] = {
      {"Automatic", "Use the max. and min. values of data ranges to set the scale", SCALE_AUTOMATIC},
      {"Manual", "Allow the user to specify the range of data for display", SCALE_MANUAL},
      {"Lower", "Set lower limit", SCALE_LOWER},
      {"Upper", "Set upper limit", SCALE_UPPER},
  };
  for (int item; (item = run_menu(items, int(std::size(items)))) != 0;) {
    char buf[100];
    switch (int action = menu_action(items, item)) {
    case SCALE_AUTOMATIC:
      graph.scale_mode[axis] = 'A';
      graph_message("Graph scale is Automatic");
      break;
    case SCALE_MANUAL:
      graph.scale_mode[axis] = 'M';
      graph_message("Graph scale is Manual");
      break;
    default:
      snprintf(buf, sizeof buf, "Input %s limit for %s ", action == SCALE_LOWER ? "Lower" : "Upper", name);
      // Storing a limit doesn't change the mode: graph_y_scale_lines uses the Y limits only while
      // the mode is 'M'. The order isn't checked here, because graph_view swaps a pair whose upper
      // end is below the lower: 10 and 5 become 5 and 10. parse_limit reads "-2.5" as -2.5, but
      // "1e3" as 1 and an empty answer as 0.
      if (prompt_string(buf, 40))
        graph.limits[axis][action == SCALE_LOWER ? 0 : 1] = parse_limit(buf);
      break;
    }
  }
}

// Actions: the axis (0 X, 1 Y), or -1 for Skip.
static void graph_scale_menu() {
  static const MenuItem items[] = {
      {"X scale", "Alter the scale of X axis", 0},
      {"Y Scale", "Alter the scale of Y axis", 1},
      {"Skip", "Skip n points for every point plotted", -1},
  };
  for (int item; (item = run_menu(items, int(std::size(items)))) != 0;) {
    int axis = menu_action(items, item);
    if (axis < 0) {
      char text[32];
      snprintf(text, sizeof text, " %2d ", graph.skip);
      graph_message(text);
    } else {
      graph_axis_scale_menu(axis, items[item - 1].label);
    }
  }
}

enum { OPTIONS_LEGEND = 1, OPTIONS_FORMAT, OPTIONS_TITLES, OPTIONS_GRID, OPTIONS_SCALE };

static void graph_options_menu() {
  static const MenuItem items[] = {
      {"Legend", "Label to identify what each symbol represents", OPTIONS_LEGEND},
      {"Format", "Use to change the appearance of line and XY graphs", OPTIONS_FORMAT},
      {"Titles", "Assigns a title to each axis or to an entire graph", OPTIONS_TITLES},
      {"Grid", "Adds or removes grid lines on the graph display", OPTIONS_GRID},
      {"Scale", "Set numeric scales for X axis and Y axis", OPTIONS_SCALE},
  };
  for (int item; (item = run_menu(items, int(std::size(items)))) != 0;) {
    switch (menu_action(items, item)) {
    case OPTIONS_LEGEND: graph_legend_menu(); break;
    case OPTIONS_FORMAT: graph_format_menu(); break;
    case OPTIONS_TITLES: graph_titles_menu(); break;
    case OPTIONS_GRID: graph_grid_menu(); break;
    case OPTIONS_SCALE: graph_scale_menu(); break;
    }
  }
}

// Actions of the graph menu besides the data ranges, which are 0..6 (X, A..F).
enum { GRAPH_TYPE = 100, GRAPH_RESET, GRAPH_VIEW, GRAPH_OPTIONS };

int graph_menu() {
  static const MenuItem items[] = {
      {"Type", "Type of the graph", GRAPH_TYPE},
      {"X", "Set data range for X", 0}, {"A", "Set data range for A", 1},
      {"B", "Set data range for B", 2}, {"C", "Set data range for C", 3},
      {"D", "Set data range for D", 4}, {"E", "Set data range for E", 5},
      {"F", "Set data range for F", 6},
      {"Reset", "Cancel graph or range settings", GRAPH_RESET},
      {"View", "View the graph on the monitor", GRAPH_VIEW},
      {"Options", "Graph output options", GRAPH_OPTIONS},
  };
  for (;;) {
    int item = run_menu(items, int(std::size(items)));
    if (item == 0)
      return MENU_BACK;
    switch (int action = menu_action(items, item)) {
    case GRAPH_TYPE: graph_type_menu(); break;
    case GRAPH_RESET: graph_reset_menu(); break;
    case GRAPH_VIEW: graph_view(); break;
    case GRAPH_OPTIONS: graph_options_menu(); break;
    // Whatever has no case above is used as an index into graph.ranges, so a new action needs its
    // own case or it would reach past the array.
    default: graph_range_dialog(action); break;
    }
  }
}
