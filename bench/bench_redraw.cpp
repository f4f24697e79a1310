// Redraw cost of the sheet display under its own Xvfb: a full redraw of an 80 x 26
// and of a 250 x 80 window full of numbers and labels (ASCII, and beyond ASCII),
// timed from the first drawing request to XSync, and the drawing requests of an
// incremental redraw after one cell changed; each with the core font 9x15 and with
// an Xft font of about its size (the target: within twice the core font's time, one
// changed cell within 0.5 ms). Links the engine's display and the X window of
// src/x11 directly.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "frontend.h"
#include "session/screen.h"
#include "session/session_frontend.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "x11/x11_private.h"

// The redraws of this front end are the session's own; its messages and questions
// are the quiet front end's (tests/quiet/).
void update_screen(int changed) { display_update(changed); }
void draw_top_line() { top_line_draw(); }

// --- what the window program has besides the quiet front end (tests/quiet/) ---
void fatal_error(const char *message) { fprintf(stderr, "%s\n", message); exit(1); }
int save_without_dialogue() { return 0; }

// --- the X server and the window ---

static pid_t xvfb_pid = -1;

static void redraw_stop_xvfb() {
  if (xvfb_pid > 0) {
    kill(xvfb_pid, SIGTERM);
    waitpid(xvfb_pid, nullptr, 0);
  }
}

static bool redraw_start_xvfb() {
  int fds[2];
  if (pipe(fds) < 0)
    return false;
  xvfb_pid = fork();
  if (xvfb_pid == 0) {
    close(fds[0]);
    freopen("/dev/null", "w", stderr);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
           "2600x1600x24", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 15000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  if (number.empty())
    return false;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  atexit(redraw_stop_xvfb);
  return true;
}

// Waits until the server has exposed the window, so drawing reaches its pixels.
static void redraw_wait_exposed() {
  while (!screen_exposed) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0)
      screen_exposed = 1;
  }
}

static void redraw_resize(int cols, int lines) {
  if (screen_cols == cols && screen_lines == lines)
    return;
  XWindowAttributes now;
  XGetWindowAttributes(display, main_window, &now);
  if (now.width == cols * char_width && now.height == (lines + 1) * char_height) {
    screen_cols = cols;  // the size already (another font of the same cell)
    screen_lines = lines;
    return;
  }
  XResizeWindow(display, main_window, cols * char_width, (lines + 1) * char_height);
  XSync(display, False);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != ConfigureNotify)
      continue;
    screen_cols = event.xconfigure.width / char_width;
    screen_lines = event.xconfigure.height / char_height - 1;
    if (screen_cols == cols)
      break;
  }
  XSync(display, True);  // drop the exposures: the benchmark redraws itself
}

// Numbers in every other column, labels between them, over the whole view; with
// non_ascii the labels are Latin, Greek and Cyrillic text with an accent, in UTF-8.
static void redraw_fill_sheet(int rows, int cols, bool non_ascii) {
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) {
      Cell *cell = lookup_cell(r, c);
      if (c % 2) {
        cell->value = r * 1000.0 + c + 0.25;
        cell->flags |= CELL_VALID;
      } else {
        char text[64];
        snprintf(text, sizeof text, non_ascii ? "\xc3\xa9t\xce\xb1\xd0\x96 %d.%d" : "item %d.%d", r, c);
        set_label(cell, text, CELL_LEFT);
      }
    }
}

// The Xft font of the figures: DejaVu Sans Mono's cell at 15 pixels is 9 x 18.
static const char *const XFT_FONT = "DejaVu Sans Mono:pixelsize=15";
static const char *redraw_font;  // the font the window draws with; null for 9x15

// Switches the window's font; the next redraw_resize sizes it anew in cells.
static bool redraw_use_font(const char *name) {
  if (name == redraw_font)
    return true;
  if (!font_open(name))
    return false;
  redraw_font = name;
  screen_cols = screen_lines = -1;
  return true;
}

static bool redraw_setup() {
  static int state = 0;  // 0 not tried, 1 ready, -1 failed
  if (state)
    return state > 0;
  state = -1;
  if (!redraw_start_xvfb())
    return false;
  static char name[] = "bench_redraw";
  char *argv[] = {name, nullptr};
  open_screen(1, argv);
  grow_table(TABLE_CREATE, 0, 0);
  redraw_wait_exposed();
  redraw_fill_sheet(100, 60, false);
  state = 1;
  return true;
}

// --- the figures ---

static bool redraw_ready(benchmark::State &state, const char *font) {
  if (!redraw_setup()) {
    state.SkipWithError("no Xvfb");
    return false;
  }
  if (!redraw_use_font(font)) {
    state.SkipWithError("the Xft font is not installed (fonts-dejavu-core)");
    return false;
  }
  return true;
}

static void full_redraw(benchmark::State &state, int cols, int lines, const char *font) {
  if (!redraw_ready(state, font))
    return;
  redraw_resize(cols, lines);
  unsigned long requests = 0;
  for (auto _ : state) {
    redraw_all++;
    unsigned long first = XNextRequest(display);
    update_screen(0);
    screen_flush();  // as before the program waits for the next event
    XSync(display, False);
    requests = XNextRequest(display) - first;
  }
  state.counters["requests"] = static_cast<double>(requests);
}

static void BM_FullRedraw80x26(benchmark::State &state) { full_redraw(state, 80, 25, nullptr); }
static void BM_FullRedraw250x80(benchmark::State &state) { full_redraw(state, 250, 80, nullptr); }
static void BM_FullRedrawXft80x26(benchmark::State &state) { full_redraw(state, 80, 25, XFT_FONT); }
static void BM_FullRedrawXft250x80(benchmark::State &state) { full_redraw(state, 250, 80, XFT_FONT); }

// The same screens of labels beyond ASCII (the target: within twice the ASCII time).
static void full_redraw_non_ascii(benchmark::State &state, int cols, int lines, const char *font) {
  if (!redraw_ready(state, font))
    return;
  redraw_fill_sheet(100, 60, true);
  full_redraw(state, cols, lines, font);
  redraw_fill_sheet(100, 60, false);
}
static void BM_FullRedrawNonAscii80x26(benchmark::State &state) {
  full_redraw_non_ascii(state, 80, 25, nullptr);
}
static void BM_FullRedrawNonAscii250x80(benchmark::State &state) {
  full_redraw_non_ascii(state, 250, 80, nullptr);
}
static void BM_FullRedrawXftNonAscii80x26(benchmark::State &state) {
  full_redraw_non_ascii(state, 80, 25, XFT_FONT);
}
static void BM_FullRedrawXftNonAscii250x80(benchmark::State &state) {
  full_redraw_non_ascii(state, 250, 80, XFT_FONT);
}

// One changed cell: its field, the two inversions of the cursor box and the top
// line are all that is drawn.
static void incremental_one_cell(benchmark::State &state, const char *font) {
  if (!redraw_ready(state, font))
    return;
  redraw_resize(80, 25);
  redraw_all++;
  update_screen(0);
  Cell *cell = lookup_cell(5, 3);
  unsigned long requests = 0;
  for (auto _ : state) {
    cell->value += 1;
    cell->flags |= CELL_CHANGED;
    unsigned long first = XNextRequest(display);
    update_screen(1);
    screen_flush();
    XSync(display, False);
    requests = XNextRequest(display) - first - 1;  // less the XSync itself
  }
  state.counters["requests"] = static_cast<double>(requests);
}
static void BM_IncrementalOneCell(benchmark::State &state) { incremental_one_cell(state, nullptr); }
static void BM_IncrementalOneCellXft(benchmark::State &state) { incremental_one_cell(state, XFT_FONT); }

// Wall-clock time: the X server's work counts, not only this process's. Each Xft
// figure follows its core font peer.
BENCHMARK(BM_FullRedraw80x26)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullRedrawXft80x26)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullRedraw250x80)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullRedrawXft250x80)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullRedrawNonAscii80x26)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullRedrawXftNonAscii80x26)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullRedrawNonAscii250x80)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullRedrawXftNonAscii250x80)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IncrementalOneCell)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_IncrementalOneCellXft)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
