// The blocking text prompt on row 0 (encryption keys, graph titles, matrix
// ranges): its own event loop, no line editor; ESC or ^G cancels it.
#include <cstring>
#include "frontend.h"
#include "session/screen.h"
#include "sheet/sheet.h"

// What is on row 0 while the prompt runs.
struct PromptState {
  char prompt[256];   // the prompt text (a copy: the caller's buffer gets the answer)
  int prompt_len;
  char *answer;       // from the checked allocator, size bytes
  int len;            // characters typed
  int limit;          // most characters the answer may hold
  int size;
  int echo;
};

// The answer may hold size - 1 characters, and no more than fit right of the prompt.
static void prompt_set_limit(PromptState *p) {
  int room = screen_cols - p->prompt_len;
  p->limit = p->size - 1 < room ? p->size - 1 : room;
  if (p->limit < 0)
    p->limit = 0;
}

// The answer starts one column right of the prompt, the mark "_" follows it.
static int prompt_column(const PromptState *p, int i) { return p->prompt_len + 1 + i; }

static void prompt_draw_mark(const PromptState *p) {
  draw_text(0, prompt_column(p, p->echo ? p->len : 0), "_", 1, TEXT_NORMAL);
}

static void prompt_draw_all(const PromptState *p) {
  clear_rows(0, 0);
  draw_text(0, 0, p->prompt, p->prompt_len, TEXT_NORMAL);
  if (p->echo)
    draw_text(0, prompt_column(p, 0), p->answer, p->len, TEXT_NORMAL);
  prompt_draw_mark(p);
  screen_flush();
}

// One typed character; returns 1 when it ends the prompt, 2 when it cancels it.
static int prompt_char(PromptState *p, int c) {
  if (c == '\r' || c == '\n')
    return 1;
  if (c == 27 || c == ('G' & 0x1f))
    return 2;
  if (c == '\b' || c == 127 || c == 31) {
    if (p->len == 0) {
      screen_bell(50);
      return 0;
    }
    p->len--;
    if (p->echo)
      draw_text(0, prompt_column(p, p->len), "_ ", 2, TEXT_NORMAL);
  } else if (c >= ' ' && c <= '~' && p->len < p->limit) {
    p->answer[p->len++] = (char)c;
    if (p->echo)
      draw_text(0, prompt_column(p, p->len - 1), p->answer + p->len - 1, 1, TEXT_NORMAL);
    prompt_draw_mark(p);
  } else {
    screen_bell(50);
  }
  screen_flush();
  return 0;
}

// Reads events until RETURN (1, the answer in p) or ESC / ^G (0).
static int prompt_read(PromptState *p) {
  for (;;) {
    WindowEvent event = wait_event();
    switch (event.kind) {
    case EVENT_KEY:
      if (event.has_char)
        if (int end = prompt_char(p, (unsigned char)event.key))
          return end == 1;
      break;
    case EVENT_EXPOSE:
      if (event.last) {
        redraw_all++;
        update_screen(0);
        prompt_draw_all(p);
        screen_exposed = 1;  // (a prompt at start-up may see the first exposure)
      }
      break;
    case EVENT_RESIZE:
      resize_screen(&event);
      prompt_set_limit(p);
      break;
    default:
      break;
    }
  }
}

char *prompt_string(char *buf, int size, int echo) {
  if (size <= 0)
    return buf;
  PromptState p{};
  strncpy(p.prompt, buf, sizeof p.prompt - 1);
  p.prompt_len = (int)strlen(p.prompt);
  p.size = size;
  p.echo = echo;
  p.answer = static_cast<char *>(zarnxmalloc(size));
  prompt_set_limit(&p);
  prompt_draw_all(&p);
  int answered = prompt_read(&p);
  if (!answered)
    p.len = 0;
  memcpy(buf, p.answer, p.len);
  buf[p.len] = '\0';
  explicit_bzero(p.answer, size);  // it may have held a key
  zarnxfree(p.answer);
  clear_rows(0, 0);
  draw_top_line();
  return answered ? buf : nullptr;
}
