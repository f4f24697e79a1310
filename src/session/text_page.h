// A page of text shown in the window in place of the sheet, scrolled by keys, for
// output that would otherwise go to a standard output nobody sees.
#pragma once
#include <cstddef>

// Shows text[0..length) (lines ending in '\n'; tabs count as blanks) from text row
// 2 down, with what the keys do on row 0, until q, Q or ESC; then the sheet is drawn
// again in full. j, Down, RETURN: one line on; k, Up: one back; space, Page Down:
// a page on; b, Page Up: a page back; g, Home: the first line; G, End: the last page.
void text_page_show(const char *text, size_t length);
