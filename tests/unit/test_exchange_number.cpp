// The number texts of CSV, TSV and the clipboard: the forms written, the shapes
// read, and both ways against the C library's strtod, which rounds correctly
// (glibc) and so stands for Python's float() and Gnumeric's reader.
#include <gtest/gtest.h>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include "files/exchange_number.h"

namespace {

std::string text_of(double v) {
  char buf[EXCHANGE_NUMBER_SIZE];
  int n = exchange_number_text(v, buf);
  EXPECT_EQ(size_t(n), strlen(buf));
  return buf;
}

struct Written {
  const char *name;
  double value;
  const char *text;
};

TEST(ExchangeNumberText, FormsOfTheText) {
  const Written cases[] = {
      {"a sum that is not 0.3", 0.1 + 0.2, "0.30000000000000004"},
      {"a typed decimal", 0.3, "0.3"},
      {"a quotient's 17 digits", 481.0 / 324, "1.4845679012345678"},
      {"whole numbers in plain digits", 120, "120"},
      {"negative whole", -3, "-3"},
      {"the largest plain whole", 999999999999999, "999999999999999"},
      {"from 10^15 an exponent", 1e15, "1e+15"},
      {"2^70 exactly", std::ldexp(1.0, 70), "1.1805916207174113e+21"},
      {"a large non-whole takes an exponent too", 1e15 + 0.5, "1.0000000000000005e+15"},
      {"a small one the shorter form", 1e-7, "1e-07"},
      {"a small fraction in plain digits", 0.00125, "0.00125"},
      {"the smallest subnormal", 4.9406564584124654e-324, "5e-324"},
      {"the largest double", 1.7976931348623157e308, "1.7976931348623157e+308"},
      {"zero", 0.0, "0"},
      {"negative zero is 0", -0.0, "0"},
      {"an infinity is empty", INFINITY, ""},
      {"NaN is empty", NAN, ""},
  };
  for (const Written &c : cases)
    EXPECT_EQ(text_of(c.value), c.text) << c.name;
}

struct Read {
  const char *text;
  bool number;
  double value;
};

TEST(ExchangeNumberRead, ShapesAndValues) {
  const Read cases[] = {
      {"12", true, 12},
      {"-0.5", true, -0.5},
      {"+7", true, 7},
      {"1e3", true, 1000},
      {"1E-3", true, 0.001},
      {"2.5e+2", true, 250},
      {".5", true, 0.5},
      {"5.", true, 5},
      {"0.1", true, 0.1},  // the C constant, not 1 x 0.1 summed
      {"0.30000000000000004", true, 0.1 + 0.2},
      {"1e-400", true, 0},
      {"4.9e-324", true, 4.9406564584124654e-324},
      {"1e400", false, 0},
      {"-1e999999999999", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {".", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"1,5", false, 0},
      {"0x10", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"1.2.3", false, 0},
      {"--1", false, 0},
      {"=1", false, 0},
  };
  for (const Read &c : cases) {
    double v = -99;
    bool got = exchange_number_read(c.text, strlen(c.text), &v);
    EXPECT_EQ(got, c.number) << '"' << c.text << '"';
    if (got && c.number) {
      EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
  }
}

TEST(ExchangeNumberRead, ReadsOnlyTheLengthGiven) {
  double v = 0;
  EXPECT_TRUE(exchange_number_read("12,34", 2, &v));
  EXPECT_EQ(v, 12);
  EXPECT_TRUE(exchange_number_read("-1e-400", 7, &v));
  EXPECT_TRUE(std::signbit(v));
}

double random_finite(std::mt19937_64 &rng) {
  for (;;) {
    uint64_t bits = rng();
    double v;
    memcpy(&v, &bits, sizeof v);
    switch (rng() % 3) {
    case 0: break;  // any bit pattern
    case 1: v = std::ldexp(double(rng() >> 11), -int(rng() % 80)); break;  // a fraction
    case 2: v = double(int64_t(rng()) >> (rng() % 64)); break;  // a whole number
    }
    if (std::isfinite(v))
      return v;
  }
}

// The significant digits of a number text: no sign, point, exponent, nor zeros
// before the first or after the last other digit.
int significant_digits(const std::string &t) {
  std::string d;
  for (char c : t.substr(0, t.find('e')))
    if (c >= '0' && c <= '9')
      d += c;
  size_t first = d.find_first_not_of('0'), last = d.find_last_not_of('0');
  return first == std::string::npos ? 1 : int(last - first + 1);
}

// The fewest significant digits with which strtod reads v back.
int shortest_digits(double v) {
  char t[40];
  for (int p = 1;; p++) {
    snprintf(t, sizeof t, "%.*e", p - 1, v);
    if (strtod(t, nullptr) == v)
      return p;
  }
}

// Every text reads back, by strtod and by our reader, as the double it came from;
// a shorter text would not (the shortest correctly rounded text).
TEST(ExchangeNumberText, EveryDoubleComesBackAndNoShorterTextDoes) {
  std::mt19937_64 rng(27);
  for (int i = 0; i < 200000; i++) {
    double v = random_finite(rng);
    std::string t = text_of(v);
    double by_strtod = strtod(t.c_str(), nullptr), ours = -1;
    ASSERT_EQ(by_strtod, v) << t;
    ASSERT_TRUE(exchange_number_read(t.data(), t.size(), &ours)) << t;
    ASSERT_EQ(ours, v) << t;
    if (std::fabs(v) < EXCHANGE_PLAIN_LIMIT && v == std::floor(v)) {
      ASSERT_EQ(t.find_first_of(".e"), std::string::npos) << t;
    }
    ASSERT_EQ(significant_digits(t), shortest_digits(v)) << t;
  }
}

// A whole number is written from its integer: the very text of the double's
// fixed form, for every size up to the plain limit and both signs.
TEST(ExchangeNumberText, WholeNumbersAsTheFixedFormWritesThem) {
  std::mt19937_64 rng(33);
  for (int i = 0; i < 100000; i++) {
    double v = std::floor(std::ldexp(double(rng() >> 11), -int(rng() % 64)));
    if (v >= EXCHANGE_PLAIN_LIMIT)
      v = std::fmod(v, EXCHANGE_PLAIN_LIMIT);
    if (v == 0)
      continue;  // written "0" for both signs (above)
    if (rng() & 1)
      v = -v;
    char fixed[EXCHANGE_NUMBER_SIZE];
    *std::to_chars(fixed, fixed + sizeof fixed - 1, v, std::chars_format::fixed).ptr = '\0';
    ASSERT_EQ(text_of(v), fixed);
  }
  EXPECT_EQ(text_of(-999999999999999.0), "-999999999999999");
}

// Decimal texts of 15 to 20 significant digits, as other programs write them:
// our reader gives the double strtod gives.
TEST(ExchangeNumberRead, AgreesWithStrtodOnLongDecimals) {
  std::mt19937_64 rng(2027);
  for (int i = 0; i < 200000; i++) {
    int digits = 15 + int(rng() % 6);
    std::string t = rng() % 2 ? "-" : "";
    std::string mantissa;
    for (int d = 0; d < digits; d++)
      mantissa += char('0' + (d == 0 ? 1 + rng() % 9 : rng() % 10));
    int point = int(rng() % (digits + 1));
    t += mantissa.substr(0, size_t(point)) + "." + mantissa.substr(size_t(point));
    if (rng() % 2)
      t += "e" + std::to_string(int(rng() % 640) - 320);
    double ours = 0, theirs = strtod(t.c_str(), nullptr);
    bool read = exchange_number_read(t.data(), t.size(), &ours);
    ASSERT_EQ(read, !std::isinf(theirs)) << t;  // too large: no number
    if (!read)
      continue;
    ASSERT_EQ(ours, theirs) << t;
    ASSERT_EQ(std::signbit(ours), std::signbit(theirs)) << t;
  }
}

}  // namespace
