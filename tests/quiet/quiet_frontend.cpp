// A quiet front end for the programs that run the engine without a user: the fuzz
// targets and the benchmarks. Messages are formatted (so their arguments are
// exercised) and dropped, questions get no answer, prompts answer "" (unless test_answer_next_prompt gave an answer), children are
// waited for. The screen functions and fatal_error are each program's own.
#include <cstdarg>
#include <cstdio>
#include "files/files.h"
#include "frontend.h"

const char *program_name = "plexa";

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

// The fuzz target of undo sequences answers the matrix prompts.
static char next_answer[256];

void test_answer_next_prompt(const char *text) { snprintf(next_answer, sizeof next_answer, "%s", text); }

char *prompt_string(char *buf, int size, int) {
  if (size > 0)
    snprintf(buf, size_t(size), "%s", next_answer);
  next_answer[0] = '\0';
  return buf;
}

void serve_pending_signals() {}
void terminal_to_child() {}

void finish_child(FILE *stream, pid_t pid) {
  if (stream)
    fclose(stream);
  if (pid > 0)
    wait_for_child(pid);
}
