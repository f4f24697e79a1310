// The row number of a cell name, read from text: the one scanner behind the
// lexer's cell names, the fast lines of a load and the matrix prompts.
#include "formula/lexer.h"
#include "sheet/sheet.h"

static bool row_is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits past this many cannot name a row; they are still read, so that the end
// is the end of the number.
enum { ROW_DIGITS_MAX = 10 };

const char *scan_row_number(const char *text, int *row) {
  if (!row_is_digit(*text))
    return nullptr;
  long n = 0;
  int significant = 0;
  const char *p = text;
  for (; row_is_digit(*p); p++) {
    n = n * 10 + (*p - '0');
    if (n > 0 && ++significant > ROW_DIGITS_MAX)
      n = MAX_TABLE_ROWS;  // stays past the limit, however long the number
  }
  if (*p == '.' || *p == 'e' || *p == 'E')
    return nullptr;
  *row = n < MAX_TABLE_ROWS ? int(n) : -1;
  return p;
}
