// Output to a shell command ("|command"): the child /bin/sh reading a pipe, and the
// guard that keeps SIGPIPE from killing the program when a child stops reading.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include "files/files.h"
#include "frontend.h"

// --- SIGPIPE guard ---

static int sigpipe_depth;              // nested guards in force
static struct sigaction sigpipe_saved; // disposition before the outermost guard

void sigpipe_ignore() {
  if (sigpipe_depth++ > 0)
    return;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &sigpipe_saved);
}

void sigpipe_restore() {
  if (sigpipe_depth == 0 || --sigpipe_depth > 0)
    return;
  sigaction(SIGPIPE, &sigpipe_saved, nullptr);
}

// Gives a child the default actions that the program overrides, so that the user
// can interrupt the command and a broken pipe ends it. Only async-signal-safe calls.
void child_default_signals() {
  signal(SIGINT, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The child is polled, the pause growing to 20 ms, so that a fatal signal noted
// meanwhile is acted on (a hung command must not keep a shutdown from saving).
int wait_for_child(pid_t pid) {
  int status = 0;
  for (useconds_t pause = 500;;) {
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid)
      return status;
    if (got < 0 && errno != EINTR)
      return -1;
    if (got == 0) {
      serve_pending_signals();
      usleep(pause);
      pause = pause < 20000 ? pause * 2 : 20000;
    }
  }
}

// --- the command ---

// The child: the pipe's read end becomes standard input, then the shell runs.
[[noreturn]] static void pipe_child(int fds[2], const char *command) {
  dup2(fds[0], 0);
  if (fds[0] != 0)
    close(fds[0]);
  close(fds[1]);
  child_default_signals();
  execl("/bin/sh", "sh", "-c", command, static_cast<char *>(nullptr));
  _exit(-127);
}

FILE *output_pipe_open(const char *command, pid_t *child) {
  *child = 0;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    show_error("Can't make pipe to child");
    return nullptr;
  }
  terminal_to_child();
  fflush(nullptr);  // nothing buffered may be written twice
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    finish_child(nullptr, 0);  // the terminal back
    show_error("Can't make pipe to child");
    return nullptr;
  }
  if (pid == 0)
    pipe_child(fds, command);
  close(fds[0]);
  FILE *out = fdopen(fds[1], "w");
  if (!out) {
    kill(pid, SIGKILL);
    show_error("Can't fdopen output");
    close(fds[1]);
    wait_for_child(pid);
    finish_child(nullptr, 0);  // the terminal back
    return nullptr;
  }
  sigpipe_ignore();
  *child = pid;
  return out;
}
