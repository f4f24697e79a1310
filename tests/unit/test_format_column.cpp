// The column format kinds: fixed, scientific, engineering with a unit letter, the
// short date (local time, here UTC) and the exponent-of-three form; and that no
// value or buffer length makes them write outside the buffer.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include "format/format.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The initialisers in the table below follow this field order, and the test passes kind, width,
// precision and value on in the same order. The name is only printed when a row fails.
struct ColumnCase {
  const char *name;
  int kind, width, precision;
  double value;
  const char *expected;
};

const ColumnCase column_cases[] = {
    {"fixed pads to the width", FMT_FIXED, 10, 2, 3.14159, "      3.14"},
    {"fixed negative", FMT_FIXED, 8, 1, -2.25, "    -2.2"},
    {"negative zero is zero", FMT_FIXED, 6, 2, -0.0, "  0.00"},
    {"scientific negative zero", FMT_SCIENTIFIC, 10, 2, -0.0, "  0.00E+00"},
    {"engineering negative zero", FMT_ENGINEERING, 6, 1, -0.0, "  0.0 "},
    {"fixed wider than the column", FMT_FIXED, 4, 2, 123456.0, "123456.00"},
    {"kinds above four are fixed", 7, 6, 0, 42.0, "    42"},
    {"scientific", FMT_SCIENTIFIC, 10, 2, 12345.0, "  1.23E+04"},
    {"engineering kilo", FMT_ENGINEERING, 10, 2, 1500.0, "     1.50k"},
    {"engineering milli", FMT_ENGINEERING, 10, 2, 0.004, "     4.00m"},
    {"engineering nano negative", FMT_ENGINEERING, 10, 2, -2.5e-7, "  -250.00n"},
    {"engineering units need no letter", FMT_ENGINEERING, 10, 1, 12.0, "     12.0 "},
    {"engineering tera", FMT_ENGINEERING, 10, 0, 7e12, "        7T"},
    {"engineering atto", FMT_ENGINEERING, 10, 0, 3e-18, "        3a"},
    {"engineering zero is fixed with a blank", FMT_ENGINEERING, 10, 2, 0.0, "     0.00 "},
    {"engineering 1e15 is scientific", FMT_ENGINEERING, 10, 2, 1e15, "  1.00E+15"},
    {"engineering 1e-19 is scientific", FMT_ENGINEERING, 10, 2, 1e-19, "  1.00E-19"},
    {"engineering NaN is scientific", FMT_ENGINEERING, 6, 2, NaN, "   NAN"},
    {"date", FMT_DATE, 10, 2, 1797854400.0, "21 Dec 26 "},
    {"date truncates the value", FMT_DATE, 9, 0, 86399.9, " 1 Jan 70"},
    {"date before 1970", FMT_DATE, 10, 0, -86400.0, "31 Dec 69 "},
    {"date after January 2038", FMT_DATE, 10, 2, 3e9, "24 Jan 65 "},
    {"date beyond any time is asterisks", FMT_DATE, 10, 2, 1e300, "**********"},
    {"date of NaN is asterisks", FMT_DATE, 5, 2, NaN, "*****"},
    {"date of infinity is asterisks", FMT_DATE, 5, 2, -Inf, "*****"},
    {"exponent of three, one digit moves", FMT_ENG_EXPONENT, 10, 3, 12346.0, " 12.35E+03"},
    {"exponent of three, two digits move", FMT_ENG_EXPONENT, 10, 3, 123456.0, " 123.5E+03"},
    {"exponent of three, negative exponent", FMT_ENG_EXPONENT, 10, 3, 0.0123, " 12.30E-03"},
    {"exponent of three, minus one", FMT_ENG_EXPONENT, 10, 3, 0.123, " 123.0E-03"},
    {"exponent of three, already a multiple", FMT_ENG_EXPONENT, 10, 2, 1234.0, "  1.23E+03"},
    {"exponent of three, becomes zero", FMT_ENG_EXPONENT, 10, 2, 12.3, "  12.3E+00"},
    {"exponent of three, three digits", FMT_ENG_EXPONENT, 10, 2, 1e100, " 10.0E+099"},
    {"exponent of three, three negative digits", FMT_ENG_EXPONENT, 10, 2, 1e-100, " 100.E-102"},
    {"exponent of three needs precision two", FMT_ENG_EXPONENT, 8, 1, 12346.0, " 1.2E+04"},
    {"exponent of three leaves INF alone", FMT_ENG_EXPONENT, 6, 2, Inf, "   INF"},
    {"negative width and precision act as zero", FMT_FIXED, -3, -1, 2.0, "2"},
};

struct ColumnFormat : ::testing::Test {
  void SetUp() override {
    // Dates are formatted in local time, so the expected days hold only in a known zone. tzset
    // makes the C library take up the changed variable before the first conversion.
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

TEST_F(ColumnFormat, KindsWriteTheirText) {
  for (const ColumnCase &c : column_cases) {
    char buf[1024];
    // ASSERT rather than EXPECT: after a refusal the buffer may hold no text, and the comparison
    // below would read uninitialised bytes.
    ASSERT_EQ(format_column_value(c.kind, c.width, c.precision, c.value, buf, sizeof buf), 1) << c.name;
    EXPECT_STREQ(buf, c.expected) << c.name;
  }
}

TEST_F(ColumnFormat, WidthBeyondTheBufferLeavesItUntouched) {
  char buf[8];
  strcpy(buf, "keep");
  for (int kind = 0; kind <= 4; kind++) {
    // Width 9 cannot fit in 8 bytes, so the call must return 0 before it writes anything; the old
    // text is the proof. The next test shows that width 8 is still accepted for the same length.
    EXPECT_EQ(format_column_value(kind, 9, 2, 1.0, buf, 8), 0) << kind;
    EXPECT_STREQ(buf, "keep") << kind;
  }
}

TEST_F(ColumnFormat, ShortBufferHoldsAClippedDate) {
  char buf[16];
  // The width equals the buffer length, which leaves room for 7 characters and the terminator. The
  // call still reports 1, with seven asterisks instead of eight.
  EXPECT_EQ(format_column_value(FMT_DATE, 8, 2, 1797854400.0, buf, 8), 1);
  EXPECT_STREQ(buf, "*******");  // no room for a date: asterisks within the buffer
}

// Every kind with awkward values and small buffers: the text and its terminator stay
// inside buflen and the bytes after it are not touched.
TEST_F(ColumnFormat, NoValueOrBufferOverruns) {
  // These are the extremes of a double: both signs of NaN and infinity, values with 309 digits
  // before the point, the smallest denormal, negative zero, and 2^31, one past a signed 32-bit
  // integer.
  const double values[] = {NaN, -NaN, Inf, -Inf, 1e308, -1e308, 5e-324, -0.0, 2147483648.0};
  const int buflens[] = {1, 2, 9, 12, 40};
  // Precision 400 alone asks for more characters than the largest buffer holds, so the text has to
  // be cut.
  const int precisions[] = {0, 2, 40, 400};
  // Kind 5 is included because kinds above four take the fixed path.
  for (int kind = 0; kind <= 5; kind++)
    for (double v : values)
      for (int buflen : buflens)
        for (int precision : precisions) {
          // The storage is larger than the largest buflen, 40, so at least 24 marker bytes lie
          // behind the part the call may use.
          char storage[64];
          memset(storage, 'Z', sizeof storage);
          // The width must not exceed buflen, or the call would return 0 and test nothing. Lengths
          // 9, 12 and 40 give widths 7, 10 and 38; lengths 1 and 2 are used as they are.
          int width = buflen > 3 ? buflen - 2 : buflen;
          ASSERT_EQ(format_column_value(kind, width, precision, v, storage, buflen), 1);
          EXPECT_LT(strlen(storage), size_t(buflen)) << kind << " " << v << " " << buflen;
          for (size_t i = buflen; i < sizeof storage; i++)
            ASSERT_EQ(storage[i], 'Z') << kind << " " << v << " " << buflen << " " << precision;
        }
}

TEST_F(ColumnFormat, HugeValueInTheDisplayBuffer) {
  char buf[1024];
  ASSERT_EQ(format_column_value(FMT_FIXED, 10, 2, 1e308, buf, sizeof buf), 1);
  // 1e308 has 309 digits before the point, and ".00" adds three. Only the leading digits are
  // compared below, since the nearest double is not exactly that power of ten and its later digits
  // are not all zero.
  EXPECT_EQ(strlen(buf), 309u + 3u);
  EXPECT_EQ(std::string(buf).substr(0, 4), "1000");
  EXPECT_EQ(std::string(buf).substr(309), ".00");
}

}  // namespace
