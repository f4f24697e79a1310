// The key reader: turns the main window's X events into key codes, redraws on
// exposure, moves the cursor on a click, and serves noted signals while it waits.
// Start at get_key.
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/select.h>
#include <cerrno>
#include "frontend.h"
#include "screen/editor.h"
#include "screen/screen.h"
#include "screen/session.h"
#include "sheet/sheet.h"

// --- waiting for events ---

// Blocks until an X event is queued; a signal noted meanwhile is served first.
static void wait_for_input() {
  while (!XPending(display)) {
    fd_set readable;
    FD_ZERO(&readable);
    int xfd = ConnectionNumber(display);
    FD_SET(xfd, &readable);
    int maxfd = xfd;
    if (signal_pipe_fd >= 0) {
      FD_SET(signal_pipe_fd, &readable);
      maxfd = signal_pipe_fd > xfd ? signal_pipe_fd : xfd;
    }
    int n = select(maxfd + 1, &readable, nullptr, nullptr, nullptr);
    if (n > 0 && signal_pipe_fd >= 0 && FD_ISSET(signal_pipe_fd, &readable))
      serve_noted_signals();
  }
}

// The window manager's close of the main window (graph windows have their own) is
// answered here, so every event loop (menus, prompts,
// help) runs the quit path for it, not only the key reader.
static bool is_close_request(const XEvent *event) {
  return event->type == ClientMessage && event->xclient.window == main_window &&
         event->xclient.message_type == wm_protocols &&
         static_cast<Atom>(event->xclient.data.l[0]) == wm_delete_window;
}

void wait_for_event(XEvent *event) {
  for (;;) {
    wait_for_input();
    XNextEvent(display, event);
    if (!is_close_request(event))
      return;
    quit_program();  // returns when the user stays
  }
}

void peek_event(XEvent *event) {
  wait_for_input();
  XPeekEvent(display, event);
}

// --- key translation ---

int translate_key(XKeyEvent *event) {
  char text[8];
  KeySym keysym = NoSymbol;
  int n = XLookupString(event, text, sizeof text, &keysym, nullptr);
  if (n > 0)
    return static_cast<signed char>(text[0]);
  switch (keysym) {
  case XK_Left: return KEY_LEFT;
  case XK_Right: return KEY_RIGHT;
  case XK_Up: return KEY_UP;
  case XK_Down: return KEY_DOWN;
  default: break;
  }
  if (keysym >= 0xff50 && keysym <= 0xff5f)
    return static_cast<int>(keysym);
  return KEY_NONE;
}

// --- the pointer ---

// The column under pixel x: the walk passes hidden columns and ends on the table's
// last column when everything beyond is hidden.
static int click_column(int x) {
  int threshold = 5 * char_width + 1;
  if (left_col != 0 && x < threshold)
    return left_col - 1;
  int row = cursor_row;
  for (int col = left_col;; col++) {
    if (col >= MAX_TABLE_COLS)
      return MAX_TABLE_COLS - 1;
    int checked = col;
    check_bounds(&row, &checked);
    if (checked != col)
      return checked;  // the table could not grow that far
    if (!table.col_is_hidden[col])
      threshold += table.col_width[col] * char_width;
    if (threshold > x)
      return col;
  }
}

// The row under pixel y, in the same way.
static int click_row(int y) {
  int threshold = 4 * char_height + 3;
  if (top_row != 0 && y < threshold)
    return top_row - 1;
  int col = cursor_col;
  for (int row = top_row;; row++) {
    if (row >= MAX_TABLE_ROWS)
      return MAX_TABLE_ROWS - 1;
    int checked = row;
    check_bounds(&checked, &col);
    if (checked != row)
      return checked;
    if (!table.row_is_hidden[row])
      threshold += char_height;
    if (threshold > y)
      return row;
  }
}

void click_to_cell(int x, int y) {
  editor_submit();
  cursor_col = click_column(x);
  cursor_row = click_row(y);
  update_screen(0);
}

static int key_button_press(XButtonEvent *event) {
  if (event->button == Button3) {
    main_menu();
    draw_top_line();
    return loop_running ? int(KEY_NONE) : 'q';
  }
  click_to_cell(event->x, event->y);
  return KEY_NONE;
}

// --- the window manager ---

void window_client_message(XEvent *event) {
  if (is_close_request(event))
    quit_program();
}

// --- the reader ---

// The key code an event gives, or KEY_NONE when reading goes on.
static int key_from_event(XEvent *event) {
  switch (event->type) {
  case ButtonPress: return key_button_press(&event->xbutton);
  case KeyPress: return translate_key(&event->xkey);
  case ConfigureNotify: resize_screen(event); return KEY_NONE;
  case Expose:
    if (event->xexpose.count == 0) {
      screen_exposed = 1;
      redraw_all++;
      update_screen(0);
    }
    return KEY_NONE;
  case MappingNotify: XRefreshKeyboardMapping(&event->xmapping); return KEY_NONE;
  case ClientMessage: window_client_message(event); return KEY_NONE;
  default: return KEY_NONE;  // pointer motion and everything else
  }
}

void wait_for_exposure() {
  while (!screen_exposed && !screen_lost) {
    XEvent event;
    peek_event(&event);
    if (event.type == KeyPress || event.type == ButtonPress)
      return;  // left for whoever reads keys next
    wait_for_event(&event);
    key_from_event(&event);
  }
}

int get_key() {
  for (;;) {
    XEvent event;
    wait_for_event(&event);
    int key = key_from_event(&event);
    if (key != KEY_NONE)
      return key;
  }
}
