// The column format kinds: fixed, scientific, engineering with a unit letter, the
// short date and engineering with an exponent that is a multiple of three.
// Every text goes through snprintf with the caller's buffer length, so no value and
// no buffer size can overrun it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "format/format.h"

// Unit letters of the engineering kind; letter i stands for 10^(3 * (i - 6)).
static const char ENGINEERING_UNITS[] = "afpnum kMGT";
enum { ENGINEERING_UNIT_COUNT = 11 };
static_assert(sizeof ENGINEERING_UNITS - 1 == ENGINEERING_UNIT_COUNT);

static const char *const MONTH_NAMES[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// --- fixed and scientific ---

static void column_fixed(int width, int precision, double value, char *buf, int buflen) {
  snprintf(buf, buflen, "%*.*f", width, precision, value);
}

static void column_scientific(int width, int precision, double value, char *buf, int buflen) {
  snprintf(buf, buflen, "%*.*E", width, precision, value);
}

// --- engineering with a unit letter ---

// The unit index i with 10^(3i - 18) <= a < 10^(3i - 15), or -1 when a is outside
// [1e-18, 1e15) (including NaN).
static int engineering_unit(double a) {
  for (int i = 0; i < ENGINEERING_UNIT_COUNT; i++)
    if (a >= pow(10.0, 3 * i - 18) && a < pow(10.0, 3 * i - 15))
      return i;
  return -1;
}

static void column_engineering(int width, int precision, double value, char *buf, int buflen) {
  int number_width = width > 0 ? width - 1 : 0;  // the unit letter takes the last place
  if (value == 0) {
    snprintf(buf, buflen, "%*.*f ", number_width, precision, value);
    return;
  }
  int i = engineering_unit(fabs(value));
  if (i < 0) {
    column_scientific(width, precision, value, buf, buflen);
    return;
  }
  double scaled = value / pow(10.0, 3 * (i - 6));
  snprintf(buf, buflen, "%*.*f%c", number_width, precision, scaled, ENGINEERING_UNITS[i]);
}

// --- short date ---

// Local time of a value, 0 when the value is no time the C library can convert
// (not finite, beyond time_t, or a year that does not fit the broken-down time).
static int date_local_time(double value, struct tm *out) {
  if (!std::isfinite(value) || fabs(value) >= 9.0e18)
    return 0;
  time_t t = static_cast<time_t>(value);  // truncated towards zero
  return localtime_r(&t, out) != nullptr;
}

static void column_asterisks(int width, char *buf, int buflen) {
  int n = width < buflen ? width : buflen - 1;
  if (n < 0)
    n = 0;
  memset(buf, '*', n);
  buf[n] = '\0';
}

// "21 Dec 26" (day blank-padded, month name, last two digits of the year), then
// blanks up to the width.
static void column_date(int width, double value, char *buf, int buflen) {
  struct tm tm;
  if (buflen <= 8 || !date_local_time(value, &tm)) {
    column_asterisks(width, buf, buflen);
    return;
  }
  char date[16];
  long year = static_cast<long>(tm.tm_year) + 1900;
  snprintf(date, sizeof date, "%2d %s %02ld", tm.tm_mday, MONTH_NAMES[tm.tm_mon % 12], labs(year) % 100);
  snprintf(buf, buflen, "%-*s", width, date);
}

// --- engineering with an exponent that is a multiple of three ---

// Moves the decimal point of the mantissa ending before e_pos right by n places.
static void exponent_shift_point(char *text, char *e_pos, int n) {
  char *point = static_cast<char *>(memchr(text, '.', e_pos - text));
  if (!point || point + n >= e_pos)
    return;
  memmove(point, point + 1, n);
  point[n] = '.';
}

// Rewrites "d.dddE+ee" so that the exponent is a multiple of three; the exponent
// keeps its sign and its number of digits (an exponent that becomes 0 is "+00"),
// so the text keeps its length.
static void column_exponent_of_three(char *text) {
  char *e_pos = strchr(text, 'E');
  if (!e_pos)
    return;  // INF or NAN
  char *end;
  long e = strtol(e_pos + 1, &end, 10);
  int digits = static_cast<int>(end - (e_pos + 2));
  long r = e % 3;
  int shift = (r == 1 || r == -2) ? 1 : (r == 2 || r == -1) ? 2 : 0;
  if (shift == 0)
    return;
  exponent_shift_point(text, e_pos, shift);
  e -= shift;
  char exponent[16];
  int n = snprintf(exponent, sizeof exponent, digits >= 3 ? "%+04ld" : "%+03ld", e);
  if (e_pos + 1 + n == end)  // same length: rewrite in place
    memcpy(e_pos + 1, exponent, n);
}

static void column_eng_exponent(int width, int precision, double value, char *buf, int buflen) {
  int n = snprintf(buf, buflen, "%*.*E", width, precision, value);
  if (precision >= 2 && n < buflen)
    column_exponent_of_three(buf);
}

int format_column_value(int kind, int width, int precision, double value, char *buf, int buflen) {
  if (buflen < width || buflen < 1)
    return 0;
  if (width < 0)
    width = 0;
  if (precision < 0)
    precision = 0;
  if (value == 0.0)
    value = 0.0;  // a negative zero shows as 0, not "-0.00"
  switch (kind) {
  case FMT_SCIENTIFIC:
    column_scientific(width, precision, value, buf, buflen);
    break;
  case FMT_ENGINEERING:
    column_engineering(width, precision, value, buf, buflen);
    break;
  case FMT_DATE:
    column_date(width, value, buf, buflen);
    break;
  case FMT_ENG_EXPONENT:
    column_eng_exponent(width, precision, value, buf, buflen);
    break;
  default:
    column_fixed(width, precision, value, buf, buflen);
    break;
  }
  return 1;
}
