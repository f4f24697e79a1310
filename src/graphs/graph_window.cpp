// The graph window: set-up, the event loop shared by all plots, and the drawing
// pieces they have in common (frame, Y axis, titles, legends, symbols, bars).
#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "graphs/graph_x11.h"
#include "screen/screen.h"

Window graph_window;
static Pixmap stipples[20];  // made on first use in the open window
static Atom wm_delete;

void graph_open_window(const char *title, const char *fail_message) {
  int scr = DefaultScreen(display);
  XSizeHints hints;
  memset(&hints, 0, sizeof hints);
  hints.flags = PPosition | PSize;
  hints.x = (DisplayWidth(display, scr) - 650) / 2;
  hints.y = (DisplayHeight(display, scr) - 550) / 2;
  hints.width = 650;
  hints.height = 550;
  graph_window = XCreateSimpleWindow(display, RootWindow(display, scr), hints.x, hints.y, 650, 550, 1,
                                     WhitePixel(display, scr), BlackPixel(display, scr));
  XSetStandardProperties(display, graph_window, title, title, None, nullptr, 0, &hints);
  XWMHints wm;
  memset(&wm, 0, sizeof wm);
  wm.flags = InputHint | StateHint;
  wm.input = False;
  wm.initial_state = NormalState;
  XSetWMHints(display, graph_window, &wm);
  XSetWindowAttributes attr;
  attr.bit_gravity = CenterGravity;
  attr.colormap = DefaultColormap(display, scr);
  XChangeWindowAttributes(display, graph_window, CWBitGravity | CWColormap, &attr);
  // Closing from the window manager closes the graph like a key instead of
  // ending the program's connection.
  wm_delete = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, graph_window, &wm_delete, 1);
  // Events are selected before the window is mapped: without a window manager the
  // first Expose comes at once, and a mask set after mapping would miss it.
  XSelectInput(display, graph_window, KeyPressMask | ButtonPressMask | ExposureMask);
  XMapWindow(display, graph_window);
  XWindowAttributes got;
  if (!XGetWindowAttributes(display, graph_window, &got)) {
    fputs(fail_message, stderr);
    exit(1);
  }
}

static void draw_plot(char type) {
  switch (type) {
  case 'X': plot_draw_xy(); break;
  case 'L': plot_draw_line(); break;
  case 'B': plot_draw_bar(); break;
  case 'S': plot_draw_stacked_bar(); break;
  case 'P': plot_draw_pie(); break;
  }
}

static void close_window() {
  for (Pixmap &p : stipples)
    if (p) {
      XFreePixmap(display, p);
      p = 0;
    }
  XUnmapWindow(display, graph_window);
  XDestroyWindow(display, graph_window);
  graph_window = 0;
  XSync(display, False);
}

// Takes every event of the display until a key, a button or the window manager's
// close request; the plot is drawn again after each event once it was exposed.
void graph_run_window(char type) {
  bool exposed = false, closing = false;
  while (!closing) {
    XEvent ev;
    wait_for_event(&ev);
    switch (ev.type) {
    case KeyPress:
    case ButtonPress: closing = true; break;
    case Expose: exposed = true; break;
    case ClientMessage:
      if (ev.xclient.window == graph_window && (Atom)ev.xclient.data.l[0] == wm_delete)
        closing = true;
      break;
    }
    if (exposed)
      draw_plot(type);
  }
  close_window();
}

Pixmap graph_stipple(int pattern) {
  if (pattern > 20)
    pattern = 20;
  Pixmap &p = stipples[pattern - 1];
  if (!p) {
    const Stipple &s = graph_pie_stipples[pattern - 1];
    p = XCreateBitmapFromData(display, graph_window, (const char *)s.bits, s.width, s.height);
  }
  return p;
}

void graph_draw_string(int x, int y, const char *text, int length) {
  if (length > 0)
    XDrawImageString(display, graph_window, inverse_gc, x, y, text, length);
}

int graph_text_width(const char *text, int length) { return length > 0 ? XTextWidth(font, text, length) : 0; }

void graph_line(int x1, int y1, int x2, int y2) { XDrawLine(display, graph_window, inverse_gc, x1, y1, x2, y2); }

void graph_draw_y_axis(const AxisScale &ys, int h, bool outer_ticks) {
  XDrawRectangle(display, graph_window, inverse_gc, 100, 100, 450, 350);
  for (int i = 0; i <= 10; i++) {
    int y = 100 + 35 * i;
    if (outer_ticks && i >= 1 && i <= 9)
      graph_line(96, y, 100, y);
    graph_line(100, y, 100 + h, y);
    graph_line(550, y, 550 - h, y);
    char text[64];
    int n = snprintf(text, sizeof text, "%.1f", ys.max - i * ys.span / 10);
    graph_draw_string(100 - graph_text_width(text, n) - 2 * char_width, y + char_height / 3, text, n);
  }
}

static void draw_centred(const char *text, int baseline) {
  int n = (int)strlen(text);
  graph_draw_string((650 - graph_text_width(text, n)) / 2, baseline, text, n);
}

void graph_draw_titles(bool axis_titles) {
  draw_centred(graph.titles[0], 33);
  draw_centred(graph.titles[1], 66);
  if (!axis_titles)
    return;
  draw_centred(graph.titles[2], 500);
  int n = (int)strlen(graph.titles[3]);
  int x = 100 - graph_text_width(graph.titles[3], n);
  graph_draw_string(x < 0 ? char_width : x, 100 - char_height, graph.titles[3], n);
}

void draw_range_symbol(int range, int x, int y) {
  XPoint pts[12];
  int n = graph_symbol_lengths[range - 1];
  for (int i = 0; i < n; i++) {
    pts[i].x = (short)graph_symbol_shapes[range - 1][i].dx;
    pts[i].y = (short)graph_symbol_shapes[range - 1][i].dy;
  }
  pts[0].x = (short)(pts[0].x + x);
  pts[0].y = (short)(pts[0].y + y);
  XDrawLines(display, graph_window, inverse_gc, pts, n, CoordModePrevious);
}

static void draw_legend(int r, int line_x, int symbol_x, int text_x) {
  char f = graph.formats[r];
  if (f == 'L' || f == 'B')
    graph_line(line_x, 525, line_x + 10, 525);
  if (f == 'S' || f == 'B')
    draw_range_symbol(r, symbol_x, 525);
  const char *text = graph.legends[r - 1];
  graph_draw_string(text_x, 525, text, (int)strlen(text));
}

void graph_draw_legends() {
  if (graph.valid_ranges <= 0)
    return;
  int k = 0;
  for (int r = 1; r < GRAPH_RANGES; r++) {
    const char *text = graph.legends[r - 1];
    if (!graph_range_defined(r) || !text[0])
      continue;
    if (graph.valid_ranges == 1) {
      int c = (450 - graph_text_width(text, (int)strlen(text))) / 2;
      draw_legend(r, c + 85, c + 90, c + 100);
      return;
    }
    int s = 650 / graph.valid_ranges - 10;
    draw_legend(r, s * k + 35, s * k + 40, s * k + 50);
    k++;
  }
}

// A negative height (a negative value stacked on others) is not drawn: the X
// server would take it as a huge unsigned size.
void graph_draw_bar(int x, int top, int width, int height, int pattern) {
  if (width <= 0 || height < 0)
    return;
  if (graph.grid != 'C')
    XClearArea(display, graph_window, x, top, width, height, False);
  XSetStipple(display, inverse_gc, graph_stipple(pattern));
  XSetFillStyle(display, inverse_gc, FillStippled);
  XFillRectangle(display, graph_window, inverse_gc, x, top, width, height);
  XSetFillStyle(display, inverse_gc, FillSolid);
  XDrawRectangle(display, graph_window, inverse_gc, x, top, width, height);
}
