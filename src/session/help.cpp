// The help screens: the index page and pages B to P, chosen by a letter.
#include <X11/Xutil.h>
#include <cstring>
#include "screen/help.h"
#include "screen/help_pages.h"
#include "screen/screen.h"
#include "sheet/sheet.h"

static void help_draw(int page) {
  clear_rows_below(1);
  const char *const *lines = help_page(page);
  for (int i = 0; lines[i]; i++)
    draw_text(2 + i, 4, lines[i], static_cast<int>(strlen(lines[i])), normal_gc);
  static const char prompt[] = "Which Screen? [a-p, q]";
  draw_text(0, 0, prompt, sizeof prompt - 1, normal_gc);
}

// Shows the page and returns the first character of the next key that has one.
static int help_read_key(int page) {
  help_draw(page);
  for (;;) {
    XEvent event;
    wait_for_event(&event);
    switch (event.type) {
    case Expose: help_draw(page); break;
    case ConfigureNotify: resize_screen(&event); break;
    case MappingNotify: XRefreshKeyboardMapping(&event.xmapping); break;
    case ClientMessage: window_client_message(&event); break;
    case KeyPress: {
      char text[8];
      KeySym keysym;
      if (XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr) > 0)
        return text[0];
      break;
    }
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
