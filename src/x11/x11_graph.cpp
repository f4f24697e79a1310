// The graph window on the X side: its set-up and close, the fill patterns as
// stipples, and the drawing primitives of the plots (white on black with the font).
#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "graphs/graphs.h"
#include "session/fill_patterns.h"
#include "x11/x11_private.h"

Window graph_window;
Atom graph_wm_delete;
static Pixmap stipples[20];  // made on first use in the open window

// --- the window ---

void x11_graph_window_open(const char *title, const char *fail_message) {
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
  graph_wm_delete = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, graph_window, &graph_wm_delete, 1);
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

void x11_graph_window_close() {
  for (Pixmap &p : stipples)
    if (p) {
      XFreePixmap(display, p);
      p = 0;
    }
  xft_release_drawable(graph_window);
  XUnmapWindow(display, graph_window);
  XDestroyWindow(display, graph_window);
  graph_window = 0;
  XSync(display, False);
}

// The stipple of pattern 1..20 (higher ones take the 20th), created once per window.
static Pixmap graph_stipple(int pattern) {
  if (pattern > 20)
    pattern = 20;
  Pixmap &p = stipples[pattern - 1];
  if (!p) {
    const Stipple &s = graph_pie_stipples[pattern - 1];
    p = XCreateBitmapFromData(display, graph_window, (const char *)s.bits, s.width, s.height);
  }
  return p;
}

// --- drawing ---

void x11_graph_draw_string(int x, int y, const char *text, int length) {
  text_draw(graph_window, inverse_gc, x, y, text, length);
}

int x11_graph_text_width(const char *text, int length) { return text_width(text, length); }

void x11_graph_line(int x1, int y1, int x2, int y2) { XDrawLine(display, graph_window, inverse_gc, x1, y1, x2, y2); }

void x11_graph_polyline(const GraphPoint *points, int n) {
  XPoint pts[16];
  if (n > 16)
    n = 16;
  for (int i = 0; i < n; i++) {
    pts[i].x = points[i].dx;
    pts[i].y = points[i].dy;
  }
  XDrawLines(display, graph_window, inverse_gc, pts, n, CoordModePrevious);
}

void x11_graph_rectangle(int x, int y, int width, int height) {
  XDrawRectangle(display, graph_window, inverse_gc, x, y, width, height);
}

void x11_graph_clear_box(int x, int y, int width, int height) {
  XClearArea(display, graph_window, x, y, width, height, False);
}

void x11_graph_fill_box(int x, int y, int width, int height, int pattern) {
  XSetStipple(display, inverse_gc, graph_stipple(pattern));
  XSetFillStyle(display, inverse_gc, FillStippled);
  XFillRectangle(display, graph_window, inverse_gc, x, y, width, height);
  XSetFillStyle(display, inverse_gc, FillSolid);
}

void x11_graph_arc(int x, int y, int width, int height, int angle1, int angle2) {
  XDrawArc(display, graph_window, inverse_gc, x, y, width, height, angle1, angle2);
}

void x11_graph_fill_arc(int x, int y, int width, int height, int angle1, int angle2, int pattern) {
  XSetStipple(display, inverse_gc, graph_stipple(pattern));
  XSetFillStyle(display, inverse_gc, FillStippled);
  XFillArc(display, graph_window, inverse_gc, x, y, width, height, angle1, angle2);
  XSetFillStyle(display, inverse_gc, FillSolid);
}
