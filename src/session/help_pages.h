// The text of the help screens.
#pragma once

enum { HELP_PAGES = 16, HELP_MAX_LINES = 23 };

// Page 0 is the index, 1..15 are B..P; the lines end with a null entry.
const char *const *help_page(int index);
