// The picture language of cell formats: digit positions, the point, grouping,
// percent, escapes, exponents and the negative section; what happens when the text
// does not fit; and values without digits (NaN, infinities) or with very many.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include "format/format.h"

namespace {

// Each row gives a picture, a value and the exact text wanted from format_picture; name only
// appears in the message when a check fails.
struct PictureCase {
  const char *name;
  const char *picture;
  double value;
  const char *expected;
};

// A negative value takes the second section if there is one, and that section shows no minus of
// its own: -1234 under "#,##0;(#,##0)" gives (1,234). With a single section the minus goes before
// any literal text, so -5 under "(0)" gives -(5). Percent signs scale the value and are also
// printed: 0.01 under "0%%" is multiplied by 100 twice, which makes the digits 100 and the text
// 100%%.
const PictureCase picture_cases[] = {
    {"grouping with two decimals", "#,##0.00", 1234.5, "1,234.50"},
    {"negative zero is zero", "0.00", -0.0, "0.00"},
    {"negative zero takes the first section", "0;(0)", -0.0, "0"},
    {"minus before the digits", "#,##0.00", -3, "-3.00"},
    {"percent multiplies by 100", "0.0%", 0.256, "25.6%"},
    {"two percents multiply twice", "0%%", 0.01, "100%%"},
    {"escaped percent does not multiply", "\\%0", 5, "%5"},
    {"scientific", "#.##E+00", 12345, "1.23E+04"},
    {"scientific negative exponent", "0.00E-00", 0.00123, "1.23E-03"},
    {"exponent minus hides the plus sign", "0.00E-00", 123, "1.23E02"},
    {"exponent of zero", "0e+0", 0, "0e+0"},
    {"exponent of a negative value", "0.0e+00", -2500, "-2.5e+03"},
    {"e without a sign is literal", "0e", 5, "5e"},
    {"negative section in parentheses", "#,##0;(#,##0)", -1234, "(1,234)"},
    {"positive section", "#,##0;(#,##0)", 1234, "1,234"},
    {"empty negative section", "0;", -5, ""},
    {"empty positive section", ";0", 5, ""},
    {"section before the first character", ";0", -5, "5"},
    {"escaped semicolon is no section", "0\\;0", 5, "0;5"},
    {"escaped hash is literal", "\\#0", 5, "#5"},
    {"lone backslash at the end", "0\\", 5, "5"},
    {"hashes with no digits end in a point", "##.##", 2, "2."},
    {"zero with hashes is a bare point", "#.##", 0, "."},
    {"zero with zeros", "0.00", 0, "0.00"},
    {"negative zero has no minus", "0.0", -0.0, "0.0"},
    {"zeros pad on the left", "000", 5, "005"},
    {"extra digits go to the leftmost position", "000", 12345, "12345"},
    {"grouping of the extra digits", "#,###", 1234567, "1,234,567"},
    {"rounding carries into a new group", "#,##0", 999999.7, "1,000,000"},
    {"minus before literal text", "$#,##0", -1234, "-$1,234"},
    {"minus before parentheses", "(0)", -5, "-(5)"},
    {"only literal text", "abc", 12, "abc"},
    {"only literal text has no minus", "abc", -5, "abc"},
    {"trailing hashes drop zeros", "0.0#", 1.5, "1.5"},
    {"trailing hashes keep digits", "0.0#", 1.25, "1.25"},
    {"fraction with literal text", "0.00 kg", 2.5, "2.50 kg"},
    {"literal text between digit positions", "0-0", 12, "1-2"},
    {"no integer position keeps the digits", ".00", 12.5, "12.50"},
    {"no integer position below one", ".00", 0.5, ".50"},
    {"no integer position negative", ".00", -0.5, "-.50"},
    {"infinity", "#,##0.00", std::numeric_limits<double>::infinity(), "inf"},
    {"minus infinity", "#,##0.00", -std::numeric_limits<double>::infinity(), "-inf"},
    {"percent overflow is infinity", "0%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%", 1e300, "inf"},
    {"not a number", "0.0", std::numeric_limits<double>::quiet_NaN(), "nan"},
};

TEST(Picture, LaysOutTheValue) {
  for (const PictureCase &c : picture_cases) {
    char buf[1024];
    // The buffer starts with no content, so it may be compared only after a call that reported
    // success; a refused row ends the whole test here.
    ASSERT_EQ(format_picture(c.picture, c.value, buf, sizeof buf), 1) << c.name;
    EXPECT_STREQ(buf, c.expected) << c.name;
  }
}

// A null picture counts as success but writes nothing, so text the caller placed in the buffer
// beforehand is still there afterwards.
TEST(Picture, NullPictureLeavesTheBuffer) {
  char buf[8] = "keep";
  EXPECT_EQ(format_picture(nullptr, 1.0, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "keep");
}

// The result and its terminator must fit: one byte short leaves the buffer alone.
TEST(Picture, TextThatDoesNotFitLeavesTheBuffer) {
  char buf[16];
  // "005" needs three characters and a terminator, so 4 is the smallest size that works and 3 is
  // refused with 0.
  EXPECT_EQ(format_picture("000", 5, buf, 4), 1);
  EXPECT_STREQ(buf, "005");
  strcpy(buf, "keep");
  EXPECT_EQ(format_picture("000", 5, buf, 3), 0);
  EXPECT_STREQ(buf, "keep");
  // The size rule also holds for values without digits: "nan" needs 4 bytes as well.
  EXPECT_EQ(format_picture("0.0", NAN, buf, 3), 0);
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(format_picture("0", 1, buf, 0), 0);
  EXPECT_STREQ(buf, "keep");
}

TEST(Picture, LargestValuesWithGrouping) {
  char buf[1024];
  // The value has 309 integer digits, so the result is compared with what snprintf prints, after
  // the commas are taken out, instead of with a literal.
  ASSERT_EQ(format_picture("#,##0.00", -1e308, buf, sizeof buf), 1);
  std::string text = buf, plain;
  for (char ch : text)
    if (ch != ',')
      plain += ch;
  // The longest text here is a minus, 309 digits, a point, two decimals and a terminator, 314
  // bytes in all.
  char expected[400];
  snprintf(expected, sizeof expected, "%.2f", -1e308);
  EXPECT_EQ(plain, expected);
  EXPECT_EQ(text.size(), plain.size() + 102u);  // 309 integer digits: 102 commas
  // 309 is a multiple of 3, so the first group is a full one and the first comma follows three
  // digits.
  EXPECT_EQ(text.substr(0, 5), "-100,");
  char small[16];
  strcpy(small, "keep");
  EXPECT_EQ(format_picture("#,##0.00", 1e308, small, sizeof small), 0);
  EXPECT_STREQ(small, "keep");
}

TEST(Picture, SmallestValueInScientificForm) {
  char buf[64];
  // The smallest positive double is about 4.94e-324, so one decimal shows 4.9 and not the 5 of the
  // literal.
  ASSERT_EQ(format_picture("0.0E+000", 5e-324, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "4.9E-324");
}

// Pictures longer than any earlier one grow the work buffers.
TEST(Picture, LongPicturesAndManyDecimals) {
  std::string picture = "0." + std::string(2000, '0');
  // The filling of Z characters would show up in the text if the terminator were not written.
  std::string buf(4096, 'Z');
  ASSERT_EQ(format_picture(picture.c_str(), 0.5, buf.data(), int(buf.size())), 1);
  std::string text = buf.c_str();
  EXPECT_EQ(text, "0.5" + std::string(1999, '0'));
  char display[1024];
  strcpy(display, "keep");
  // The result needs 2003 bytes with its terminator, so 1024 must be refused even though the same
  // picture has just been laid out in full.
  EXPECT_EQ(format_picture(picture.c_str(), 0.5, display, sizeof display), 0);
  EXPECT_STREQ(display, "keep");
  // At 3000 characters this is longer than the 2002 of the picture before it, and with no digit
  // position the value 1 leaves no trace in the text.
  std::string literal(3000, 'x');
  ASSERT_EQ(format_picture(literal.c_str(), 1, buf.data(), int(buf.size())), 1);
  EXPECT_EQ(std::string(buf.c_str()), literal);
}

}  // namespace
