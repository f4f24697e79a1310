// The one window interface of session/window.h over the two screens: each call goes
// to the X window (src/x11) or to the terminal (src/tty), as screen_kind says. The
// state the interface declares lives here, shared by both.
#include "screens/screens.h"
#include "tty/tty.h"
#include "x11/x11.h"

// Forwards each drawing, event, selection and graph call to either the tty_ or the x11_ function
// of the same purpose, with its arguments unchanged and its result handed straight back. The
// choice is made afresh on each call from screen_kind, so that must be settled before open_screen
// and then left alone: a later change would send calls to a screen that was not opened. The
// variables below are plain globals with no locking or checks around them.
ScreenKind screen_kind = SCREEN_X11;
// Both start at zero, and font_name at null, as static storage does; nothing in this layer fills
// them in.
int char_width, char_height;
const char *font_name;
// signal_fault sets this to 1 before it calls save_without_dialogue, so the save already sees it.
int screen_lost;

// Any value other than SCREEN_TERMINAL counts as the X window, which is also where calls go before
// an option has been read.
static bool on_terminal() { return screen_kind == SCREEN_TERMINAL; }

// --- the character screen ---

void open_screen(int argc, char **argv) {
  if (on_terminal())
    tty_open_screen(argc, argv);
  else
    x11_open_screen(argc, argv);
}

int screen_open() { return on_terminal() ? tty_screen_open() : x11_screen_open(); }

// The last row is included: top_line_draw clears just the top line with 0, 0.
void clear_rows(int first, int last) {
  if (on_terminal())
    tty_clear_rows(first, last);
  else
    x11_clear_rows(first, last);
}

void clear_rows_below(int row) {
  if (on_terminal())
    tty_clear_rows_below(row);
  else
    x11_clear_rows_below(row);
}

// The length counts bytes while col counts display columns, so for UTF-8 text the two can differ.
void draw_text(int row, int col, const char *text, int length, TextAttr attr) {
  if (on_terminal())
    tty_draw_text(row, col, text, length, attr);
  else
    x11_draw_text(row, col, text, length, attr);
}

// display_update removes the cursor by inverting the same box again, so a second identical call
// must restore the first. With the view starting at row 0 and column 0, a margin of 4, columns 10
// wide and nothing hidden, a cursor at row 2, column 1 gives row 6, col 14, width 10.
void invert_box(int row, int col, int width) {
  if (on_terminal())
    tty_invert_box(row, col, width);
  else
    x11_invert_box(row, col, width);
}

void screen_bell(int percent) {
  if (on_terminal())
    tty_screen_bell(percent);
  else
    x11_screen_bell(percent);
}

void screen_flush() {
  if (on_terminal())
    tty_screen_flush();
  else
    x11_screen_flush();
}

void screen_forget_in_child() {
  if (on_terminal())
    tty_screen_forget_in_child();
  else
    x11_screen_forget_in_child();
}

// --- the terminal the program was started from (the X window needs none of it) ---

void screen_give_terminal() {
  if (on_terminal())
    tty_give_terminal();
}

void screen_take_terminal() {
  if (on_terminal())
    tty_take_terminal();
}

void screen_release() {
  if (on_terminal())
    tty_release();
}

// --- events and the selections ---

WindowEvent window_next_event(int wake_fd) {
  return on_terminal() ? tty_window_next_event(wake_fd) : x11_window_next_event(wake_fd);
}

int window_own_selection(const char *text, size_t length) {
  return on_terminal() ? tty_window_own_selection(text, length)
                       : x11_window_own_selection(text, length);
}

// The pointer goes to the caller as the screen returned it; nothing is copied or freed here.
char *window_paste_text(SelectionId which, size_t *length, int *why) {
  return on_terminal() ? tty_window_paste_text(which, length, why)
                       : x11_window_paste_text(which, length, why);
}

// --- the graph window ---

void graph_window_open(const char *title, const char *fail_message) {
  if (on_terminal())
    tty_graph_window_open(title, fail_message);
  else
    x11_graph_window_open(title, fail_message);
}

void graph_window_close() {
  if (on_terminal())
    tty_graph_window_close();
  else
    x11_graph_window_close();
}

void graph_draw_string(int x, int y, const char *text, int length) {
  if (on_terminal())
    tty_graph_draw_string(x, y, text, length);
  else
    x11_graph_draw_string(x, y, text, length);
}

// Measured by the same screen that graph_draw_string draws on, so positions worked out from it
// suit that screen's text.
int graph_text_width(const char *text, int length) {
  return on_terminal() ? tty_graph_text_width(text, length) : x11_graph_text_width(text, length);
}

void graph_line(int x1, int y1, int x2, int y2) {
  if (on_terminal())
    tty_graph_line(x1, y1, x2, y2);
  else
    x11_graph_line(x1, y1, x2, y2);
}

void graph_polyline(const GraphPoint *points, int n) {
  if (on_terminal())
    tty_graph_polyline(points, n);
  else
    x11_graph_polyline(points, n);
}

void graph_rectangle(int x, int y, int width, int height) {
  if (on_terminal())
    tty_graph_rectangle(x, y, width, height);
  else
    x11_graph_rectangle(x, y, width, height);
}

void graph_clear_box(int x, int y, int width, int height) {
  if (on_terminal())
    tty_graph_clear_box(x, y, width, height);
  else
    x11_graph_clear_box(x, y, width, height);
}

void graph_fill_box(int x, int y, int width, int height, int pattern) {
  if (on_terminal())
    tty_graph_fill_box(x, y, width, height, pattern);
  else
    x11_graph_fill_box(x, y, width, height, pattern);
}

void graph_arc(int x, int y, int width, int height, int angle1, int angle2) {
  if (on_terminal())
    tty_graph_arc(x, y, width, height, angle1, angle2);
  else
    x11_graph_arc(x, y, width, height, angle1, angle2);
}

// Seven ints in a row: a swapped pair would still compile, so both branches must keep this order.
void graph_fill_arc(int x, int y, int width, int height, int angle1, int angle2, int pattern) {
  if (on_terminal())
    tty_graph_fill_arc(x, y, width, height, angle1, angle2, pattern);
  else
    x11_graph_fill_arc(x, y, width, height, angle1, angle2, pattern);
}
