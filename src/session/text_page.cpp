// The text page (text_page.h): the lines of a text shown from row 2 down, a window
// of them moved by the keys, the keys named on row 0. Start at text_page_show.
#include "session/text_page.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "session/screen.h"
#include "sheet/sheet.h"

// The text cut into lines (not copied: each line is a piece of the text). The
// arrays are freed however the page is left.
struct PageLines {
  const char *text = nullptr;
  size_t *start = nullptr;  // from zarnxmalloc, count entries
  size_t *length = nullptr;
  int count = 0;
  PageLines() = default;
  PageLines(const PageLines &) = delete;
  PageLines &operator=(const PageLines &) = delete;
  ~PageLines() {
    if (start)
      zarnxfree(start);
    if (length)
      zarnxfree(length);
  }
};

static void page_lines(const char *text, size_t length, PageLines *lines) {
  int n = 0;
  for (size_t i = 0; i < length; i++)
    n += text[i] == '\n';
  if (length && text[length - 1] != '\n')
    n++;  // a last line without its newline
  lines->text = text;
  lines->start = static_cast<size_t *>(zarnxmalloc((n + 1) * sizeof(size_t)));
  lines->length = static_cast<size_t *>(zarnxmalloc((n + 1) * sizeof(size_t)));
  for (size_t at = 0; at < length; lines->count++) {
    const char *end = static_cast<const char *>(memchr(text + at, '\n', length - at));
    size_t stop = end ? size_t(end - text) : length;
    lines->start[lines->count] = at;
    lines->length[lines->count] = stop - at;
    at = stop + 1;
  }
}

// Text rows for lines: 2 to the last row of the window.
static int page_height() { return screen_lines > 3 ? screen_lines - 2 : 1; }

static int page_last_top(int count) { return count > page_height() ? count - page_height() : 0; }

// One line, a tab or carriage return as a blank (the font would draw them as
// glyphs); what lies past the window's edge is not drawn.
static void page_draw_line(int row, const char *text, size_t length) {
  char shown[1024];
  size_t n = length < sizeof shown ? length : sizeof shown;
  for (size_t i = 0; i < n; i++)
    shown[i] = text[i] == '\t' || text[i] == '\r' ? ' ' : text[i];
  draw_text(row, 0, shown, static_cast<int>(n), TEXT_NORMAL);
}

static void page_draw(const PageLines &lines, int top) {
  clear_rows_below(0);
  int last = top + page_height() < lines.count ? top + page_height() : lines.count;
  char head[160];
  int n = lines.count ? snprintf(head, sizeof head, "Lines %d-%d of %d   j k space b: scroll, q: back",
                                 top + 1, last, lines.count)
                      : snprintf(head, sizeof head, "No lines   q: back");
  draw_text(0, 0, head, n < int(sizeof head) ? n : int(sizeof head) - 1, TEXT_NORMAL);
  for (int i = top; i < last; i++)
    page_draw_line(2 + i - top, lines.text + lines.start[i], lines.length[i]);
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

static void page_run(const PageLines &lines) {
  int top = 0;
  page_draw(lines, top);
  for (;;) {
    WindowEvent event = wait_event();
    switch (event.kind) {
    case EVENT_KEY:
      top = page_key(event.key, top, lines.count);
      if (top < 0)
        return;
      page_draw(lines, top);
      break;
    case EVENT_EXPOSE:
      if (event.last)
        page_draw(lines, top);
      break;
    case EVENT_RESIZE:
      resize_screen(&event);
      top = top > page_last_top(lines.count) ? page_last_top(lines.count) : top;
      page_draw(lines, top);
      break;
    default: break;
    }
  }
}

void text_page_show(const char *text, size_t length) {
  PageLines lines;
  page_lines(text, length, &lines);
  page_run(lines);
  clear_rows_below(1);
  redraw_all++;
}

// --- gathering a page's text ---

PageText::~PageText() {
  if (text)
    zarnxfree(text);
}

void page_text_add(PageText *page, const char *text, size_t n) {
  if (page->length + n + 1 > page->size) {
    page->size = (page->length + n + 1) * 2;
    page->text = static_cast<char *>(page->text ? zarnxrealloc(page->text, page->size)
                                                : zarnxmalloc(page->size));
  }
  memcpy(page->text + page->length, text, n);
  page->length += n;
}

void page_text_printf(PageText *page, const char *fmt, ...) {
  char text[256];
  va_list args;
  va_start(args, fmt);
  int n = vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  if (n > 0)
    page_text_add(page, text, n < int(sizeof text) ? size_t(n) : sizeof text - 1);
}
