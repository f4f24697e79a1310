// View: checks the data ranges against the sheet, then opens the plot of the
// current type; and the one-second messages of the graph dialogs.
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include "frontend.h"
#include "graphs/graph_draw.h"
#include "session/screen.h"
#include "sheet/sheet.h"

// Shows text on the top line for one second; a trailing newline or bell in the
// text is not drawn.
void graph_message(const char *text) {
  clear_rows(0, 0);
  draw_text(0, 0, text, (int)strcspn(text, "\a\n"), TEXT_NORMAL);
  screen_flush();
  sleep(1);
  clear_rows(0, 0);
}

static void warn(const char *text) {
  fputc('\a', stderr);
  graph_message(text);
}

// Counts the valid numbers of range r, reporting every cell that is not one;
// drops a range without any.
static bool check_range(int r) {
  const GraphRange &g = graph.ranges[r];
  char letter = (char)('A' + r - 1), text[64];
  int valid = 0;
  for (int row = g.start_row; row <= g.end_row; row++) {
    double v;
    if (graph_cell_number(row, g.column, &v)) {
      valid++;
      continue;
    }
    snprintf(text, sizeof text, "Invalid numeric cell in range %c\n", letter);
    warn(text);
  }
  if (valid > 0)
    return true;
  snprintf(text, sizeof text, "Range %c ignored.\a\n", letter);
  warn(text);
  graph.ranges[r].label[0] = '\0';
  return false;
}

static void draw_plot_of_type() {
  switch (graph.type) {
  case 'B': plot_bar(); break;
  case 'L': plot_line(); break;
  case 'P': plot_pie(); break;
  case 'S': plot_stacked_bar(); break;
  case 'X': plot_XY(); break;
  }
}

void graph_view() {
  bool plot = true;
  if (!graph_range_defined(0)) {
    warn("X range not defined yet.");
    plot = false;
  }
  graph.valid_ranges = 0;
  for (int r = 1; r < GRAPH_RANGES; r++)
    if (graph_range_defined(r) && check_range(r))
      graph.valid_ranges++;
  if (graph.valid_ranges == 0) {
    graph_message("Not enough valid ranges defined.");
    plot = false;
  }
  for (auto &lim : graph.limits)
    if (lim[1] < lim[0]) {
      double t = lim[0];
      lim[0] = lim[1];
      lim[1] = t;
    }
  if (plot)
    draw_plot_of_type();
  redraw_all++;
  update_screen(0);
}
