// Time values and calendar fields: @now, @hour .. @year with their one-entry
// cache, @dts (a date to local midnight), @tts, and the text of @date. Times are
// seconds since 1970-01-01 00:00:00 UTC, held in 64 bits.
#include <cstdio>
#include <ctime>
#include "formula/eval_functions.h"
#include "frontend.h"

// --- the time cache of @hour .. @year ---

static bool time_cached;
static time_t cached_time;
static struct tm cached_fields;  // month 1-12, four-digit year

void clear_time_cache() { time_cached = false; }

// Local broken-down time of t; false when the C library cannot express it.
static bool local_fields(time_t t, struct tm *out) {
  tzset();
  return localtime_r(&t, out) != nullptr;
}

double now_value() {
  time_t t = time(nullptr);
  return t < 0 ? 0.0 : static_cast<double>(t);
}

double time_field(int op, double value) {
  time_t t = static_cast<time_t>(eval_trunc_int64(value));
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

// Leap years from year 1 up to and including year.
static long long leap_years_through(long long year) {
  return year / 4 - year / 100 + year / 400;
}

// Days from 1970-01-01 to the given date.
static long long days_since_epoch(int month, int day, long long year) {
  long long days = (year - 1970) * 365 + leap_years_through(year - 1) - leap_years_through(1969);
  for (int m = 1; m < month; m++)
    days += month_length(m, year);
  return days + day - 1;
}

static double dts_broke_down(time_t t) {
  show_error("Dts broke down");
  eval_error = EVAL_ERROR;
  return static_cast<double>(t);
}

// Moves a UTC midnight to the local midnight of the same date: first to the
// right local year and month, then back by the local time of day.
double dts_value(int month, int day, int year) {
  if (month < 1 || month > 12 || year < 1970 || day < 1 || day > month_length(month, year)) {
    show_error("@dts: invalid argument");
    eval_error = EVAL_ERROR;
    return 0.0;
  }
  time_t t = static_cast<time_t>(days_since_epoch(month, day, year) * 86400);
  struct tm lt;
  if (!local_fields(t, &lt)) return dts_broke_down(t);
  if (lt.tm_year + 1900 != year) {
    t += static_cast<time_t>(year - (lt.tm_year + 1900LL)) * 86400;
    if (!local_fields(t, &lt)) return dts_broke_down(t);
  }
  if (lt.tm_mon + 1 != month) {
    t += static_cast<time_t>(month - (lt.tm_mon + 1)) * 86400;
    if (!local_fields(t, &lt)) return dts_broke_down(t);
  }
  if (day != lt.tm_mday + lt.tm_hour + lt.tm_min + lt.tm_sec)
    t -= static_cast<time_t>(lt.tm_mday - day) * 86400 + lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec;
  if (!local_fields(t, &lt)) return dts_broke_down(t);
  long long got = lt.tm_mday + lt.tm_hour + lt.tm_min + lt.tm_sec + static_cast<long long>(lt.tm_year) + lt.tm_mon;
  long long want = day + (year - 1900LL) + (month - 1);
  if (got != want)
    return dts_broke_down(t);
  return static_cast<double>(t);
}

// --- @tts ---

double tts_value(int hour, int minute, int second) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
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
  time_t t = static_cast<time_t>(eval_trunc_int64(value));
  struct tm lt;
  if (!local_fields(t, &lt) || lt.tm_wday < 0 || lt.tm_wday > 6 || lt.tm_mon < 0 || lt.tm_mon > 11) {
    eval_error = EVAL_ERROR;
    return zarnxstrdup("");
  }
  char text[64];
  snprintf(text, sizeof text, "%s %s%3d %.2d:%.2d:%.2d %lld", days[lt.tm_wday], months[lt.tm_mon],
           lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec, lt.tm_year + 1900LL);
  return zarnxstrdup(text);
}
