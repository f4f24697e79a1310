// A recording fake of the user-facing functions of frontend.h for unit tests:
// messages are kept in order, questions and prompts take scripted answers.
#pragma once
#include <deque>
#include <string>
#include <vector>
#include "frontend.h"

struct FakeUi {
  std::vector<std::string> messages;  // show_error texts (bell) in order
  std::vector<std::string> notes;     // show_note texts (no bell)
  std::vector<std::string> questions; // ask_yes_no questions
  std::vector<std::string> prompts;   // prompt_string prompt texts
  std::deque<int> yes_no_answers;     // next answers of ask_yes_no; -1 when empty
  std::deque<std::string> prompt_answers;  // next answers of prompt_string; "" when empty
  int bells = 0;
  int screen_updates = 0;
  int top_line_draws = 0;
  int children_waited = 0;
};
extern FakeUi fake_ui;

// Forgets everything recorded and every scripted answer; clears message_shown.
void fake_ui_reset();
// The last message (show_error or show_note), or "" when none.
std::string fake_ui_last_message();
