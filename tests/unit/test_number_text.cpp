// Numbers and whole-number digits as the expression printer writes them. A number
// keeps the text "%.15g" gives it wherever the number scanner reads that back as
// the same double (so typed numbers keep their text); every other number gets the
// shortest text that reads back exactly, or, where none does, the nearest. The
// property test saves and loads random doubles of every kind and compares each
// text with a brute-force search of the same shapes of text.
#include <gtest/gtest.h>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "database_text.h"
#include "files/files.h"
#include "formula/expr_text.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "formula/number_text.h"
#include "sheet_builders.h"
#include "sheet_fixture.h"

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

double read_back(const std::string &text) {
  double v;
  scan_number(text.c_str(), &v);
  return v;
}

bool same_double(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

// How far a value read back lies from the one written; infinity counts as farthest.
double distance(double back, double value) {
  return std::isfinite(back) ? std::fabs(back - value) : INFINITY;
}

// Edge values, random whole numbers of every size with their halves, and random
// bit patterns.
std::vector<double> sample_values() {
  std::vector<double> values = {
      0.0, -0.0, 1.0, -1.0, 42.0, -32768.0, 1e15 - 1, -(1e15 - 1), 1e15, -1e15, 1e15 + 1,
      9007199254740992.0, 999999999999999.5, 0.5, -0.5, 0.1, 1.0 / 3, -2.0 / 3,
      7.000000000000001, 6.999999999999999, 1e-300, 4.9406564584124654e-324, DBL_MIN, 1e300,
      double(INT_MAX), double(INT_MAX) + 1.0, double(INT_MIN) - 1.0, 9.2233720368547758e18,
  };
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 4000; i++) {
    int digits = int(random() % 17);
    double whole = std::floor(double(random() % 10000000000000000ULL) / std::pow(10.0, 16 - digits));
    if (random() & 1)
      whole = -whole;
    values.push_back(whole);
    values.push_back(whole / 2);
    uint64_t bits = random();
    double any;
    memcpy(&any, &bits, sizeof any);
    if (i % 8 == 0 && std::isfinite(any))  // few: most of them need the slow search
      values.push_back(any);
  }
  return values;
}

// A typed number reads back from its "%.15g" text, and so keeps that text; no
// other number is written with a text that reads back farther than that one.
TEST(NumberText, TheCLibraryTextStaysWhereItReadsBack) {
  int kept = 0;
  for (double v : sample_values()) {
    std::string c_text = c_library_text(v), text = printed_number(v);
    if (same_double(read_back(c_text), v)) {
      ASSERT_EQ(text, c_text) << "value " << v;
      kept++;
    } else {
      ASSERT_LE(distance(read_back(text), v), distance(read_back(c_text), v)) << c_text;
      ASSERT_NE(text, c_text);
    }
  }
  EXPECT_GT(kept, 7000) << "whole numbers and their halves read back from \"%.15g\"";
}

TEST(NumberText, ShortestTextsThatReadBack) {
  struct { const char *name; double value; const char *text; } cases[] = {
      {"0.1+0.2 is what 0.3 reads as", 0.1 + 0.2, "0.3"},
      {"a third", 1.0 / 3, "0.3333333333333333"},
      {"the double nearest 0.3", 0.3, "0.2999999999999999"},
      {"pi", 3.141592653589793, "3.141592653589793"},
      {"the double after seven", 7.000000000000001, "0.7e1"},
      {"the smallest subnormal", 4.9406564584124654e-324, "4.94065645841247e-324"},
      {"negative", -1.0 / 3, "-0.3333333333333333"},
      {"largest double: none reads back, the nearest", DBL_MAX, "1.797693134862316e308"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(printed_number(c.value), c.text) << c.name;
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

// --- through a save and a load ---

// The brute-force search: for every exponent n from 25 below the value's decimal
// exponent to one above it, the decimals of 15 to 18 significant digits within 30
// units of the last digit of value / 10^n, in fixed notation, followed by "e<n>".
struct OracleFound {
  size_t shortest_exact = 0;  // 0: no text read back exactly
  double nearest = INFINITY;
};

std::string oracle_fixed(unsigned long long digits, int exp10) {
  std::string d = std::to_string(digits);
  while (d.size() > 1 && d.back() == '0') {
    d.pop_back();
    exp10++;
  }
  if (exp10 >= 0)
    return d + std::string(size_t(exp10), '0');
  size_t fraction = size_t(-exp10);
  if (d.size() > fraction)
    return d.substr(0, d.size() - fraction) + "." + d.substr(d.size() - fraction);
  return "0." + std::string(fraction - d.size(), '0') + d;
}

OracleFound oracle_search(double value) {
  OracleFound found;
  double a = std::fabs(value);
  int e0 = int(std::floor(std::log10(a)));
  for (int n = e0 - 25; n <= e0 + 1; n++) {
    long double mantissa = (long double)a / powl(10.0L, (long double)n);
    int e = int(std::floor(log10l(mantissa)));
    for (int p = 15; p <= 18; p++) {
      long double unit = powl(10.0L, (long double)(e - p + 1));
      long long nearest = llroundl(mantissa / unit);
      for (long long j = -30; j <= 30; j++) {
        if (nearest + j <= 0)
          continue;
        std::string text = oracle_fixed((unsigned long long)(nearest + j), e - p + 1);
        if (n)
          text += "e" + std::to_string(n);
        double back = read_back(text);
        found.nearest = std::min(found.nearest, distance(back, a));
        if (same_double(back, a) && (!found.shortest_exact || text.size() < found.shortest_exact))
          found.shortest_exact = text.size();
      }
    }
  }
  return found;
}

// Random doubles: named ones, bit patterns of every size, subnormals, and
// quotients of small numbers as formulas leave them.
std::vector<double> property_values() {
  std::vector<double> values = {
      1.0 / 3, 0.1 + 0.2, 0.3, DBL_MAX, -DBL_MAX, DBL_MIN, 4.9406564584124654e-324,
      DBL_MIN - 4.9406564584124654e-324, -2.5e-320, 2.0 / 3, M_PI, M_E, 1e300, 1e-300, -1.0 / 7,
      123456.789, 1e16 + 2, 1e20 / 3, 7.000000000000001,
  };
  std::mt19937_64 random(20261225);
  for (int i = 0; i < 300; i++) {
    uint64_t bits = random();
    double any;
    memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any))
      values.push_back(any);
  }
  for (int i = 0; i < 60; i++) {
    uint64_t bits = random() & 0x800FFFFFFFFFFFFFULL;  // subnormal (or zero)
    double tiny;
    memcpy(&tiny, &bits, sizeof tiny);
    values.push_back(tiny);
  }
  for (int i = 0; i < 200; i++)
    values.push_back(double(int(random() % 20001) - 10000) / double(1 + random() % 997));
  return values;
}

// Every value is saved in a cell and the file loaded again: values below 10^16 in
// magnitude come back as the same double, and so does every value for which the
// brute-force search finds a text, with no longer text than it; the others come
// back no farther than any text that search tries.
TEST(NumberText, EveryDoubleComesBackFromALoad) {
  reset_sheet();
  std::vector<double> values = property_values();
  for (size_t i = 0; i < values.size(); i++)
    put_number(int(i), 0, values[i]);
  std::string saved = database_text();
  reload(saved);
  int exact = 0;
  for (size_t i = 0; i < values.size(); i++) {
    double v = values[i];
    const Cell *cell = cell_peek(i, 0);
    ASSERT_NE(cell, nullptr) << "row " << i;
    std::string text = printed_number(v);
    SCOPED_TRACE(c_library_text(v) + " written " + text);
    bool same = same_double(cell->value, v);
    exact += same;
    if (std::fabs(v) < 1e16) {
      EXPECT_TRUE(same) << "read back " << cell->value;
    }
    if (v == 0 || (same && i % 4 != 0))
      continue;  // the brute force, slow, for the inexact ones and a sample
    OracleFound oracle = oracle_search(v);
    if (same && oracle.shortest_exact && text != c_library_text(v)) {  // searched
      EXPECT_LE(text.size() - (v < 0), oracle.shortest_exact);
    } else if (!same) {
      EXPECT_EQ(oracle.shortest_exact, 0u) << "a text reads back that the printer missed";
      EXPECT_LE(distance(cell->value, v), oracle.nearest);
    }
  }
  EXPECT_GT(exact, int(values.size()) * 2 / 3);
  EXPECT_EQ(check_table_invariants(), "");
}

// The search's shortcuts (the scanner's arithmetic worked backwards, candidate
// texts read without the scanner) against the plain search: the same text for
// every kind of value.
TEST(NumberText, SearchReadsItsTextsAsTheScannerDoes) {
  std::mt19937_64 random(20261226);
  std::vector<double> values = property_values();
  for (int i = 0; i < 200; i++) {
    double q = double(1 + random() % 99999) / double(1 + random() % 997);
    values.push_back(q * std::pow(10.0, double(int(random() % 600) - 300)));
  }
  for (double v : values) {
    char fast[NUMBER_TEXT_SIZE], scanned[NUMBER_TEXT_SIZE];
    number_text_reference = 0;
    number_text_searched(v, fast);
    number_text_reference = 1;
    number_text_searched(v, scanned);
    number_text_reference = 0;
    ASSERT_STREQ(fast, scanned) << c_library_text(v);
  }
}

// --- whole numbers ---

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
