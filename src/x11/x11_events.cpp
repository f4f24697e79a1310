// The events of the main and the graph window as plain values: key presses turned
// into key codes, pointer positions into text cells, and the wait that also watches
// the signal pipe. Nothing read here is acted on but the selections' requests
// (x11_selection.cpp). Start at x11_window_next_event.
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/select.h>
#include <clocale>
#include <cstring>
#include "text/utf8.h"
#include "sheet/sheet.h"
#include "x11/x11_private.h"

// --- waiting ---

// Blocks until an X event is queued or wake_fd is readable; false for the latter.
static bool events_wait(int wake_fd) {
  text_flush();
  while (!XPending(display)) {
    fd_set readable;
    FD_ZERO(&readable);
    int xfd = ConnectionNumber(display);
    FD_SET(xfd, &readable);
    int maxfd = xfd;
    if (wake_fd >= 0) {
      FD_SET(wake_fd, &readable);
      maxfd = wake_fd > xfd ? wake_fd : xfd;
    }
    int n = select(maxfd + 1, &readable, nullptr, nullptr, nullptr);
    if (n > 0 && wake_fd >= 0 && FD_ISSET(wake_fd, &readable))
      return false;
  }
  return true;
}

// --- keys ---

XIM input_method;
XIC input_context;

// The input method needs a locale Xlib knows for its own encoding; its text comes
// back as UTF-8 whatever that is. The program's own locale stays "C".
void events_open_input() {
  const char *wanted[] = {"C.UTF-8", "en_US.UTF-8"};
  for (const char *name : wanted) {
    if (!setlocale(LC_CTYPE, name) || !XSupportsLocale())
      continue;
    XSetLocaleModifiers("");
    input_method = XOpenIM(display, nullptr, nullptr, nullptr);
    if (input_method)
      break;
  }
  if (input_method)
    input_context = XCreateIC(input_method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                              XNClientWindow, main_window, XNFocusWindow, main_window, nullptr);
  setlocale(LC_CTYPE, "C");
  if (input_context)
    XSetICFocus(input_context);
}

// The key code of a key press: its first character, an arrow as the control key of
// its motion, another key of the cursor block as its keysym, else KEY_NONE.
// With the input method (dead keys, compose) the text comes as UTF-8; without one,
// XLookupString gives ISO 8859-1, converted.
static int events_key_text(XKeyEvent *event, char *text, int size, KeySym *keysym) {
  if (input_context) {
    Status status;
    int n = Xutf8LookupString(input_context, event, text, size, keysym, &status);
    if (status == XLookupChars || status == XLookupBoth)
      return n;
    return 0;
  }
  char latin1[8];
  int n = XLookupString(event, latin1, sizeof latin1 / 2, keysym, nullptr);
  memcpy(text, latin1, n);
  return static_cast<int>(utf8_from_latin1(text, n));
}

static void events_key(XKeyEvent *event, WindowEvent *out) {
  KeySym keysym = NoSymbol;
  int n = events_key_text(event, out->text, sizeof out->text, &keysym);
  out->has_char = n > 0;
  if (n > 0) {
    // The key code stays what it always was for ISO 8859-1 (a byte above 127 comes
    // back negative); a character beyond it gives its first UTF-8 byte.
    out->text_len = n;
    unsigned cp;
    utf8_decode(out->text, n, &cp);
    out->key = static_cast<signed char>(cp <= 0xFF ? static_cast<char>(cp) : out->text[0]);
    return;
  }
  switch (keysym) {
  case XK_Left: out->key = KEY_LEFT; return;
  case XK_Right: out->key = KEY_RIGHT; return;
  case XK_Up: out->key = KEY_UP; return;
  case XK_Down: out->key = KEY_DOWN; return;
  default: break;
  }
  out->key = keysym >= 0xff50 && keysym <= 0xff5f ? static_cast<int>(keysym) : int(KEY_NONE);
}

// --- the pointer ---

// The column whose right edge is at or right of x: a pixel on an edge counts left.
static int events_text_col(int x) { return x <= 0 ? -1 : (x - 1) / char_width; }

// Rows counted from the cell-cursor box, which starts 3 pixels into its row.
static int events_text_row(int y) { return y < 3 ? -1 : (y - 3) / char_height; }

static void events_pointer(int x, int y, WindowEvent *out) {
  out->x = x;
  out->y = y;
  out->row = events_text_row(y);
  out->col = events_text_col(x);
}

// --- the reader ---

static WindowId events_window(Window w) { return w == main_window ? WINDOW_MAIN : WINDOW_GRAPH; }

static bool events_is_close(const XEvent *event) {
  Atom wanted = event->xclient.window == main_window ? wm_delete_window : graph_wm_delete;
  return event->xclient.message_type == wm_protocols &&
         static_cast<Atom>(event->xclient.data.l[0]) == wanted;
}

// Fills out from an X event; false for an event that is not passed on.
static bool events_convert(XEvent *event, WindowEvent *out) {
  out->window = events_window(event->xany.window);
  switch (event->type) {
  case KeyPress:
    event_time = event->xkey.time;
    out->kind = EVENT_KEY;
    events_key(&event->xkey, out);
    return true;
  case ButtonPress:
    event_time = event->xbutton.time;
    out->kind = EVENT_BUTTON;
    out->button = static_cast<int>(event->xbutton.button);
    events_pointer(event->xbutton.x, event->xbutton.y, out);
    return true;
  case MotionNotify:
    out->kind = EVENT_MOTION;
    events_pointer(event->xmotion.x, event->xmotion.y, out);
    return true;
  case ConfigureNotify:
    if (out->window != WINDOW_MAIN)
      return false;
    out->kind = EVENT_RESIZE;
    out->cols = event->xconfigure.width / char_width;
    out->lines = event->xconfigure.height / char_height - 1;
    return true;
  case Expose: out->kind = EVENT_EXPOSE; out->last = event->xexpose.count == 0; return true;
  case ClientMessage: out->kind = EVENT_CLOSE; return events_is_close(event);
  case MappingNotify: XRefreshKeyboardMapping(&event->xmapping); return false;
  default: return false;
  }
}

WindowEvent x11_window_next_event(int wake_fd) {
  for (;;) {
    WindowEvent out{};
    XEvent event;
    if (!selection_kept_event(&event)) {
      if (!events_wait(wake_fd)) {
        out.kind = EVENT_SIGNAL;
        return out;
      }
      XNextEvent(display, &event);
    }
    if (selection_event(&event))
      continue;
    if (XFilterEvent(&event, None))  // a dead key or a compose sequence in progress
      continue;
    if (events_convert(&event, &out))
      return out;
  }
}
