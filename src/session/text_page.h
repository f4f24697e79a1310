// A page of text shown in the window in place of the sheet, scrolled by keys, for
// output that would otherwise go to a standard output nobody sees.
#pragma once
#include <cstddef>

// Shows text[0..length) (lines ending in '\n'; tabs count as blanks) from text row
// 2 down, with what the keys do on row 0, until q, Q or ESC; then the sheet is drawn
// again in full. j, Down, RETURN: one line on; k, Up: one back; space, Page Down:
// a page on; b, Page Up: a page back; g, Home: the first line; G, End: the last page.
void text_page_show(const char *text, size_t length);

// A text being gathered for a page: a growing buffer from zarnxmalloc, freed with
// the record however the page is left.
struct PageText {
  char *text = nullptr;
  size_t length = 0, size = 0;
  PageText() = default;
  PageText(const PageText &) = delete;
  PageText &operator=(const PageText &) = delete;
  ~PageText();
};
void page_text_add(PageText *page, const char *text, size_t n);
// Adds at most 255 bytes, printf-style.
void page_text_printf(PageText *page, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
