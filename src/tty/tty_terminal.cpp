// The terminal around curses: its modes as the program found them, standard error
// kept aside while the screen is up (what is written there meanwhile is shown once
// the terminal is given back), handing the terminal to a child and taking it back,
// ^Z, and the ways out, which all leave the terminal as it was found.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include "tty/tty_curses.h"
#include "tty/tty_private.h"

int tty_signal_fd = -1;
static int signal_write_fd = -1;

static struct termios found_modes;  // the terminal's modes at start-up
static int found_modes_saved;
static int real_stderr = -1;   // the terminal's standard error, kept aside
static int stderr_store = -1;  // what standard error is while the screen is up
static int given;              // the terminal is handed to a child

// The bytes that end the screen without curses (a fault): bracketed paste off,
// normal attributes, the cursor shown, the terminal's own screen back.
static char leave_bytes[256];
static size_t leave_length;

static const char paste_off[] = "\033[?2004l";
static const char paste_on[] = "\033[?2004h";

// --- writing straight to the terminal ---

static void write_all(int fd, const char *bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    bytes += n;
    length -= size_t(n);
  }
}

void tty_write(const char *bytes, size_t length) {
  fflush(stdout);
  write_all(STDOUT_FILENO, bytes, length);
}

// --- standard error ---

// Everything written to standard error since the screen came up goes to the
// terminal now, in order, and the store is emptied. Async-signal-safe.
static void stderr_show_stored() {
  if (real_stderr < 0 || stderr_store < 0)
    return;
  dup2(real_stderr, STDERR_FILENO);
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    ssize_t n = pread(stderr_store, buffer, sizeof buffer, at);
    if (n <= 0)
      break;
    write_all(real_stderr, buffer, size_t(n));
    at += n;
  }
  if (ftruncate(stderr_store, 0) == 0)
    lseek(stderr_store, 0, SEEK_SET);
}

static void stderr_store_again() {
  if (stderr_store >= 0)
    dup2(stderr_store, STDERR_FILENO);
}

// --- opening ---

void tty_terminal_open() {
  if (tcgetattr(STDIN_FILENO, &found_modes) == 0)
    found_modes_saved = 1;
  fflush(stderr);
  real_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  stderr_store = memfd_create("plexa-stderr", MFD_CLOEXEC);
  if (real_stderr < 0 || stderr_store < 0) {
    if (stderr_store >= 0)
      close(stderr_store);
    stderr_store = -1;
    return;
  }
  stderr_store_again();
}

static void leave_add(const char *bytes) {
  size_t n = bytes && bytes != (char *)-1 ? strlen(bytes) : 0;
  if (leave_length + n < sizeof leave_bytes) {
    memcpy(leave_bytes + leave_length, bytes, n);
    leave_length += n;
  }
}

static void signal_note(int signo) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(signo);
  if (write(signal_write_fd, &byte, 1) < 0) {
    // a full pipe already holds a noted signal
  }
  errno = saved;
}

static void signal_handle(int signo) {
  struct sigaction action {};
  action.sa_handler = signal_note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signo, &action, nullptr);
}

void tty_terminal_signals() {
  leave_length = 0;
  leave_add(paste_off);
  leave_add("\033[?1000l\033[?1002l\033[?1006l");  // no mouse reports
  leave_add(tigetstr("sgr0"));
  leave_add(tigetstr("cnorm"));
  leave_add(tigetstr("rmcup"));
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    tty_signal_fd = fds[0];
    signal_write_fd = fds[1];
  }
  signal_handle(SIGWINCH);
  signal_handle(SIGTSTP);
  signal_handle(SIGCONT);
  signal(SIGTTOU, SIG_IGN);  // the modes are set back even from the background
  tty_write(paste_on, sizeof paste_on - 1);
}

// --- giving the terminal to a child ---

void tty_give_terminal() {
  if (!tty_active)
    return;
  tty_write(paste_off, sizeof paste_off - 1);
  endwin();
  stderr_show_stored();
  tty_active = 0;
  given = 1;
  signal(SIGTSTP, SIG_DFL);  // ^Z stops the child and the program with it
}

void tty_take_terminal() {
  if (!given)
    return;
  given = 0;
  signal_handle(SIGTSTP);
  fflush(stdout);
  stderr_store_again();
  reset_prog_mode();
  clearok(curscr, TRUE);
  tty_active = 1;
  tty_grid_touch_all();
  tty_push();
  tty_write(paste_on, sizeof paste_on - 1);
}

int tty_terminal_given() { return given; }

// --- ^Z ---

void tty_suspend() {
  if (!tty_active)
    return;
  tty_give_terminal();
  raise(SIGTSTP);  // stops here until fg
  tty_take_terminal();
}

// --- the ways out ---

static void terminal_restore_modes() {
  if (found_modes_saved)
    tcsetattr(STDIN_FILENO, TCSADRAIN, &found_modes);
}

// Async-signal-safe: plain writes and the saved modes, no curses.
void tty_release() {
  if (tty_active)
    write_all(STDOUT_FILENO, leave_bytes, leave_length);
  tty_active = 0;
  terminal_restore_modes();
  stderr_show_stored();
}

// At exit: curses ends the screen itself, then the modes as found.
void tty_close() {
  if (tty_active) {
    tty_write(paste_off, sizeof paste_off - 1);
    endwin();
    tty_active = 0;
  }
  terminal_restore_modes();
  stderr_show_stored();
}

// The terminal's size now, or 0 when it cannot be read.
int tty_terminal_size(int *rows, int *cols) {
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return 0;
  *rows = size.ws_row;
  *cols = size.ws_col;
  return 1;
}
