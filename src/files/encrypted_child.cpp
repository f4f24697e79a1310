// The crypt command as a child process: found through PLEXA_CRYPT (default "crypt"
// on the search path), the key handed over through a pipe named by CRYPT_KEY_FD so
// that it never shows on a command line, and the keys typed at the prompts.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include "files/encrypted.h"
#include "files/files.h"
#include "frontend.h"

// Empty answers are asked again, but not for ever: a front end without a terminal
// answers every prompt with nothing.
enum { KEY_TRIES = 5 };

bool crypt_ask_key(const char *prompt, char *key) {
  for (int i = 0; i < KEY_TRIES; i++) {
    snprintf(key, KEY_BUF_SIZE, "%s", prompt);
    if (!prompt_string(key, KEY_MAX_LENGTH + 1, 0)) {  // cancelled: nothing is done
      explicit_bzero(key, KEY_BUF_SIZE);
      return false;
    }
    if (key[0])
      return true;
  }
  explicit_bzero(key, KEY_BUF_SIZE);
  show_error("No key given");
  return false;
}

static const char *crypt_command() {
  const char *command = getenv("PLEXA_CRYPT");
  return command && command[0] ? command : "crypt";
}

// The child: in_fd as standard input, out_fd as standard output, then crypt.
[[noreturn]] static void crypt_child(int in_fd, int out_fd, int key_fd, const char *failure) {
  dup2(in_fd, 0);
  dup2(out_fd, 1);
  fcntl(key_fd, F_SETFD, 0);  // the one descriptor crypt inherits beyond 0-2
  child_default_signals();
  const char *command = crypt_command();
  execlp(command, command, static_cast<char *>(nullptr));
  char text[512];
  int n = snprintf(text, sizeof text, failure, "crypt");
  if (write(2, text, size_t(n > 0 && n < int(sizeof text) ? n : 0)) < 0) {
  }
  _exit(-127);
}

pid_t crypt_start(int in_fd, int out_fd, const char *key, const char *failure) {
  int kfd[2];
  if (pipe2(kfd, O_CLOEXEC) != 0)
    return -1;
  // At most 8 bytes: the pipe holds them before crypt starts to read.
  bool written = write(kfd[1], key, strlen(key)) == ssize_t(strlen(key));
  close(kfd[1]);
  int key_fd = fcntl(kfd[0], F_DUPFD_CLOEXEC, 3);
  close(kfd[0]);
  if (!written || key_fd < 0) {
    if (key_fd >= 0)
      close(key_fd);
    return -1;
  }
  char fd_text[16];
  snprintf(fd_text, sizeof fd_text, "%d", key_fd);
  setenv("CRYPT_KEY_FD", fd_text, 1);
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0)
    crypt_child(in_fd, out_fd, key_fd, failure);
  unsetenv("CRYPT_KEY_FD");
  close(key_fd);
  return pid;
}

const char *crypt_failure_reason(int status) {
  if (status == CRYPT_PAST_DEADLINE)
    return "it did not finish in time and was stopped";
  if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 1)
    return "wrong key or damaged file";
  return "the crypt command failed";
}
