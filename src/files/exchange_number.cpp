// Correctly rounded number texts for other programs' formats: the writer picks the
// form (plain digits or an exponent) and std::to_chars the digits; the reader
// checks the shape itself (std::from_chars also takes "inf", "nan" and a partial
// text) and leaves the rounding to std::from_chars.
#include "files/exchange_number.h"
#include <charconv>
#include <cmath>

// --- writing ---

int exchange_number_text(double value, char *buf) {
  char *end = buf + EXCHANGE_NUMBER_SIZE - 1;
  std::to_chars_result r;
  if (!std::isfinite(value)) {
    buf[0] = '\0';
    return 0;
  }
  if (value == 0)
    value = 0;  // no "-0"
  double magnitude = std::fabs(value);
  if (magnitude >= EXCHANGE_PLAIN_LIMIT)
    r = std::to_chars(buf, end, value, std::chars_format::scientific);
  else if (value == std::floor(value))  // the same digits as the fixed form, faster
    r = std::to_chars(buf, end, static_cast<long long>(value));
  else
    r = std::to_chars(buf, end, value);
  *r.ptr = '\0';
  return int(r.ptr - buf);
}

// --- reading ---

static bool exchange_is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether text[i..length) is the shape of a number without its sign, to the end;
// *scale gets the power of ten of its first significant digit, roughly (enough
// to tell an out-of-range value that is too big from one that is too small).
static bool exchange_number_shape(const char *text, size_t length, size_t i, long *scale) {
  long before = 0, leading = 0, exponent = 0;
  bool seen_significant = false, point = false;
  int digits = 0;
  for (; i < length; i++) {
    char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!exchange_is_digit(c))
      break;
    digits++;
    if (c != '0')
      seen_significant = true;
    if (!point && seen_significant)
      before++;
    if (point && !seen_significant)
      leading++;
  }
  if (digits == 0)
    return false;
  if (i < length && (text[i] == 'e' || text[i] == 'E')) {
    i++;
    bool negative = i < length && text[i] == '-';
    if (i < length && (text[i] == '-' || text[i] == '+'))
      i++;
    if (i >= length || !exchange_is_digit(text[i]))
      return false;
    for (; i < length && exchange_is_digit(text[i]); i++)
      if (exponent < 100000)
        exponent = exponent * 10 + (text[i] - '0');
    if (negative)
      exponent = -exponent;
  }
  *scale = exponent + (before > 0 ? before - 1 : -leading - 1);
  return i == length;
}

bool exchange_number_read(const char *text, size_t length, double *value) {
  size_t i = 0;
  bool negative = false;
  if (length > 0 && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  long scale = 0;
  if (!exchange_number_shape(text, length, i, &scale))
    return false;
  double v = 0;
  std::from_chars_result r = std::from_chars(text + i, text + length, v);
  if (r.ec == std::errc::result_out_of_range) {
    if (scale > 0)
      return false;
    v = 0;
  } else if (r.ec != std::errc() || r.ptr != text + length) {
    return false;
  }
  *value = negative ? -v : v;
  return true;
}
