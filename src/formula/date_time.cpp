// Time values and calendar fields: @now, @hour .. @year with their one-entry
// cache, @dts (a date to the first instant of its local day), @tts, and the text
// of @date. Times are seconds since 1970-01-01 00:00:00 UTC, held in 64 bits; an
// argument that is no time or no int is an error, never clamped.
#include <cerrno>
#include <cstdio>
#include <ctime>
#include "formula/eval_functions.h"
#include "frontend.h"

// --- time values as arguments ---

// A number as a time value, truncated toward zero; false for NaN, an infinity or
// a number beyond what 64 bits hold (which is no time at all, not the nearest).
static bool time_from_number(double value, time_t *out) {
  if (!(value > -9.2e18 && value < 9.2e18))
    return false;
  *out = static_cast<time_t>(value);
  return true;
}

// A number as an int argument, truncated toward zero; false when it has none.
static bool int_from_number(double value, int *out) {
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return false;
  *out = static_cast<int>(value);
  return true;
}

// Local broken-down time of t; false when the C library cannot express it.
static bool local_fields(time_t t, struct tm *out) {
  tzset();
  return localtime_r(&t, out) != nullptr;
}

// --- the time cache of @hour .. @year ---

static bool time_cached;
static time_t cached_time;
static struct tm cached_fields;  // month 1-12, four-digit year

void clear_time_cache() { time_cached = false; }

double now_value() {
  time_t t = time(nullptr);
  return t < 0 ? 0.0 : static_cast<double>(t);
}

double time_field(int op, double value) {
  time_t t;
  if (!time_from_number(value, &t)) {
    eval_error = EVAL_ERROR;
    return 0.0;
  }
  if (!time_cached || t != cached_time) {
    struct tm fields;
    if (!local_fields(t, &fields)) {
      eval_error = EVAL_ERROR;
      return 0.0;
    }
    fields.tm_mon += 1;
    fields.tm_year += 1900;
    cached_fields = fields;
    cached_time = t;
    time_cached = true;
  }
  switch (op) {
  case OP_HOUR: return cached_fields.tm_hour;
  case OP_MINUTE: return cached_fields.tm_min;
  case OP_SECOND: return cached_fields.tm_sec;
  case OP_MONTH: return cached_fields.tm_mon;
  case OP_DAY: return cached_fields.tm_mday;
  case OP_YEAR: return cached_fields.tm_year;
  default: eval_error = EVAL_ERROR; return 0.0;
  }
}

// --- @dts ---

static bool is_leap_year(long long year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

static int month_length(int month, long long year) {
  static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : lengths[month - 1];
}

// -1, 0 or 1 as the local date of t lies before, on or after the date; -2 when
// the C library cannot express t.
static int local_date_order(time_t t, int month, int day, int year) {
  struct tm lt;
  if (!local_fields(t, &lt))
    return -2;
  long long got = (lt.tm_year + 1900LL) * 10000 + (lt.tm_mon + 1) * 100 + lt.tm_mday;
  long long want = year * 10000LL + month * 100 + day;
  return got < want ? -1 : got > want;
}

// The first instant of the local date: mktime's midnight of the date when that is
// it; otherwise (the clocks jumped over midnight, or midnight came twice) the
// earliest instant whose local date is not before it, found by halving the two
// days around mktime's answer. False when the C library cannot express the date.
static bool dts_first_instant(int month, int day, int year, time_t *out) {
  struct tm m = {};
  m.tm_year = year - 1900;
  m.tm_mon = month - 1;
  m.tm_mday = day;
  m.tm_isdst = -1;
  errno = 0;
  time_t t = mktime(&m);
  if (t == -1 && errno != 0)
    return false;
  struct tm lt;
  if (local_fields(t, &lt) && lt.tm_hour == 0 && lt.tm_min == 0 && lt.tm_sec == 0 &&
      local_date_order(t, month, day, year) == 0 && local_date_order(t - 1, month, day, year) == -1) {
    *out = t;
    return true;
  }
  time_t before = t - 2 * 86400, after = t + 2 * 86400;  // before the date, not before it
  if (local_date_order(before, month, day, year) != -1 || local_date_order(after, month, day, year) < 0)
    return false;
  while (after - before > 1) {
    time_t mid = before + (after - before) / 2;
    int order = local_date_order(mid, month, day, year);
    if (order == -2)
      return false;
    if (order == -1)
      before = mid;
    else
      after = mid;
  }
  *out = after;
  return true;
}

static double dts_invalid() {
  show_error("@dts: invalid argument");
  eval_error = EVAL_ERROR;
  return 0.0;
}

// The first instant of the local date: its midnight, or, on a day whose clocks
// jump over midnight, the moment they land. Times beyond 2^53 seconds would not
// be exact and are refused like the dates the C library cannot express.
double dts_value(double month_arg, double day_arg, double year_arg) {
  int month, day, year;
  if (!int_from_number(month_arg, &month) || !int_from_number(day_arg, &day) ||
      !int_from_number(year_arg, &year))
    return dts_invalid();
  if (month < 1 || month > 12 || year < 1970 || day < 1 || day > month_length(month, year))
    return dts_invalid();
  time_t t;
  if (!dts_first_instant(month, day, year, &t) || t >= 9007199254740992LL)
    return dts_invalid();
  return static_cast<double>(t);
}

// --- @tts ---

double tts_value(double hour_arg, double minute_arg, double second_arg) {
  int hour = -1, minute = -1, second = -1;
  if (!int_from_number(hour_arg, &hour) || !int_from_number(minute_arg, &minute) ||
      !int_from_number(second_arg, &second) || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    show_error("@tts: Invalid argument");
    eval_error = EVAL_ERROR;
    return 0.0;
  }
  return hour * 3600.0 + minute * 60.0 + second;
}

// --- @date ---

// The text ctime gives for t, without its newline (for example
// "Mon Dec 21 11:08:21 2026"), built here so that any year works; empty, with an
// error, for a time the C library cannot express.
char *date_text(double value) {
  static const char days[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t t;
  struct tm lt;
  if (!time_from_number(value, &t) || !local_fields(t, &lt) || lt.tm_wday < 0 || lt.tm_wday > 6 || lt.tm_mon < 0 || lt.tm_mon > 11) {
    eval_error = EVAL_ERROR;
    return zarnxstrdup("");
  }
  char text[64];
  snprintf(text, sizeof text, "%s %s%3d %.2d:%.2d:%.2d %lld", days[lt.tm_wday], months[lt.tm_mon],
           lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec, lt.tm_year + 1900LL);
  return zarnxstrdup(text);
}
