// The fast number text (std::to_chars) against snprintf, which it replaces: the
// same bytes and the same length for every value, precision, width and conversion.
// Random values of every kind (any bit pattern, so subnormals and huge ones; exact
// halves and other ties at the rounding place; whole numbers; decimals near a
// rounding boundary), each also negated. PLEXA_NUMBER_CHARS_CASES sets the number
// of random cases (default 300000; the full check is 10^7) and
// PLEXA_NUMBER_CHARS_SEED the seed.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include "format/number_chars.h"

namespace {

struct Made {
  std::string text;
  int length;
};

Made made_fast(size_t size, int width, int precision, char conv, double value) {
  char buf[1400];
  memset(buf, 'x', sizeof buf);
  int n = number_chars(buf, size, width, precision, conv, value);
  return {std::string(buf, strnlen(buf, size)), n};
}

Made made_slow(size_t size, int width, int precision, char conv, double value) {
  char buf[1400];
  memset(buf, 'x', sizeof buf);
  int n = number_chars_slow(buf, size, width, precision, conv, value);
  return {std::string(buf, strnlen(buf, size)), n};
}

// Compares one case; returns false (after a failure message) when they differ.
bool same_text(size_t size, int width, int precision, char conv, double value) {
  Made fast = made_fast(size, width, precision, conv, value);
  Made slow = made_slow(size, width, precision, conv, value);
  if (fast.text == slow.text && fast.length == slow.length)
    return true;
  ADD_FAILURE() << "%" << width << "." << precision << conv << " of " << std::hexfloat << value
                << ": fast \"" << fast.text << "\" (" << fast.length << "), snprintf \""
                << slow.text << "\" (" << slow.length << ")";
  return false;
}

const char CONVERSIONS[] = {'f', 'e', 'E', 'g'};

long env_number(const char *name, long fallback) {
  const char *text = getenv(name);
  return text && *text ? strtol(text, nullptr, 10) : fallback;
}

// One random value of one of the kinds above.
double random_value(std::mt19937_64 &rng) {
  switch (rng() % 6) {
  case 0: {  // any bit pattern that is a finite double
    uint64_t bits = rng();
    double v;
    memcpy(&v, &bits, sizeof v);
    return std::isfinite(v) ? v : double(bits >> 12);
  }
  case 1:  // an exact tie: an odd number over a power of two
    return double(int64_t(rng() % 2000001) * 2 + 1) / std::ldexp(1.0, int(rng() % 12) + 1);
  case 2:  // a whole number, from small to near 2^63
    return double(int64_t(rng() >> (rng() % 63)));
  case 3: {  // a decimal with few digits, some on a rounding boundary
    static const double powers[] = {1, 10, 100, 1000, 1e4, 1e5, 1e6, 1e7, 1e8};
    return double(int64_t(rng() % 100000000)) / powers[rng() % 9];
  }
  case 4:  // a subnormal
    return std::ldexp(double(rng() % (uint64_t(1) << 52)), -1074);
  default:  // any magnitude, uniformly in the exponent
    return std::ldexp(std::uniform_real_distribution<double>(1.0, 2.0)(rng),
                      int(rng() % 2090) - 1070);
  }
}

int random_precision(std::mt19937_64 &rng) {
  unsigned pick = rng() % 16;
  if (pick == 0)
    return int(rng() % 130);  // long digit strings
  return int(rng() % 20);
}

}  // namespace

TEST(NumberChars, EdgeValuesGiveTheTextsOfSnprintf) {
  const double values[] = {0.0,       -0.0,       0.5,        1.5,          2.5,     -2.5,
                           0.125,     0.375,      1e15,       1e16,         1e21,    1e22,
                           123456789012345678.0,  0.1,        0.01,         1.0 / 3, 2.0 / 3,
                           DBL_MAX,   -DBL_MAX,   DBL_MIN,    DBL_TRUE_MIN, 9.5,     99.5,
                           999999.5,  0.000095,   9.999999e-5, 1e-5,        1e-4,    123456.0,
                           1e300,     -1e-300,    4.35,       0.045,        5e-324,  HUGE_VAL,
                           -HUGE_VAL, NAN,        -NAN};
  const int precisions[] = {0, 1, 2, 3, 6, 10, 15, 17, 20, 40, 330};
  const int widths[] = {0, 1, 10, 40};
  for (double v : values)
    for (int p : precisions)
      for (int w : widths)
        for (char conv : CONVERSIONS)
          ASSERT_TRUE(same_text(1400, w, p, conv, v));
}

TEST(NumberChars, TooSmallBuffersAndNegativeSizesAsSnprintf) {
  const size_t sizes[] = {1, 2, 5, 9, 10, 11};
  for (size_t size : sizes)
    for (char conv : CONVERSIONS) {
      ASSERT_TRUE(same_text(size, 10, 2, conv, 3.14159));
      ASSERT_TRUE(same_text(size, 0, 4, conv, -1234.5678));
    }
  for (char conv : CONVERSIONS) {
    ASSERT_TRUE(same_text(100, -12, 3, conv, 2.5));  // a negative width aligns left
    ASSERT_TRUE(same_text(100, 8, -1, conv, 2.5));   // a negative precision means 6
  }
}

TEST(NumberChars, RandomValuesAndPrecisionsGiveTheTextsOfSnprintf) {
  long cases = env_number("PLEXA_NUMBER_CHARS_CASES", 300000);
  uint64_t seed = uint64_t(env_number("PLEXA_NUMBER_CHARS_SEED", 19));
  std::mt19937_64 rng(seed);
  long failures = 0;
  for (long i = 0; i < cases && failures < 10; i++) {
    double v = random_value(rng);
    if (rng() & 1)
      v = -v;
    int precision = random_precision(rng);
    int width = rng() % 4 == 0 ? int(rng() % 30) : 0;
    char conv = CONVERSIONS[rng() % 4];
    if (!same_text(1400, width, precision, conv, v))
      failures++;
  }
  EXPECT_EQ(failures, 0) << "seed " << seed;
}
