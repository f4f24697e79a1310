// The picture formatter: lays a value out under a cell's picture format ("#,##0.00",
// "0.0%", "#.##E+00", "#,##0;(#,##0)" ...). The parser (picture_parse.cpp) cuts the
// picture; this file prints the value, splits its digits and lays them out.
// Work buffers are kept between calls and only grow; nothing else is allocated.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "format/format.h"
#include "format/picture.h"
#include "sheet/sheet.h"

static char *picture_digits;  // the value printed with its fraction digits
static size_t picture_digits_size;
static char *picture_text;    // the result; its second half holds reversed pieces
static size_t picture_text_size;

static void picture_reserve(char **buf, size_t *size, size_t need) {
  if (need <= *size)
    return;
  *size = need + 40;
  *buf = static_cast<char *>(zarnxrealloc(*buf, *size));
}

// --- digits of the value ---

// The value's digits: integer digits without leading zeros (so 0.5 has none) and
// fraction digits without up to trim trailing zeros. Pointers into picture_digits.
struct PictureDigits {
  const char *integer;
  int integer_len;
  const char *fraction;
  int fraction_len;
};

static PictureDigits picture_print(double value, int fraction_digits, int trim) {
  picture_reserve(&picture_digits, &picture_digits_size, static_cast<size_t>(fraction_digits) + 400);
  snprintf(picture_digits, picture_digits_size, "%.*f", fraction_digits, value);
  PictureDigits d{};
  char *point = strchr(picture_digits, '.');
  const char *p = picture_digits;
  while (*p == '0')
    p++;
  d.integer = p;
  d.integer_len = static_cast<int>((point ? point : p + strlen(p)) - p);
  if (point) {
    d.fraction = point + 1;
    d.fraction_len = static_cast<int>(strlen(point + 1));
    for (int i = 0; i < trim && d.fraction_len > 0 && d.fraction[d.fraction_len - 1] == '0'; i++)
      d.fraction_len--;
  } else {
    d.fraction = "";
  }
  return d;
}

// Brings a finite non-zero value into [1, 10) by steps of ten; returns the exponent.
static int picture_normalise(double *value) {
  int exponent = 0;
  if (*value == 0)
    return 0;
  while (*value >= 10) {
    *value /= 10;
    exponent++;
  }
  while (*value < 1) {
    *value *= 10;
    exponent--;
  }
  return exponent;
}

// --- laying out ---

// Lays digits[0..ndigits) out under pic[0..n) from its right end, writing the text
// reversed into rev; returns its length. A "0" with no digit left shows 0, a "#"
// nothing; the leftmost digit position takes every digit that remains. With
// digits_at_right the digits all go to the right end (a picture whose integer part
// has no digit position would otherwise drop them).
static int picture_lay_digits(const PictureToken *pic, int n, const char *digits, int ndigits, int grouping,
                              int digits_at_right, char *rev) {
  int len = 0, filled = 0, remaining = ndigits;
  int leftmost = -1;
  for (int i = n - 1; i >= 0; i--)
    if (picture_is_digit(pic[i]))
      leftmost = i;
  auto put_digit = [&] {
    rev[len++] = digits[--remaining];
    if (grouping && ++filled % 3 == 0 && remaining > 0)
      rev[len++] = ',';
  };
  if (digits_at_right)
    while (remaining > 0)
      put_digit();
  for (int i = n - 1; i >= 0; i--) {
    if (!picture_is_digit(pic[i]))
      rev[len++] = pic[i].ch;
    else if (remaining > 0 && i == leftmost)
      while (remaining > 0)
        put_digit();
    else if (remaining > 0)
      put_digit();
    else if (pic[i].ch == '0')
      rev[len++] = '0';
  }
  return len;
}

// Appends rev[0..len) reversed at out; returns the new end.
static char *picture_append_reversed(char *out, const char *rev, int len) {
  while (len > 0)
    *out++ = rev[--len];
  return out;
}

static char *picture_put_fraction(char *out, const PictureLayout &layout, const PictureDigits &digits) {
  *out++ = '.';
  int next = 0;
  for (int i = 0; i < layout.fraction_len; i++) {
    const PictureToken &token = layout.fraction[i];
    if (!picture_is_digit(token))
      *out++ = token.ch;
    else if (next < digits.fraction_len)
      *out++ = digits.fraction[next++];
    else if (token.ch == '0')
      *out++ = '0';
  }
  return out;
}

static char *picture_put_exponent(char *out, const PictureLayout &layout, int exponent, char *rev) {
  *out++ = layout.exponent_letter;
  if (layout.exponent_sign == '+' || exponent < 0)
    *out++ = exponent < 0 ? '-' : '+';
  char digits[16];
  snprintf(digits, sizeof digits, "%d", abs(exponent));
  const char *d = exponent == 0 ? "" : digits;
  int len = picture_lay_digits(layout.exponent, layout.exponent_len, d, static_cast<int>(strlen(d)), 0, 0, rev);
  return picture_append_reversed(out, rev, len);
}

// Room for the whole result: every token once, every digit with a possible ",".
static void picture_reserve_text(const PictureLayout &layout, const PictureDigits &digits) {
  size_t need = 2 * static_cast<size_t>(layout.integer_len + layout.fraction_len + layout.exponent_len) +
                2 * static_cast<size_t>(digits.integer_len) + digits.fraction_len + 80;
  picture_reserve(&picture_text, &picture_text_size, 2 * need);
}

// 1 when the integer picture has no digit position although the fraction has: the
// integer digits then stand just before the point instead of being lost.
static int picture_digits_go_right(const PictureLayout &layout) {
  if (layout.fraction_digits == 0)
    return 0;
  for (int i = 0; i < layout.integer_len; i++)
    if (picture_is_digit(layout.integer[i]))
      return 0;
  return 1;
}

// Builds the text in picture_text; returns its length.
static size_t picture_build(const PictureLayout &layout, double value, int minus) {
  int exponent = layout.exponent_letter ? picture_normalise(&value) : 0;
  PictureDigits digits = picture_print(value, layout.fraction_digits, layout.trim_zeros);
  picture_reserve_text(layout, digits);
  char *out = picture_text;
  char *rev = picture_text + picture_text_size / 2;
  if (minus && layout.has_digit_position)
    *out++ = '-';
  int len = picture_lay_digits(layout.integer, layout.integer_len, digits.integer, digits.integer_len,
                               layout.grouping, picture_digits_go_right(layout), rev);
  out = picture_append_reversed(out, rev, len);
  if (layout.has_point)
    out = picture_put_fraction(out, layout, digits);
  if (layout.exponent_letter)
    out = picture_put_exponent(out, layout, exponent, rev);
  *out = '\0';
  return out - picture_text;
}

// Infinities and NaN have no digits to lay out: they show as the C library writes
// them.
static int picture_not_finite(double value, int minus, char *buf, int buflen) {
  const char *text = std::isnan(value) ? (minus ? "-nan" : "nan") : (minus ? "-inf" : "inf");
  if (static_cast<int>(strlen(text)) >= buflen)
    return 0;
  strcpy(buf, text);
  return 1;
}

int format_picture(const char *picture, double value, char *buf, int buflen) {
  if (!picture)
    return 1;
  if (buflen < 1)
    return 0;
  if (value == 0.0)
    value = 0.0;  // a negative zero shows as 0
  PictureLayout layout;
  picture_parse(picture, value < 0, &layout);
  if (layout.negative_section)
    value = -value;
  for (int i = 0; i < layout.percents; i++)
    value *= 100;
  if (value == 0)
    value = 0;  // no "-0" from a negative zero
  int minus = value < 0 || (std::isnan(value) && std::signbit(value));
  if (minus)
    value = -value;
  if (!std::isfinite(value))
    return picture_not_finite(value, minus, buf, buflen);
  size_t len = picture_build(layout, value, minus);
  if (len >= static_cast<size_t>(buflen))
    return 0;
  memcpy(buf, picture_text, len + 1);
  return 1;
}
