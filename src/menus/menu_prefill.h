// Pre-filling the command line from a menu item: the item writes the start of a
// statement, the user completes it in the line editor and RETURN executes it.
#pragma once

// The line only: line_buf holds text and the edit cursor sits at its end (Set, Format).
void menu_prefill_line(const char *text);
// The line in edit mode (insert 0) or insert mode (insert 1): the command keys.
void prefill_line(const char *text, int insert);
// The "show" statement for the first run of hidden rows (rows 1) or columns, or the
// message that there is none.
void menu_prefill_show(int rows);
// The line, then insert mode and the top line redrawn (the file items).
void menu_prefill_insert(const char *text);
// As menu_prefill_insert, after starting a range selection anchored at the cursor
// so that moving the cursor puts a range into the line (the range items).
void menu_prefill_range(const char *text);
