// The terminal's events as the window's: keys through curses and terminfo turned
// into the window's key codes, the terminal's paste (bracketed paste), a new
// window size, ^Z, and the wait that also watches the signal pipe. Start at
// tty_window_next_event.
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <string>
#include "text/utf8.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "tty/tty_curses.h"
#include "tty/tty_private.h"

// Events made here and not yet returned (a resize and its exposure), oldest first.
static std::deque<WindowEvent> queued;

// Key codes of our own for the two ends of a bracketed paste.
enum { PASTE_BEGIN_KEY = KEY_MAX + 1, PASTE_END_KEY = KEY_MAX + 2 };

static WindowId event_window() { return tty_graph_open ? WINDOW_GRAPH : WINDOW_MAIN; }

static void queue_kind(WindowEventKind kind) {
  WindowEvent event{};
  event.kind = kind;
  event.window = event_window();
  event.last = 1;
  tty_layout_size(&event.cols, &event.lines);
  queued.push_back(event);
}

void tty_queue_expose() { queue_kind(EVENT_EXPOSE); }

// --- the window's size ---

static void events_resize() {
  int rows, cols;
  if (!tty_terminal_size(&rows, &cols))
    return;
  if (rows == tty_rows && cols == tty_cols)
    return;
  resizeterm(rows, cols);
  tty_grid_resize(rows, cols);
  if (tty_graph_open)
    tty_graph_resize();
  clearok(curscr, TRUE);
  queue_kind(EVENT_RESIZE);
  queue_kind(EVENT_EXPOSE);
}

// After fg, or when another program may have drawn over the screen: all again.
static void events_redraw_all() {
  reset_prog_mode();
  clearok(curscr, TRUE);
  tty_grid_touch_all();
  events_resize();
}

// A new size noted while the terminal was handed to a child: laid out once it is back.
static int resize_pending;

// A signal of the terminal noted by its handler.
static void events_serve_signal() {
  unsigned char byte;
  while (read(tty_signal_fd, &byte, 1) == 1) {
    if (tty_terminal_given()) {
      resize_pending = resize_pending || byte == SIGWINCH;
      continue;
    }
    switch (byte) {
    case SIGWINCH: events_resize(); break;
    case SIGTSTP: tty_suspend(); events_redraw_all(); break;
    case SIGCONT: if (tty_active) events_redraw_all(); break;
    default: break;
    }
  }
}

// --- keys ---

static void key_event_char(unsigned cp, WindowEvent *out) {
  out->kind = EVENT_KEY;
  out->has_char = 1;
  out->text_len = utf8_encode(cp, out->text);
  // As the window gives it: the ISO 8859-1 code (bytes above 127 negative), else
  // the first UTF-8 byte.
  out->key = static_cast<signed char>(cp <= 0xFF ? static_cast<char>(cp) : out->text[0]);
}

// The window's code for a key curses names; KEY_NONE for a key that gives none
// (function keys and the like are read whole and dropped, as the window does).
static int key_code(int curses_key, int *has_char) {
  *has_char = 0;
  switch (curses_key) {
  case CURSES_KEY_LEFT: return KEY_LEFT;
  case CURSES_KEY_RIGHT: return KEY_RIGHT;
  case CURSES_KEY_UP: return KEY_UP;
  case CURSES_KEY_DOWN: return KEY_DOWN;
  case CURSES_KEY_HOME: return KEY_HOME;
  case CURSES_KEY_END: return KEY_END;
  case KEY_PPAGE: return KEY_PRIOR;
  case KEY_NPAGE: return KEY_NEXT;
  case KEY_BEG: case KEY_B2: return KEY_BEGIN;
  case KEY_BACKSPACE: *has_char = 1; return '\b';
  case KEY_DC: *has_char = 1; return 127;  // Delete: what the window's Delete key types
  case KEY_ENTER: *has_char = 1; return '\r';
  default: return KEY_NONE;
  }
}

// --- the mouse (^T p) ---

static int mouse_applied;  // terminal_mouse as curses was last told

static void mouse_apply() {
  if (terminal_mouse == mouse_applied)
    return;
  mouse_applied = terminal_mouse;
  mmask_t buttons = BUTTON1_PRESSED | BUTTON2_PRESSED | BUTTON3_PRESSED | BUTTON4_PRESSED;
#ifdef BUTTON5_PRESSED
  buttons |= BUTTON5_PRESSED;
#endif
  mouseinterval(0);  // a press is reported at once, not held back to make clicks
  mousemask(mouse_applied ? buttons : 0, nullptr);
}

// A press of a button as the window reports it: the text cell, and its middle in
// the pixels char_width and char_height give a cell. A terminal reports no motion
// without a button, so the pointer's move to the cell comes first, as in a window
// (the menus choose the item the pointer went to).
static bool mouse_event(WindowEvent *out) {
  MEVENT m;
  if (getmouse(&m) != OK)
    return false;
  static const mmask_t pressed[] = {BUTTON1_PRESSED, BUTTON2_PRESSED, BUTTON3_PRESSED,
                                    BUTTON4_PRESSED,
#ifdef BUTTON5_PRESSED
                                    BUTTON5_PRESSED
#endif
  };
  for (size_t k = 0; k < sizeof pressed / sizeof pressed[0]; k++) {
    if (!(m.bstate & pressed[k]))
      continue;
    out->kind = EVENT_BUTTON;
    out->button = int(k) + 1;
    out->row = m.y;
    out->col = m.x;
    out->x = m.x * char_width + char_width / 2;
    out->y = m.y * char_height + char_height / 2;
    queued.push_back(*out);
    out->kind = EVENT_MOTION;
    return true;
  }
  return false;
}

// --- the terminal's paste ---

// Reads the pasted text up to the end of the paste; line ends become newlines.
static void paste_read() {
  std::string text;
  for (;;) {
    wint_t c;
    int got = wget_wch(stdscr, &c);
    if (got == ERR) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(STDIN_FILENO, &readable);
      timeval wait{2, 0};  // a paste whose end never comes ends here
      if (select(STDIN_FILENO + 1, &readable, nullptr, nullptr, &wait) <= 0)
        break;
      continue;
    }
    if (got == KEY_CODE_YES) {
      if (c == PASTE_END_KEY)
        break;
      if (c == KEY_ENTER)
        text += '\n';
      continue;
    }
    char bytes[UTF8_MAX_BYTES];
    if (c == '\r')
      c = '\n';
    text.append(bytes, utf8_encode(c < 0x110000 ? unsigned(c) : unsigned(UTF8_REPLACEMENT), bytes));
  }
  tty_clipboard_keep_paste(text.data(), text.size());
}

// One event from what curses read; false when it gives none.
static bool events_from_curses(int got, wint_t c, WindowEvent *out) {
  out->window = event_window();
  if (got == OK) {
    if (c == ('Z' & 0x1f)) {  // ^Z suspends, as in every terminal program
      tty_suspend();
      events_redraw_all();
      return false;
    }
    if (c == ('L' & 0x1f))
      clearok(curscr, TRUE);  // ^L also repaints the terminal, as in every terminal program
    key_event_char(c < 0x110000 ? unsigned(c) : unsigned(UTF8_REPLACEMENT), out);
    return true;
  }
  if (c == KEY_RESIZE) {
    events_resize();
    return false;
  }
  if (c == KEY_MOUSE)
    return mouse_event(out);
  if (c == PASTE_BEGIN_KEY) {
    paste_read();
    out->kind = EVENT_PASTE;
    return true;
  }
  int has_char;
  int key = key_code(c, &has_char);
  if (key == KEY_NONE)
    return false;
  out->kind = EVENT_KEY;
  out->key = key;
  out->has_char = has_char;
  if (has_char) {
    out->text[0] = static_cast<char>(key);
    out->text_len = 1;
  }
  return true;
}

// --- waiting ---

// Blocks until standard input, the terminal's signal pipe or wake_fd is readable;
// false for wake_fd.
static bool events_wait(int wake_fd) {
  for (;;) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(STDIN_FILENO, &readable);
    int maxfd = STDIN_FILENO;
    if (tty_signal_fd >= 0) {
      FD_SET(tty_signal_fd, &readable);
      maxfd = tty_signal_fd > maxfd ? tty_signal_fd : maxfd;
    }
    if (wake_fd >= 0) {
      FD_SET(wake_fd, &readable);
      maxfd = wake_fd > maxfd ? wake_fd : maxfd;
    }
    int n = select(maxfd + 1, &readable, nullptr, nullptr, nullptr);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return true;  // let the reader find out
    if (wake_fd >= 0 && FD_ISSET(wake_fd, &readable))
      return false;
    if (tty_signal_fd >= 0 && FD_ISSET(tty_signal_fd, &readable)) {
      events_serve_signal();
      return true;
    }
    return true;
  }
}

// The terminal went away without its hang-up signal (standard input at its end):
// it is noted as that signal, which saves and ends the program.
static void events_check_hang_up() {
  static int noted;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (noted || poll(&p, 1, 0) <= 0 || !(p.revents & (POLLHUP | POLLERR | POLLNVAL)))
    return;
  noted = 1;
  raise(SIGHUP);
}

// While the terminal is handed to a child, a key is read from it as it is: the
// first byte of what one key sends.
static WindowEvent events_given_key(int wake_fd) {
  WindowEvent out{};
  out.window = WINDOW_MAIN;
  for (;;) {
    if (!events_wait(wake_fd)) {
      out.kind = EVENT_SIGNAL;
      return out;
    }
    char bytes[64];
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      key_event_char(static_cast<unsigned char>(bytes[0]) < 0x80 ? unsigned(bytes[0]) : '?', &out);
      return out;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN))
      events_check_hang_up();
  }
}

void tty_keys_open() {
  define_key("\033[200~", PASTE_BEGIN_KEY);
  define_key("\033[201~", PASTE_END_KEY);
  queue_kind(EVENT_EXPOSE);  // the first drawing is seen at once
}

WindowEvent tty_window_next_event(int wake_fd) {
  if (tty_terminal_given())
    return events_given_key(wake_fd);
  for (;;) {
    WindowEvent out{};
    if (!queued.empty()) {
      out = queued.front();
      queued.pop_front();
      return out;
    }
    if (resize_pending) {
      resize_pending = 0;
      events_resize();
      continue;
    }
    mouse_apply();
    tty_push();
    nodelay(stdscr, TRUE);
    wint_t c;
    int got = wget_wch(stdscr, &c);
    if (got != ERR) {
      if (events_from_curses(got, c, &out))
        return out;
      continue;
    }
    if (!events_wait(wake_fd)) {
      out.kind = EVENT_SIGNAL;
      return out;
    }
    events_check_hang_up();
  }
}
