// The frontend.h functions of an interactive screen: each is the session's own
// (session_frontend.h). Linked into the window program and the tests' fake window,
// once each; not part of the session library.
#include "session/session_frontend.h"
#include "frontend.h"
#include "session/window.h"

void show_error(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  message_error(fmt, args);
  va_end(args);
}

void show_note(const char *text) { message_note(text); }

int ask_yes_no(const char *question) { return message_ask_yes_no(question); }

char *prompt_string(char *buf, int size, int echo) { return prompt_read(buf, size, echo); }

void terminal_to_child() { screen_give_terminal(); }

void finish_child(FILE *stream, pid_t pid) { message_finish_child(stream, pid); }

void update_screen(int changed) { display_update(changed); }

void draw_top_line() { top_line_draw(); }
