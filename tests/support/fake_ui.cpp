// Recording definitions of the user-facing functions for the unit tests.
#include "fake_ui.h"
#include "undo_sequence.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include "files/files.h"

// Lets engine code run with no terminal by recording in fake_ui what it would show or ask, and
// taking answers from queues that a test fills beforehand. Errors and notes also share
// last_message and the message_shown flag, so fake_ui_reset clears all three together.
const char *program_name = "plexa";

FakeUi fake_ui;
static std::string last_message;

void fake_ui_reset() {
  fake_ui = FakeUi();
  last_message.clear();
  message_shown = 0;
}

std::string fake_ui_last_message() { return last_message; }

void show_error(const char *fmt, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // The bell is counted before the text is looked at, so an empty message adds to bells but leaves
  // messages and message_shown alone.
  fake_ui.bells++;
  if (buf[0] == '\0')
    return;  // a bare bell
  fake_ui.messages.push_back(buf);
  last_message = buf;
  message_shown = 1;
}

void show_note(const char *text) {
  // A note gives way to a message already showing and is not recorded at all.
  if (message_shown)
    return;
  fake_ui.notes.push_back(text);
  last_message = text;
  message_shown = 1;
}

int ask_yes_no(const char *question) {
  fake_ui.questions.push_back(question);
  if (fake_ui.yes_no_answers.empty())
    return -1;
  int a = fake_ui.yes_no_answers.front();
  fake_ui.yes_no_answers.pop_front();
  return a;
}

void test_answer_next_prompt(const char *text) { fake_ui.prompt_answers.push_back(text); }

char *prompt_string(char *buf, int size, int /*echo*/) {
  // The prompt text arrives in buf, so it must be recorded before the answer overwrites it.
  fake_ui.prompts.push_back(buf);
  std::string answer;
  if (!fake_ui.prompt_answers.empty()) {
    answer = fake_ui.prompt_answers.front();
    fake_ui.prompt_answers.pop_front();
  }
  snprintf(buf, size, "%s", answer.c_str());
  return buf;
}

void serve_pending_signals() {}
void terminal_to_child() {}

void finish_child(FILE *stream, pid_t pid) {
  if (stream)
    fclose(stream);
  if (pid > 0) {
    wait_for_child(pid);
    fake_ui.children_waited++;
  }
}

void update_screen(int) { fake_ui.screen_updates++; }
void draw_top_line() { fake_ui.top_line_draws++; }

void fatal_error(const char *message) {
  fprintf(stderr, "%s\n", message);
  exit(1);
}
