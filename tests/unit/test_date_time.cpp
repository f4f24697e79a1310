// Dates and times: @dts to local midnight for any year from 1970 (Gregorian
// leap years, 64-bit times), @tts, the calendar fields, @date and @now, each in
// an explicit time zone so that the results do not depend on the machine.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include "eval_trees.h"
#include "fake_ui.h"
#include "formula/eval_functions.h"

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

// The local midnight of a date, and whether the zone's offset changes that day.
struct LocalDay {
  time_t midnight;
  bool offset_changes;
};
LocalDay local_day(const struct tm &date) {
  struct tm m = {};
  m.tm_year = date.tm_year;
  m.tm_mon = date.tm_mon;
  m.tm_mday = date.tm_mday;
  m.tm_isdst = -1;
  time_t midnight = mktime(&m);
  struct tm a, b;
  time_t later = midnight + 23 * 3600;
  localtime_r(&midnight, &a);
  localtime_r(&later, &b);
  return {midnight, a.tm_gmtoff != b.tm_gmtoff};
}

// Every fifth day from 1970 to 2110 in three zones lands on the local midnight
// of its own date. On a day whose offset changes, the correction works from the
// time of day seen before the change: it may end an hour off, and says so.
TEST_F(DateTime, DtsLandsOnTheLocalMidnightOfItsDate) {
  for (const char *tz : {UTC, NEW_YORK, SYDNEY}) {
    zone(tz);
    int failures = 0, change_days = 0;
    for (time_t noon = 43200; noon < 4420000000LL && failures < 5; noon += 86400) {
      struct tm utc;
      gmtime_r(&noon, &utc);
      LocalDay day = local_day(utc);
      if (!day.offset_changes && utc.tm_yday % 5 != 0)
        continue;
      fake_ui_reset();
      eval_error = EVAL_OK;
      double t = dts_value(utc.tm_mon + 1, utc.tm_mday, utc.tm_year + 1900);
      bool ok;
      if (day.offset_changes) {
        change_days++;
        ok = (t == day.midnight && eval_error == EVAL_OK) ||
             (std::abs(t - day.midnight) <= 3600 && eval_error == EVAL_ERROR &&
              fake_ui.messages == std::vector<std::string>{"Dts broke down"});
      } else {
        ok = t == day.midnight && eval_error == EVAL_OK && fake_ui.messages.empty();
      }
      if (!ok) {
        failures++;
        ADD_FAILURE() << tz << ": " << utc.tm_year + 1900 << "-" << utc.tm_mon + 1 << "-" << utc.tm_mday
                      << " gave " << t << ", midnight is " << day.midnight;
      }
    }
    EXPECT_EQ(tz == UTC, change_days == 0) << tz;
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
  // A huge time is clamped to 2^53 seconds, which is still a date.
  StringResult r = eval_string_and_free(fn(OP_DATE, n(1e300)));
  EXPECT_EQ(EVAL_OK, r.error);
  EXPECT_EQ(eval_string_and_free(fn(OP_DATE, n(9007199254740992.0))).text, r.text);
  EXPECT_EQ(24u + 5u, r.text.size());  // a nine-digit year
}

TEST_F(DateTime, NowIsTheCurrentTime) {
  double before = static_cast<double>(time(nullptr));
  NumberResult r = eval_and_free(fn(OP_NOW, nullptr));
  double after = static_cast<double>(time(nullptr));
  EXPECT_LE(before, r.value);
  EXPECT_GE(after, r.value);
}

}  // namespace
