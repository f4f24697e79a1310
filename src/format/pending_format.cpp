// TEMPORARY: placeholders for the number formats until they are built; the helper
// that builds them deletes this file.
#include <cstdio>
#include "format/format.h"
int format_column_value(int, int width, int precision, double value, char *buf, int buflen) {
  if (buflen < width)
    return 0;
  snprintf(buf, buflen, "%*.*f", width, precision, value);
  return 1;
}
int format_picture(const char *, double, char *, int) { return 1; }
