// Signals. SIGTERM, SIGPIPE and SIGQUIT are only noted by their handler (a byte on
// a self-pipe); the event wait then runs the emergency save with its question.
// Faults save without a dialogue (so does a dead X server: see src/x11).
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include "files/files.h"
#include "session/program.h"
#include "session/window.h"
#include "sheet/sheet.h"

int signal_pipe_fd = -1;
static int signal_pipe_write = -1;

// --- handlers ---

static void signal_note(int signo) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(signo);
  if (write(signal_pipe_write, &byte, 1) < 0) {
    // a full pipe already holds a noted signal
  }
  errno = saved;
}

// A fault inside the program: the state may be broken, so no dialogue.
static void signal_fault(int) {
  screen_lost = 1;
  save_without_dialogue();
  file_temp_discard_all();  // the save this fault interrupted; exit would do it
  _exit(1);
}

// --- installation ---

static void signal_open_pipe() {
  int fds[2];
  if (pipe(fds) < 0)
    return;
  for (int fd : fds) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  signal_pipe_fd = fds[0];
  signal_pipe_write = fds[1];
}

static void signal_install(int signo, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signo, &action, nullptr);
}

void install_signal_handlers() {
  signal_open_pipe();
  signal_install(SIGINT, SIG_IGN, 0);
  signal_install(SIGQUIT, signal_note, SA_RESTART);
  signal_install(SIGPIPE, signal_note, SA_RESTART);
  signal_install(SIGBUS, signal_fault, SA_RESETHAND);
  signal_install(SIGTERM, signal_note, SA_RESTART);
  signal_install(SIGFPE, signal_fault, SA_RESETHAND);
  signal_install(SIGSEGV, signal_fault, SA_RESETHAND);
  // Over the file size limit a write fails with EFBIG and the save says so.
  signal_install(SIGXFSZ, SIG_IGN, 0);
}

// --- serving noted signals from the event wait ---

void serve_noted_signals() {
  unsigned char byte = 0;
  if (signal_pipe_fd < 0 || read(signal_pipe_fd, &byte, 1) != 1)
    return;
  signal_pipe_fd = -1;  // the question below waits for events too: later signals wait
  emergency_save();
  if (byte == SIGQUIT) {
    signal(SIGABRT, SIG_DFL);
    abort();
  }
  exit(1);
}
