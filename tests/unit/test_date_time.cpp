// Dates and times: @dts to the first instant of the local date for any year from
// 1970 (Gregorian leap years, 64-bit times, days whose clocks change), @tts, the calendar fields, @date and @now, each in
// an explicit time zone so that the results do not depend on the machine.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include "eval_trees.h"
#include "fake_ui.h"
#include "formula/eval_functions.h"
#include "formula/lexer.h"

using namespace tree;

namespace {

// POSIX zone strings need no zone files: one without daylight saving, one west of
// UTC with it, and one east of UTC in the southern hemisphere.
const char *const UTC = "UTC0";
const char *const NEW_YORK = "EST5EDT,M3.2.0,M11.1.0";
const char *const SYDNEY = "AEST-10AEDT,M10.1.0,M4.1.0/3";

class DateTime : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_sheet();
    const char *tz = getenv("TZ");
    had_tz = tz != nullptr;
    if (tz)
      saved_tz = tz;
    zone(UTC);
  }
  void TearDown() override {
    if (had_tz)
      setenv("TZ", saved_tz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    clear_time_cache();
  }
  static void zone(const char *tz) {
    setenv("TZ", tz, 1);
    tzset();
    clear_time_cache();
  }
  bool had_tz = false;
  std::string saved_tz;
};

TEST_F(DateTime, DtsGivesLocalMidnight) {
  struct Case {
    const char *name;
    const char *tz;
    int month, day, year;
    double value;
  } cases[] = {
      {"the epoch", UTC, 1, 1, 1970, 0},
      {"the epoch west of UTC", NEW_YORK, 1, 1, 1970, 5 * 3600},
      {"a leap day", UTC, 2, 29, 1996, 825552000},
      {"2000 is a leap year", UTC, 2, 29, 2000, 951782400},
      {"the first day of 2000", UTC, 1, 1, 2000, 946684800},
      {"after 2038", UTC, 1, 1, 2040, 2208988800.0},
      {"2100 is not a leap year", UTC, 3, 1, 2100, 4107542400.0},
      {"summer time west of UTC", NEW_YORK, 7, 4, 2020, 1593820800 + 4 * 3600},
      {"winter time west of UTC", NEW_YORK, 12, 31, 2020, 1609372800 + 5 * 3600},
      {"summer time east of UTC", SYDNEY, 1, 1, 2020, 1577836800 - 11 * 3600},
      {"winter time east of UTC", SYDNEY, 7, 1, 2020, 1593561600 - 10 * 3600},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zone(c.tz);
    fake_ui_reset();
    NumberResult r = eval_and_free(dts(c.month, c.day, c.year));
    EXPECT_EQ(c.value, r.value);
    EXPECT_EQ(EVAL_OK, r.error);
    EXPECT_TRUE(fake_ui.messages.empty());
  }
}

TEST_F(DateTime, DtsRefusesImpossibleDates) {
  struct Case {
    const char *name;
    double month, day, year;
  } cases[] = {
      {"29 February of a common year", 2, 29, 1997},
      {"29 February 2100", 2, 29, 2100},
      {"before 1970", 12, 31, 1969},
      {"month 0", 0, 1, 2000},
      {"month 13", 13, 1, 2000},
      {"day 0", 1, 0, 2000},
      {"31 April", 4, 31, 2000},
      {"NaN year", 1, 1, NAN},
      {"a year beyond an int", 12, 31, 1e300},
      {"a month below an int", -1e10, 1, 2000},
      {"a year whose time is beyond 2^53 seconds", 1, 1, 2e9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fake_ui_reset();
    NumberResult r = eval_and_free(dts(c.month, c.day, c.year));
    EXPECT_EQ(0, r.value);
    EXPECT_EQ(EVAL_ERROR, r.error);
    EXPECT_EQ(std::vector<std::string>{"@dts: invalid argument"}, fake_ui.messages);
  }
}

// Zones from the system's zone files, east and west of UTC, whose clocks change at
// 02:00, at midnight (skipping it) or by half an hour.
const char *const NAMED_ZONES[] = {
    "America/New_York", "Australia/Sydney", "Pacific/Auckland", "Australia/Lord_Howe",
    "America/Sao_Paulo", "America/Santiago", "Asia/Beirut", "Asia/Tehran",
};

// A zone name the C library silently reads as UTC when its file is missing.
bool zone_file_exists(const char *name) {
  const char *dir = getenv("TZDIR");
  std::string path = std::string(dir ? dir : "/usr/share/zoneinfo") + "/" + name;
  FILE *f = fopen(path.c_str(), "rb");
  if (f)
    fclose(f);
  return f != nullptr;
}

long long local_date_of(time_t t) {
  struct tm lt;
  localtime_r(&t, &lt);
  return (lt.tm_year + 1900LL) * 10000 + (lt.tm_mon + 1) * 100 + lt.tm_mday;
}

// What must hold for r, @dts of the local date `date` (yyyymmdd): it lies on that
// date and the second before it does not; and it is the date's midnight, or the
// clocks jumped forward at r from the last second of the day before.
std::string dts_check(double value, long long date) {
  time_t r = static_cast<time_t>(value);
  if (static_cast<double>(r) != value)
    return "not a whole second";
  if (local_date_of(r) != date)
    return "on another date";
  if (local_date_of(r - 1) >= date)
    return "not the first instant of the date";
  struct tm at, before;
  time_t prev = r - 1;
  localtime_r(&r, &at);
  localtime_r(&prev, &before);
  if (at.tm_hour == 0 && at.tm_min == 0 && at.tm_sec == 0)
    return "";
  if (before.tm_hour == 23 && before.tm_min == 59 && before.tm_sec == 59 && at.tm_gmtoff > before.tm_gmtoff)
    return "";
  return "neither midnight nor the end of a jump over it";
}

// The days of 1970-2100 on which a zone's offset changes (as local dates), found
// from the offsets at successive UTC midnights; with every 97th day besides.
std::vector<long long> change_days_and_some_others() {
  std::vector<long long> days;
  const time_t end = 4133980800LL;  // 2101-01-01
  struct tm a, b;
  time_t t = 0;
  localtime_r(&t, &a);
  for (; t < end; t += 86400) {
    time_t next = t + 86400;
    localtime_r(&next, &b);
    if (a.tm_gmtoff != b.tm_gmtoff) {
      for (time_t u : {t - 86400, t, next})
        if (days.empty() || days.back() != local_date_of(u))
          days.push_back(local_date_of(u));
    } else if ((t / 86400) % 97 == 0) {
      days.push_back(local_date_of(t + 43200));
    }
    a = b;
  }
  return days;
}

// Every day whose offset changes from 1970 to 2100, in zones east and west of
// UTC: @dts gives the first instant of the date (its midnight, or the moment the
// clocks land when they jump over it), with no message and no error.
TEST_F(DateTime, DtsGivesTheFirstInstantOfEveryChangeDay) {
  for (const char *name : NAMED_ZONES) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(zone_file_exists(name)) << "the zone files (Debian package tzdata) are needed";
    zone(name);
    std::vector<long long> days = change_days_and_some_others();
    int failures = 0, checked = 0;
    for (long long date : days) {
      if (date < 19700101 || date > 21001231)
        continue;
      fake_ui_reset();
      NumberResult r = eval_and_free(dts(date / 100 % 100, date % 100, date / 10000));
      std::string fault = dts_check(r.value, date);
      if (r.error != EVAL_OK || !fake_ui.messages.empty())
        fault = "error " + std::to_string(r.error);
      checked++;
      if (!fault.empty() && ++failures <= 5)
        ADD_FAILURE() << date << " gave " << r.value << ": " << fault;
    }
    EXPECT_EQ(0, failures);
    EXPECT_GT(checked, 150) << "too few change days: is the zone really " << name << "?";
  }
}

// The days the issue was found on, and a date literal read in the same zone.
TEST_F(DateTime, DtsOnDaysWhoseClocksChange) {
  struct Case {
    const char *tz;
    int month, day, year;
    double value;
  } cases[] = {
      {"Australia/Sydney", 10, 6, 2024, 1728136800},      // midnight exists, 02:00 jumps
      {"Pacific/Auckland", 9, 29, 2024, 1727524800},
      {"Australia/Lord_Howe", 10, 6, 2024, 1728135000},   // half an hour
      {"America/Sao_Paulo", 11, 4, 2018, 1541300400},     // 00:00 jumps to 01:00
      {"America/Santiago", 9, 8, 2024, 1725768000},
      {"Asia/Beirut", 3, 31, 2024, 1711836000},
      {"Asia/Tehran", 3, 22, 2021, 1616358600},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tz);
    zone(c.tz);
    fake_ui_reset();
    NumberResult r = eval_and_free(dts(c.month, c.day, c.year));
    EXPECT_EQ(c.value, r.value);
    EXPECT_EQ(EVAL_OK, r.error);
    EXPECT_TRUE(fake_ui.messages.empty());
    snprintf(line_buf, LINE_BUF_SIZE, "let A0 = %d_%d_%d", c.month, c.day, c.year % 100);
    line_pos = 0;
    parse_line();
    EXPECT_EQ(c.value, lookup_cell(0, 0)->value) << line_buf;
  }
}

TEST_F(DateTime, TtsCountsSeconds) {
  struct Case {
    const char *name;
    double hour, minute, second;
    double value;
    int error;
  } cases[] = {
      {"the last second of a day", 23, 59, 59, 86399, EVAL_OK},
      {"midnight", 0, 0, 0, 0, EVAL_OK},
      {"truncated arguments", 1.9, 2.9, 3.9, 3723, EVAL_OK},
      {"hour 24", 24, 0, 0, 0, EVAL_ERROR},
      {"minute 60", 0, 60, 0, 0, EVAL_ERROR},
      {"second 60", 0, 0, 60, 0, EVAL_ERROR},
      {"a negative hour", -1, 0, 0, 0, EVAL_ERROR},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fake_ui_reset();
    NumberResult r = eval_and_free(tts(c.hour, c.minute, c.second));
    EXPECT_EQ(c.value, r.value);
    EXPECT_EQ(c.error, r.error);
    std::vector<std::string> expected;
    if (c.error)
      expected.push_back("@tts: Invalid argument");
    EXPECT_EQ(expected, fake_ui.messages);
  }
}

TEST_F(DateTime, CalendarFields) {
  const double t = 1593820800 + 3723;  // 2020-07-04 01:02:03 UTC
  struct Case {
    const char *tz;
    double time;
    int op;
    double value;
  } cases[] = {
      {UTC, t, OP_HOUR, 1}, {UTC, t, OP_MINUTE, 2}, {UTC, t, OP_SECOND, 3},
      {UTC, t, OP_MONTH, 7}, {UTC, t, OP_DAY, 4}, {UTC, t, OP_YEAR, 2020},
      {NEW_YORK, t, OP_HOUR, 21}, {NEW_YORK, t, OP_DAY, 3}, {NEW_YORK, t, OP_MONTH, 7},
      {NEW_YORK, 0, OP_YEAR, 1969}, {NEW_YORK, 0, OP_MONTH, 12}, {SYDNEY, 0, OP_HOUR, 11},
      {SYDNEY, 1593561600, OP_HOUR, 10},
      {UTC, 4102444800.0 + 0.9, OP_YEAR, 2100}, {UTC, 4102444800.0, OP_DAY, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.tz << " " << c.time << " kind " << c.op);
    zone(c.tz);
    NumberResult r = eval_and_free(fn(c.op, n(c.time)));
    EXPECT_EQ(c.value, r.value);
    EXPECT_EQ(EVAL_OK, r.error);
  }
}

TEST_F(DateTime, CalendarFieldsOfTheSameTimeComeFromTheCache) {
  EXPECT_EQ(1970, eval_and_free(fn(OP_YEAR, n(0))).value);
  setenv("TZ", NEW_YORK, 1);  // the cache still holds the conversion made in UTC
  tzset();
  EXPECT_EQ(1970, eval_and_free(fn(OP_YEAR, n(0))).value);
  EXPECT_EQ(1969, eval_and_free(fn(OP_YEAR, n(1))).value);
}

TEST_F(DateTime, DateText) {
  struct Case {
    const char *tz;
    double time;
    const char *text;
  } cases[] = {
      {UTC, 0, "Thu Jan  1 00:00:00 1970"},
      {NEW_YORK, 0, "Wed Dec 31 19:00:00 1969"},
      {UTC, 1608549501, "Mon Dec 21 11:18:21 2020"},
      {UTC, 2208988800.0, "Sun Jan  1 00:00:00 2040"},
      {UTC, 253402300800.0, "Sat Jan  1 00:00:00 10000"},
  };
  for (const Case &c : cases) {
    zone(c.tz);
    StringResult r = eval_string_and_free(fn(OP_DATE, n(c.time)));
    EXPECT_EQ(c.text, r.text) << c.tz << " " << c.time;
    EXPECT_EQ(EVAL_OK, r.error);
  }
  // 2^53 seconds is still a date (nine digits of year); 1e300 seconds is none.
  EXPECT_EQ(24u + 5u, eval_string_and_free(fn(OP_DATE, n(9007199254740992.0))).text.size());
  StringResult r = eval_string_and_free(fn(OP_DATE, n(1e300)));
  EXPECT_EQ(EVAL_ERROR, r.error);
  EXPECT_EQ("", r.text);
}

TEST_F(DateTime, NowIsTheCurrentTime) {
  double before = static_cast<double>(time(nullptr));
  NumberResult r = eval_and_free(fn(OP_NOW, nullptr));
  double after = static_cast<double>(time(nullptr));
  EXPECT_LE(before, r.value);
  EXPECT_GE(after, r.value);
}

}  // namespace
