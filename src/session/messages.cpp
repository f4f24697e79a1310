// The message line, the yes/no question and the pause after a child command.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "files/files.h"
#include "frontend.h"
#include "session/session_frontend.h"
#include "session/screen.h"

enum { MESSAGE_SIZE = 1024 };

// Some messages end in a newline; the font would draw it as a glyph, so the line
// stops there.
static void message_draw(const char *text) {
  clear_rows(1, 1);
  draw_text(1, 0, text, static_cast<int>(strcspn(text, "\n")), TEXT_NORMAL);
  screen_flush();
  message_shown = 1;
}

// The note on the message line while it stands (message_shown), else empty. While
// note_kept is set (the recalculation after a key, which may warn), a message is
// shown after it, so that the note ("Redid: ...") is not lost.
static char note_standing[MESSAGE_SIZE];
static int note_kept;

void message_error(const char *fmt, va_list args) {
  char text[MESSAGE_SIZE];
  vsnprintf(text, sizeof text, fmt, args);
  if (!text[0]) {
    screen_bell(100);
    screen_flush();
    return;
  }
  clear_rows(1, 1);
  screen_bell(100);
  if (note_kept && message_shown && note_standing[0]) {
    char both[2 * MESSAGE_SIZE];
    snprintf(both, sizeof both, "%.*s; %s", int(strcspn(note_standing, "\n")), note_standing, text);
    note_standing[0] = '\0';
    message_draw(both);
    return;
  }
  note_standing[0] = '\0';
  message_draw(text);
}

void message_note_forget() { note_standing[0] = '\0'; }

void message_keep_note(int on) { note_kept = on; }

void message_note(const char *text) {
  if (message_shown)
    return;
  message_draw(text);
  snprintf(note_standing, sizeof note_standing, "%s", text);
}

// --- the yes/no question ---

// The first character of the next key press, skipping pointer motion and keys that
// produce nothing; 0 when another event comes first (it stays in the queue).
static int ask_next_char() {
  for (;;) {
    WindowEvent event = read_event();
    if (event.kind == EVENT_MOTION)
      continue;
    if (event.kind != EVENT_KEY) {
      keep_event(&event);
      return 0;
    }
    if (event.has_char)
      return event.key ? event.key : -1;
  }
}

int message_ask_yes_no(const char *question) {
  if (!screen_open())
    return -1;
  clear_rows(1, 1);
  draw_text(1, 0, question, static_cast<int>(strlen(question)), TEXT_NORMAL);
  screen_flush();
  int answer = -1;
  switch (ask_next_char()) {
  case 0: show_error("Y or N keypress is required"); return -1;
  case 'y': case 'Y': answer = 1; break;
  case 'n': case 'N': answer = 0; break;
  case 'G' & 0x1f: case 27: break;
  default: show_error("y or n response required"); return -1;
  }
  // Answered or cancelled: the question goes, so that it is not taken for one
  // still waiting (and the next y for its answer).
  clear_rows(1, 1);
  screen_flush();
  return answer;
}

// --- children ---

void message_finish_child(FILE *stream, pid_t pid) {
  if (stream)
    fclose(stream);
  if (pid == 0) {
    screen_take_terminal();
    return;
  }
  wait_for_child(pid);
  fputs("Press RETURN to continue ", stdout);
  fflush(stdout);
  // The window shows it too: whoever watches only the window knows what it waits for.
  if (screen_open())
    message_draw("Press RETURN to continue");
  wait_key();
  screen_take_terminal();
  if (screen_open()) {
    clear_rows(1, 1);
    screen_flush();
    message_shown = 0;
  }
}
