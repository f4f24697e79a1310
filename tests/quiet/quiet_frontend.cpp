// The user-facing functions for the fuzz targets: messages are formatted (so their
// arguments are exercised) and dropped, questions get no answer, prompts answer "".
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include "frontend.h"

void show_error(const char *fmt, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  message_shown = 1;
}

void show_note(const char *) { message_shown = 1; }

int ask_yes_no(const char *) { return -1; }

char *prompt_string(char *buf, int size, int) {
  if (size > 0)
    buf[0] = '\0';
  return buf;
}

void finish_child(FILE *stream, pid_t pid) {
  if (stream)
    fclose(stream);
  if (pid > 0) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

void update_screen(int) {}
void draw_top_line() {}

void fatal_error(const char *message) {
  fprintf(stderr, "%s\n", message);
  abort();  // a fatal error is a finding for the fuzzer
}
