// View: checks the data ranges against the sheet, then opens the plot of the
// current type; and the messages of the graph dialogs and of View.
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include "frontend.h"
#include "graphs/graph_draw.h"
#include "session/screen.h"
#include "sheet/sheet.h"

// The message of a View: it stays on the top line until the next key (the one that
// closes the graph window, or the next one in the menu when no window opened).
// Empty when none is showing.
static struct {
  bool running;  // a View is checking its ranges or drawing
  char text[128];
} view_note;

static void graph_draw_message(const char *text, int n) {
  clear_rows(0, 0);
  draw_text(0, 0, text, n, TEXT_NORMAL);
  screen_flush();
}

// During a View a message stays; a different one after it waits one second first,
// so that each is seen, and the same one again adds nothing.
static void view_message(const char *text, int n) {
  if (view_note.text[0]) {
    if (int(strlen(view_note.text)) == n && strncmp(view_note.text, text, n) == 0)
      return;
    sleep(1);
  }
  snprintf(view_note.text, sizeof view_note.text, "%.*s", n, text);
  graph_draw_message(text, n);
}

// Shows text on the top line, for one second in the dialogs (whose prompt comes
// back on that line), until the next key during a View; a trailing newline or bell
// in the text is not drawn.
void graph_message(const char *text) {
  int n = (int)strcspn(text, "\a\n");
  if (view_note.running) {
    view_message(text, n);
    return;
  }
  graph_draw_message(text, n);
  sleep(1);
  clear_rows(0, 0);
}

void graph_note_forget() { view_note.text[0] = '\0'; }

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
  view_note.running = true;
  view_note.text[0] = '\0';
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
  view_note.running = false;
  redraw_all++;
  update_screen(0);
  if (view_note.text[0])  // no window took a key since it was shown
    graph_draw_message(view_note.text, int(strlen(view_note.text)));
  view_note.text[0] = '\0';
}
