// Numbers and whole-number digits as the expression printer writes them: every
// finite number must come out exactly as "%.15g" writes it (the printer takes a
// shortcut for whole numbers), over a table of edge values and random ones. Only
// numbers so near the largest double that 15 digits round them past it differ;
// their own tests are with the other fuzz findings.
#include <gtest/gtest.h>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include "formula/expr_text.h"
#include "formula/formula.h"
#include "formula/lexer.h"

namespace {

std::string printed_number(double value) {
  line_pos = 0;
  line_buf[0] = '\0';
  text_append_number(value);
  return std::string(line_buf, size_t(line_pos));
}

std::string printed_int(long long n) {
  line_pos = 0;
  line_buf[0] = '\0';
  text_append_int(n);
  return std::string(line_buf, size_t(line_pos));
}

std::string c_library_text(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.15g", value);
  return text;
}

TEST(NumberText, EdgeValuesAsTheCLibraryWritesThem) {
  struct { const char *name; double value; } cases[] = {
      {"zero", 0.0},
      {"negative zero", -0.0},
      {"one", 1.0},
      {"minus one", -1.0},
      {"small whole", 42.0},
      {"negative whole", -32768.0},
      {"largest plain whole", 1e15 - 1},
      {"largest plain whole negated", -(1e15 - 1)},
      {"ten to the fifteen", 1e15},
      {"minus ten to the fifteen", -1e15},
      {"ten to the fifteen plus one", 1e15 + 1},
      {"two to the fifty-three", 9007199254740992.0},
      {"just below ten to the fifteen, not whole", 999999999999999.5},
      {"half", 0.5},
      {"minus half", -0.5},
      {"a tenth", 0.1},
      {"a third", 1.0 / 3},
      {"two thirds negated", -2.0 / 3},
      {"whole plus a little", 7.000000000000001},
      {"whole minus a little", 6.999999999999999},
      {"just above zero", 1e-300},
      {"smallest subnormal", 4.9406564584124654e-324},
      {"smallest normal", DBL_MIN},
      {"huge", 1e300},
      {"int limit", double(INT_MAX)},
      {"past the int limit", double(INT_MAX) + 1.0},
      {"below the int limit", double(INT_MIN) - 1.0},
      {"long long limit", 9.2233720368547758e18},
  };
  for (const auto &c : cases)
    EXPECT_EQ(printed_number(c.value), c_library_text(c.value)) << c.name;
}

TEST(NumberText, InfinityAndNaNReadBackAsTheyWere) {
  struct { const char *name; double value; const char *text; } cases[] = {
      {"infinity", INFINITY, "1e999"},
      {"minus infinity", -INFINITY, "-1e999"},
      {"not a number", NAN, "(1e999-1e999)"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(printed_number(c.value), c.text) << c.name;
}

// Random whole numbers of every size, their halves, and random bit patterns.
TEST(NumberText, RandomValuesAsTheCLibraryWritesThem) {
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 200000; i++) {
    int digits = int(random() % 17);
    double whole = double(random() % 10000000000000000ULL) / std::pow(10.0, 16 - digits);
    whole = std::floor(whole);
    if (random() & 1)
      whole = -whole;
    ASSERT_EQ(printed_number(whole), c_library_text(whole)) << "whole " << whole;
    ASSERT_EQ(printed_number(whole / 2), c_library_text(whole / 2)) << "half " << whole;
    uint64_t bits = random();
    double any;
    memcpy(&any, &bits, sizeof any);
    if (std::fabs(any) < 1e300) {
      ASSERT_EQ(printed_number(any), c_library_text(any)) << "bits " << bits;
    }
  }
}

TEST(NumberText, WholeNumbersAsPrintfWritesThem) {
  struct { const char *name; long long n; } cases[] = {
      {"zero", 0}, {"one digit", 7}, {"row number", 32767}, {"negative", -45},
      {"largest", LLONG_MAX}, {"smallest", LLONG_MIN},
  };
  for (const auto &c : cases)
    EXPECT_EQ(printed_int(c.n), std::to_string(c.n)) << c.name;
}

TEST(NumberText, DigitsAtTheBufferEndGrowTheLine) {
  memset(line_buf, 'x', size_t(line_buf_size));
  int end = line_buf_size - 3;
  line_pos = end;
  text_append_int(123456);
  EXPECT_EQ(line_pos, end + 6);
  EXPECT_GT(line_buf_size, end + 6);
  EXPECT_EQ(std::string(line_buf + end), "123456");
  EXPECT_EQ(line_buf[end - 1], 'x') << "the text before is kept";
}

}  // namespace
