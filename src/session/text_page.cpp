// The text page (text_page.h): the lines of a text shown from row 2 down, a window
// of them moved by the keys, the keys named on row 0. Start at text_page_show.
#include "session/text_page.h"
#include <cstdio>
#include <string>
#include <vector>
#include "session/screen.h"
#include "sheet/sheet.h"

// The text cut into lines; a tab becomes a blank (the font would draw it as a glyph).
static std::vector<std::string> page_lines(const char *text, size_t length) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < length; i++) {
    if (text[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += text[i] == '\t' || text[i] == '\r' ? ' ' : text[i];
    }
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

// Text rows for lines: 2 to the last row of the window.
static int page_height() { return screen_lines > 3 ? screen_lines - 2 : 1; }

static int page_last_top(int count) { return count > page_height() ? count - page_height() : 0; }

static void page_draw(const std::vector<std::string> &lines, int top) {
  clear_rows_below(0);
  int count = static_cast<int>(lines.size());
  int last = top + page_height() < count ? top + page_height() : count;
  char head[160];
  int n = count ? snprintf(head, sizeof head, "Lines %d-%d of %d   j k space b: scroll, q: back",
                           top + 1, last, count)
                : snprintf(head, sizeof head, "No lines   q: back");
  draw_text(0, 0, head, n < int(sizeof head) ? n : int(sizeof head) - 1, TEXT_NORMAL);
  for (int i = top; i < last; i++)
    draw_text(2 + i - top, 0, lines[i].data(), static_cast<int>(lines[i].size()), TEXT_NORMAL);
  screen_flush();
}

// The first line shown after key; -1 when the key leaves the page.
static int page_key(int key, int top, int count) {
  int last_top = page_last_top(count);
  switch (key) {
  case 'q': case 'Q': case 27: return -1;
  case 'j': case KEY_DOWN: case '\r': case '\n': top++; break;
  case 'k': case KEY_UP: top--; break;
  case ' ': case KEY_NEXT: top += page_height(); break;
  case 'b': case KEY_PRIOR: top -= page_height(); break;
  case 'g': case KEY_HOME: top = 0; break;
  case 'G': case KEY_END: top = last_top; break;
  default: break;
  }
  return top < 0 ? 0 : top > last_top ? last_top : top;
}

void text_page_show(const char *text, size_t length) {
  std::vector<std::string> lines = page_lines(text, length);
  int count = static_cast<int>(lines.size());
  int top = 0;
  page_draw(lines, top);
  for (;;) {
    WindowEvent event = wait_event();
    switch (event.kind) {
    case EVENT_KEY:
      top = page_key(event.key, top, count);
      if (top < 0) {
        clear_rows_below(1);
        redraw_all++;
        return;
      }
      page_draw(lines, top);
      break;
    case EVENT_EXPOSE:
      if (event.last)
        page_draw(lines, top);
      break;
    case EVENT_RESIZE:
      resize_screen(&event);
      top = top > page_last_top(count) ? page_last_top(count) : top;
      page_draw(lines, top);
      break;
    default: break;
    }
  }
}
