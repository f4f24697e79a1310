// Signals. SIGTERM, SIGUSR1, SIGPIPE, SIGQUIT, SIGHUP and SIGXCPU are only noted by
// their handler (a byte on a self-pipe); the event wait, and the engine inside a
// long load or a wait for a child (serve_pending_signals), then runs the emergency
// save, with its question except for SIGHUP (the terminal is gone) and SIGXCPU (the
// processor time is running out). The question has a deadline: a signal noted while
// it is asked, the deadline's SIGALRM included, saves without it. Faults (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL) and SIGABRT save without a dialogue (so does a dead X
// server: see src/x11).
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include "files/emergency.h"
#include "files/files.h"
#include "session/program.h"
#include "session/window.h"
#include "sheet/sheet.h"

int signal_pipe_fd = -1;
static int signal_pipe_write = -1;
// Set by the handlers that note a signal, cleared when one is served: the engine's
// frequent check costs a load of it.
static volatile sig_atomic_t signals_noted;
// Set while the emergency file is written: a signal noted meanwhile waits.
static int emergency_writing;

// Seconds the emergency question waits for an answer before the sheet is saved
// anyway: a shutdown that follows its SIGTERM with SIGKILL loses nothing.
enum { EMERGENCY_QUESTION_SECONDS = 10 };
// While the emergency question is asked: the signal that ends the program once it
// is over (SIGQUIT aborts, any other exits with status 1); 0 otherwise.
static int question_signal;

// --- handlers ---

static void signal_note(int signo) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(signo);
  if (write(signal_pipe_write, &byte, 1) < 0) {
    // a full pipe already holds a noted signal
  }
  signals_noted = 1;
  errno = saved;
}

// A fault inside the program: the state may be broken, so no dialogue.
static void signal_fault(int) {
  screen_lost = 1;
  screen_release();
  save_without_dialogue();
  file_temp_discard_all();  // the save this fault interrupted; exit would do it
  _exit(1);
}

// SIGABRT: glibc's heap checks end so, and the heap may then be damaged. The save
// runs as for a fault, under a deadline (a heap lock held by the aborted call
// would hang it), and the report says the file may be incomplete.
static void signal_abort(int) {
  signal(SIGALRM, SIG_DFL);
  alarm(EMERGENCY_QUESTION_SECONDS);
  screen_lost = 1;
  screen_release();
  emergency_after_abort = 1;
  save_without_dialogue();
  file_temp_discard_all();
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
  signal_install(SIGHUP, signal_note, SA_RESTART);
  signal_install(SIGALRM, signal_note, SA_RESTART);
  signal_install(SIGQUIT, signal_note, SA_RESTART);
  signal_install(SIGPIPE, signal_note, SA_RESTART);
  signal_install(SIGBUS, signal_fault, SA_RESETHAND);
  signal_install(SIGTERM, signal_note, SA_RESTART);
  signal_install(SIGUSR1, signal_note, SA_RESTART);
  signal_install(SIGXCPU, signal_note, SA_RESTART);
  signal_install(SIGFPE, signal_fault, SA_RESETHAND);
  signal_install(SIGSEGV, signal_fault, SA_RESETHAND);
  signal_install(SIGILL, signal_fault, SA_RESETHAND);
  signal_install(SIGABRT, signal_abort, SA_RESETHAND);
  // Over the file size limit a write fails with EFBIG and the save says so.
  signal_install(SIGXFSZ, SIG_IGN, 0);
}

// --- the emergency question's deadline ---

void emergency_question_begin() {
  if (!question_signal)
    question_signal = SIGTERM;  // not asked for a signal (fatal_error): exit status 1
  alarm(EMERGENCY_QUESTION_SECONDS);
}

void emergency_question_end() {
  alarm(0);
  question_signal = 0;
}

// --- serving noted signals from the event wait ---

[[noreturn]] static void signal_end(int signo) {
  if (signo == SIGQUIT) {
    screen_release();  // abort runs no exit handlers
    signal(SIGABRT, SIG_DFL);
    abort();
  }
  exit(1);
}

void serve_noted_signals() {
  unsigned char byte = 0;
  signals_noted = 0;
  if (signal_pipe_fd < 0 || read(signal_pipe_fd, &byte, 1) != 1)
    return;
  if (question_signal) {
    // The deadline passed, or another signal came while the question waits.
    save_without_dialogue();
    signal_end(question_signal);
  }
  switch (byte) {
  case SIGALRM:
    return;  // a deadline left over from a question that was answered
  case SIGHUP:
  case SIGXCPU:
    save_without_dialogue();
    exit(1);
  default:
    question_signal = byte;  // emergency_save's question keeps it
    emergency_save();
    signal_end(byte);
  }
}

void serve_pending_signals() {
  if (signals_noted && !emergency_writing)
    serve_noted_signals();
}

void emergency_writing_begin() { emergency_writing++; }
void emergency_writing_end() { emergency_writing--; }
