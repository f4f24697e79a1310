// The blocking text prompt on row 0 (encryption keys, graph titles, matrix
// ranges): its own event loop, no line editor; ESC or ^G cancels it.
#include <cstring>
#include "text/utf8.h"
#include "frontend.h"
#include "session/session_frontend.h"
#include "session/screen.h"
#include "sheet/sheet.h"

// What is on row 0 while the prompt runs.
struct PromptState {
  char *line;         // the prompt text, a blank, then the answer and room for the mark
                      // (from the checked allocator: prompt_len + size + 2 bytes)
  int prompt_len;
  char *answer;       // line + prompt_len + 1; UTF-8, not ended
  int len;            // bytes typed
  int size;           // the answer holds at most size - 1 bytes
  int echo;
};

// Narrowest band right of the prompt in which the answer scrolls; a longer prompt
// scrolls with its answer across the whole row.
enum { PROMPT_MIN_BAND = 8 };
// The longest prompt text taken from the caller's buffer.
enum { PROMPT_TEXT_MAX = 255 };

// The row: the prompt, a blank, the answer (with echo) and the mark "_" after it,
// scrolled sideways so the mark shows.
static void prompt_draw_all(PromptState *p) {
  clear_rows(0, 0);
  int shown = p->echo ? p->len : 0;
  char kept = p->answer[shown];
  p->answer[shown] = '_';
  int band = utf8_width(p->line, p->prompt_len) + 1;
  if (screen_cols - band >= PROMPT_MIN_BAND) {
    draw_text(0, 0, p->line, p->prompt_len, TEXT_NORMAL);
    scrolled_line_draw(0, band, screen_cols - band, p->answer, shown + 1, shown, 0);
  } else {
    scrolled_line_draw(0, 0, screen_cols, p->line, p->prompt_len + 2 + shown,
                       p->prompt_len + 1 + shown, 0);
  }
  p->answer[shown] = kept;
  screen_flush();
}

// Adds the characters a key typed (UTF-8, n bytes) when all are printable and the
// answer has room for them.
static bool prompt_add(PromptState *p, const char *text, int n) {
  if (n <= 0 || p->len + n > p->size - 1)
    return false;
  for (int i = 0; i < n;) {
    unsigned cp;
    bool valid = true;
    i += utf8_decode(text + i, n - i, &cp, &valid);
    if (!valid || cp < ' ' || cp == 127 || (cp >= 0x80 && cp < 0xA0))
      return false;
  }
  memcpy(p->answer + p->len, text, n);
  p->len += n;
  return true;
}

// One key; returns 1 when it ends the prompt, 2 when it cancels it. text holds the
// character it typed, UTF-8 (n bytes).
static int prompt_char(PromptState *p, int c, const char *text, int n) {
  if (c == '\r' || c == '\n')
    return 1;
  if (c == 27 || c == ('G' & 0x1f))
    return 2;
  if (c == '\b' || c == 127 || c == 31) {
    if (p->len == 0) {
      screen_bell(50);
      return 0;
    }
    p->len = static_cast<int>(utf8_prev(p->answer, p->len, p->len));
  } else if (!prompt_add(p, text, n)) {
    screen_bell(50);
  }
  prompt_draw_all(p);
  return 0;
}

// Reads events until RETURN (1, the answer in p) or ESC / ^G (0).
static int prompt_read(PromptState *p) {
  for (;;) {
    WindowEvent event = wait_event();
    switch (event.kind) {
    case EVENT_KEY:
      if (event.has_char) {
        // Without the event's text (a key code alone), the code is the character.
        char byte = static_cast<char>(event.key);
        const char *text = event.text_len > 0 ? event.text : &byte;
        int n = event.text_len > 0 ? event.text_len : 1;
        if (int end = prompt_char(p, (unsigned char)event.key, text, n))
          return end == 1;
      }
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
      break;
    default:
      break;
    }
  }
}

char *prompt_read(char *buf, int size, int echo) {
  if (size <= 0)
    return buf;
  PromptState p{};
  p.prompt_len = static_cast<int>(strnlen(buf, PROMPT_TEXT_MAX));
  p.size = size;
  p.echo = echo;
  int line_size = p.prompt_len + size + 2;
  p.line = static_cast<char *>(zarnxmalloc(line_size));
  memcpy(p.line, buf, p.prompt_len);  // a copy: buf gets the answer
  p.line[p.prompt_len] = ' ';
  p.answer = p.line + p.prompt_len + 1;
  prompt_draw_all(&p);
  int answered = prompt_read(&p);
  if (!answered)
    p.len = 0;
  memcpy(buf, p.answer, p.len);
  buf[p.len] = '\0';
  explicit_bzero(p.line, line_size);  // it may have held a key
  zarnxfree(p.line);
  clear_rows(0, 0);
  draw_top_line();
  return answered ? buf : nullptr;
}
