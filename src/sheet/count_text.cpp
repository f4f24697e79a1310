// Counts for messages, with their digits grouped by threes ("9,999").
#include <cstdio>
#include "sheet/data_tools.h"

const char *count_text(long n) {
  static char text[32];
  char digits[24];
  int len = snprintf(digits, sizeof digits, "%ld", n < 0 ? -n : n);
  int at = 0;
  if (n < 0)
    text[at++] = '-';
  for (int i = 0; i < len; i++) {
    if (i > 0 && (len - i) % 3 == 0)
      text[at++] = ',';
    text[at++] = digits[i];
  }
  text[at] = '\0';
  return text;
}
