// The harness's own X server: Xvfb on a free display (-displayfd), started on first
// use and stopped when the test program ends, and the harness's connection to it.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "e2e_internal.h"

static pid_t xvfb_pid = -1;
static std::string xvfb_display;
static Display *harness_connection;

static void xvfb_stop();

void e2e_stop_xserver() {
  xvfb_stop();
  xvfb_display.clear();
}

static void xvfb_stop() {
  if (harness_connection)
    XCloseDisplay(harness_connection);
  harness_connection = nullptr;
  if (xvfb_pid > 0) {
    kill(xvfb_pid, SIGTERM);
    waitpid(xvfb_pid, nullptr, 0);
  }
  xvfb_pid = -1;
}

[[noreturn]] static void xvfb_exec(int write_fd) {
  std::string fd = std::to_string(write_fd);
  freopen("/dev/null", "w", stdout);
  freopen("/dev/null", "w", stderr);
  execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
         "2600x1600x24", "-noreset", static_cast<char *>(nullptr));
  _exit(127);
}

// Reads the display number Xvfb writes when it is ready, at most 15 seconds.
static std::string xvfb_read_display(int read_fd) {
  std::string number;
  for (;;) {
    pollfd p{read_fd, POLLIN, 0};
    if (poll(&p, 1, 15000) <= 0)
      return "";
    char c;
    if (read(read_fd, &c, 1) != 1 || c == '\n')
      return number;
    number += c;
  }
}

const char *e2e_display_name() {
  if (!xvfb_display.empty())
    return xvfb_display.c_str();
  int fds[2];
  if (pipe(fds) < 0)
    e2e_abort("pipe for Xvfb failed");
  xvfb_pid = fork();
  if (xvfb_pid == 0) {
    close(fds[0]);
    xvfb_exec(fds[1]);
  }
  close(fds[1]);
  std::string number = xvfb_read_display(fds[0]);
  close(fds[0]);
  if (number.empty())
    e2e_abort("Xvfb did not start (packages xvfb and xfonts-base are needed)");
  xvfb_display = ":" + number;
  static bool stop_registered;
  if (!stop_registered)
    atexit(xvfb_stop);
  stop_registered = true;
  return xvfb_display.c_str();
}

// The program's window may vanish between two requests of the harness (the program
// quit); such errors are expected and must not end the test program.
static int harness_x_error(Display *, XErrorEvent *) { return 0; }

Display *e2e_connection() {
  if (!harness_connection) {
    XSetErrorHandler(harness_x_error);
    harness_connection = XOpenDisplay(e2e_display_name());
    if (!harness_connection)
      e2e_abort("cannot connect to the harness's Xvfb");
  }
  return harness_connection;
}

void e2e_abort(const char *why) {
  fprintf(stderr, "e2e harness: %s\n", why);
  exit(2);
}
