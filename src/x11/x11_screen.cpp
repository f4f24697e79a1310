// The X11 character screen: opening the display, font, window and GCs, and the text
// grid's drawing primitives. The events are read in x11_events.cpp.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include "frontend.h"
#include "plexa_version.h"
#include "session/program.h"
#include "sheet/sheet.h"
#include "x11/x11_private.h"
#include "x11/x11_xft.h"

Display *display;
Window main_window;
XFontStruct *font;
GC normal_gc, inverse_gc, xor_gc;
unsigned long black_pixel, white_pixel;
Atom wm_protocols, wm_delete_window;

// The fixed banner used as window title and icon name.
static const char *const window_banner = " Plexa v" PLEXA_VERSION;

enum { INITIAL_COLS = 80, INITIAL_LINES = 26 };

// --- opening ---

static void screen_open_display(const char *argv0) {
  display = XOpenDisplay(nullptr);
  if (!display) {
    fprintf(stderr, "%s: Can't open display %s\n", argv0, XDisplayName(nullptr));
    fprintf(stderr, "%s: to run it in this terminal instead, start it as: %s -t\n", argv0, argv0);
    exit(1);
  }
}

static void screen_load_font() {
  if (!font_open(font_name)) {
    fprintf(stderr, "%s: Display %s doesn't know font \"%s\" \n", program_name,
            DisplayString(display), font_name ? font_name : "9x15");
    exit(1);
  }
}

// The class, the process and the host of a window, so window managers and task
// bars can group and name it.
static void screen_set_identity(Window window) {
  char name[] = "plexa", class_name[] = "Plexa";
  XClassHint class_hint{name, class_name};
  XSetClassHint(display, window, &class_hint);
  long pid = (long)getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, (const unsigned char *)&pid, 1);
  char host[256] = "";
  if (gethostname(host, sizeof host - 1) == 0 && host[0]) {
    host[sizeof host - 1] = '\0';
    char *list[] = {host};
    XTextProperty text;
    if (XStringListToTextProperty(list, 1, &text)) {
      XSetWMClientMachine(display, window, &text);
      XFree(text.value);
    }
  }
}

static void screen_set_properties(int argc, char **argv) {
  XSizeHints hints{};
  hints.flags = PPosition | PMinSize | PResizeInc;
  hints.x = hints.y = 0;
  hints.width = hints.min_width = INITIAL_COLS * char_width;
  hints.height = hints.min_height = INITIAL_LINES * char_height;
  hints.width_inc = char_width;
  hints.height_inc = char_height;
  XSetStandardProperties(display, main_window, window_banner, window_banner, None, argv, argc,
                         &hints);
  XSetWindowAttributes attributes{};
  attributes.colormap = DefaultColormap(display, DefaultScreen(display));
  XChangeWindowAttributes(display, main_window, CWColormap, &attributes);
  wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, main_window, &wm_delete_window, 1);
  screen_set_identity(main_window);
}

// With the core font when there is one (an Xft font draws without it).
static GC screen_make_gc(unsigned long fg, unsigned long bg) {
  XGCValues values{};
  values.font = font ? font->fid : 0;
  values.foreground = fg;
  values.background = bg;
  return XCreateGC(display, main_window, (font ? GCFont : 0) | GCForeground | GCBackground, &values);
}

static void screen_make_gcs() {
  normal_gc = screen_make_gc(black_pixel, white_pixel);
  inverse_gc = screen_make_gc(white_pixel, black_pixel);
  XGCValues values{};
  values.foreground = black_pixel;
  values.background = white_pixel;
  values.function = GXinvert;
  values.plane_mask = black_pixel ^ white_pixel;
  xor_gc = XCreateGC(display, main_window, GCForeground | GCBackground | GCFunction | GCPlaneMask,
                     &values);
}

// A broken connection: the state may be half-drawn, so no dialogue, only the save.
static int screen_io_error(Display *) {
  static int entered;  // the save itself must not come back here
  if (entered)
    _exit(1);
  entered = 1;
  screen_lost = 1;
  save_without_dialogue();
  exit(1);
}

void x11_open_screen(int argc, char **argv) {
  const char *argv0 = argc > 0 ? argv[0] : "plexa";
  screen_open_display(argv0);
  screen_load_font();
  int screen = DefaultScreen(display);
  black_pixel = BlackPixel(display, screen);
  white_pixel = WhitePixel(display, screen);
  main_window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                    INITIAL_COLS * char_width, INITIAL_LINES * char_height, 1,
                                    black_pixel, white_pixel);
  screen_set_properties(argc, argv);
  screen_make_gcs();
  XSelectInput(display, main_window,
               KeyPressMask | ButtonPressMask | PointerMotionMask | Button1MotionMask |
                   ExposureMask | StructureNotifyMask | PropertyChangeMask);
  events_open_input();
  XMapWindow(display, main_window);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, main_window, &attributes)) {
    fprintf(stderr, "%s: Error. Cannot get attributes of main window.", program_name);
    exit(1);
  }
  screen_cols = attributes.width / char_width;
  screen_lines = attributes.height / char_height - 1;
  XSetIOErrorHandler(screen_io_error);
}

int x11_screen_open() { return display && !screen_lost; }

void x11_screen_forget_in_child() {
  if (display)
    close(ConnectionNumber(display));
}

// --- drawing ---

// Before the display is open, or once the connection broke, nothing is drawn.
static bool screen_gone() { return screen_lost || !display; }

void x11_clear_rows(int first, int last) {
  if (screen_gone())
    return;
  if (first > last) {
    int t = first;
    first = last;
    last = t;
  }
  text_flush();
  if (xft_font)
    xft_rows_cleared(first, last);
  XClearArea(display, main_window, 0, first * char_height + 2, 0, (last - first + 1) * char_height + 1,
             False);
}

// Starts 2 pixels into the row, as clear_rows does: the descenders of the row above
// reach into the top of this one, and clearing them cut "y" and "p" on the message line.
void x11_clear_rows_below(int row) {
  if (screen_gone())
    return;
  text_flush();
  if (xft_font)
    xft_rows_cleared(row, -1);
  XClearArea(display, main_window, 0, row * char_height + 2, 0, 0, False);
}

void x11_draw_text(int row, int col, const char *text, int length, TextAttr attr) {
  if (screen_gone() || length <= 0)
    return;
  text_draw(main_window, attr == TEXT_INVERSE ? inverse_gc : normal_gc, col * char_width,
            text_row_baseline(row), text, length);
}

void x11_invert_box(int row, int col, int width) {
  if (screen_gone() || width <= 0)
    return;
  text_flush();
  if (xft_font)
    xft_cells_drawn(row, col, width);
  XFillRectangle(display, main_window, xor_gc, col * char_width, row * char_height + 3,
                 width * char_width, char_height - 1);
}

void x11_screen_bell(int percent) {
  if (!screen_gone())
    XBell(display, percent);
}

void x11_screen_flush() {
  if (screen_gone())
    return;
  text_flush();
  XFlush(display);
}
