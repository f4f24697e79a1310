// The row number of a cell name, read from text: the one scanner behind the
// lexer's cell names, the fast lines of a load and the matrix prompts.
#include "formula/lexer.h"
#include "sheet/sheet.h"

static bool row_is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits past this many cannot name a row; they are still read, so that the end
// is the end of the number.
enum { ROW_DIGITS_MAX = 10 };

// The digits from text on, however many: past ROW_DIGITS_MAX significant ones the
// value stays past the limit. The end of the digits.
static const char *row_scan_long(const char *text, long *value) {
  long n = 0;
  int significant = 0;
  const char *p = text;
  for (; row_is_digit(*p); p++) {
    n = n * 10 + (*p - '0');
    if (n > 0 && ++significant > ROW_DIGITS_MAX)
      n = MAX_TABLE_ROWS;  // stays past the limit, however long the number
  }
  *value = n;
  return p;
}

const char *scan_row_number(const char *text, int *row) {
  if (!row_is_digit(*text))
    return nullptr;
  // Up to ROW_DIGITS_MAX digits in all (every row a file names) the value cannot
  // overflow: no count of significant digits.
  long n = 0;
  const char *p = text;
  for (; row_is_digit(*p) && p - text < ROW_DIGITS_MAX; p++)
    n = n * 10 + (*p - '0');
  if (row_is_digit(*p))
    p = row_scan_long(text, &n);
  if (*p == '.' || *p == 'e' || *p == 'E')
    return nullptr;
  *row = n < MAX_TABLE_ROWS ? int(n) : -1;
  return p;
}
