// The user-facing functions of frontend.h for plexa-batch: messages go to standard
// error one per line, questions get no answer, key prompts read the terminal.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include "batch/batch.h"
#include "files/files.h"
#include "frontend.h"

const char *program_name = "plexa-batch";  // set from argv[0] by main

int batch_rejected_lines;
int batch_unanswered;

// Writes one message line; a text's own trailing newlines are dropped.
static void batch_message(const char *text) {
  size_t n = strlen(text);
  while (n > 0 && text[n - 1] == '\n')
    n--;
  if (n == 0)
    return;
  fprintf(stderr, "%.*s\n", int(n), text);
}

// Like the message line, each message sets message_shown, so a parse error that
// follows another report of the same line is held back; main and the loader clear
// the flag before every line.
void show_error(const char *fmt, ...) {
  char text[4096];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  batch_message(text);
  message_shown = 1;
}

void show_note(const char *text) {
  if (message_shown)
    return;
  batch_message(text);
  message_shown = 1;
}

int ask_yes_no(const char *question) {
  batch_unanswered++;
  batch_message(question);
  fflush(stderr);
  return -1;
}

// Reads one line from the terminal into buf, echo off when asked.
static void batch_read_tty(int fd, char *buf, int size, int echo) {
  struct termios saved, quiet;
  bool is_tty = tcgetattr(fd, &saved) == 0;
  if (is_tty && !echo) {
    quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  int n = 0;
  char ch;
  while (read(fd, &ch, 1) == 1 && ch != '\n' && ch != '\r')
    if (n < size - 1)
      buf[n++] = ch;
  buf[n] = '\0';
  if (is_tty && !echo) {
    tcsetattr(fd, TCSAFLUSH, &saved);
    if (write(fd, "\n", 1) < 0) {
    }
  }
  explicit_bzero(&ch, sizeof ch);
}

char *prompt_string(char *buf, int size, int echo) {
  fflush(stderr);  // the messages before the question come first
  int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    batch_message(buf);
    buf[0] = '\0';
    return buf;
  }
  if (write(fd, buf, strlen(buf)) < 0 || write(fd, " ", 1) < 0) {
  }
  batch_read_tty(fd, buf, size, echo);
  close(fd);
  return buf;
}

// Standard output carries the result, so there is no "Press RETURN" pause.
void serve_pending_signals() {}  // plexa-batch keeps the default actions
void terminal_to_child() {}

void finish_child(FILE *stream, pid_t pid) {
  if (stream)
    fclose(stream);
  if (pid > 0)
    wait_for_child(pid);
}

void update_screen(int) {}
void draw_top_line() {}

void fatal_error(const char *message) {
  fprintf(stderr, "%s\n", message);
  exit(EXIT_PROBLEM);
}
