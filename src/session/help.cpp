// The help screens: the index page and pages B to P, chosen by a letter.
#include <cstring>
#include "session/help.h"
#include "session/help_pages.h"
#include "session/screen.h"
#include "sheet/sheet.h"

static void help_draw(int page) {
  clear_rows_below(1);
  const char *const *lines = help_page(page);
  for (int i = 0; lines[i]; i++)
    draw_text(2 + i, 4, lines[i], static_cast<int>(strlen(lines[i])), TEXT_NORMAL);
  static const char prompt[] = "Which Screen? [a-p, q]";
  clear_rows(0, 0);  // nothing of the top line is left beside the prompt
  draw_text(0, 0, prompt, sizeof prompt - 1, TEXT_NORMAL);
}

// Shows the page and returns the first character of the next key that has one.
static int help_read_key(int page) {
  help_draw(page);
  for (;;) {
    WindowEvent event = wait_event();
    switch (event.kind) {
    case EVENT_EXPOSE: help_draw(page); break;
    case EVENT_RESIZE: resize_screen(&event); break;
    case EVENT_KEY:
      if (event.has_char)
        return event.key;
      break;
    default: break;
    }
  }
}

void show_help() {
  int page = 0;
  for (;;) {
    int key = help_read_key(page);
    if (key == 'q' || key == 'Q') {
      redraw_all++;
      clear_rows_below(1);
      return;
    }
    if (key >= 'b' && key <= 'p')
      page = key - 'a';
    else if (key >= 'B' && key <= 'P')
      page = key - 'A';
    else
      page = 0;
  }
}
