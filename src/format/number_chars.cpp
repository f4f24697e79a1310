// Numbers as printf writes them, through std::to_chars (number_chars.h): the digits
// of to_chars with a precision are the exactly rounded ones printf gives, so only
// the padding and the case of the exponent letter are ours to add.
#include "format/number_chars.h"
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

int number_chars_slow(char *buf, size_t size, int width, int precision, char conv, double value) {
  switch (conv) {
  case 'f':
    return snprintf(buf, size, "%*.*f", width, precision, value);
  case 'e':
    return snprintf(buf, size, "%*.*e", width, precision, value);
  case 'E':
    return snprintf(buf, size, "%*.*E", width, precision, value);
  default:
    return snprintf(buf, size, "%*.*g", width, precision, value);
  }
}

static std::chars_format number_chars_kind(char conv) {
  switch (conv) {
  case 'f':
    return std::chars_format::fixed;
  case 'e':
  case 'E':
    return std::chars_format::scientific;
  default:
    return std::chars_format::general;
  }
}

// A text that fits this is made on the fast path (the longest "%f" of a double
// has 309 integer digits).
enum { NUMBER_CHARS_ROOM = 512 };

// "00" to "99", for writing a number two digits at a time.
static constexpr struct NumberPairs {
  char text[200];
  constexpr NumberPairs() : text() {
    for (int i = 0; i < 100; i++) {
      text[2 * i] = char('0' + i / 10);
      text[2 * i + 1] = char('0' + i % 10);
    }
  }
} number_pairs;

// The decimal digits of u written backwards from end; returns where they begin.
static char *number_digits_before(char *end, unsigned long long u) {
  char *p = end;
  while (u >= 100) {
    unsigned pair = unsigned(u % 100);
    u /= 100;
    p -= 2;
    memcpy(p, number_pairs.text + 2 * pair, 2);
  }
  if (u >= 10) {
    p -= 2;
    memcpy(p, number_pairs.text + 2 * u, 2);
  } else {
    *--p = char('0' + u);
  }
  return p;
}

// "%*.*f" of a whole number below 10^15 in magnitude, the commonest value of a
// sheet, written straight into buf: blanks, its digits, the point and precision
// zeros. -1 when it does not fit (then snprintf cuts it).
static int number_chars_whole(char *buf, size_t size, int width, int precision, double value) {
  char digits[24];
  char *end = digits + sizeof digits;
  char *p = number_digits_before(end, static_cast<unsigned long long>(std::fabs(value)));
  if (std::signbit(value))
    *--p = '-';
  size_t ndigits = size_t(end - p);
  size_t n = ndigits + (precision > 0 ? size_t(precision) + 1 : 0);
  size_t pad = size_t(width) > n ? size_t(width) - n : 0;
  if (pad + n >= size)
    return -1;
  char *out = buf;
  memset(out, ' ', pad);
  out += pad;
  memcpy(out, p, ndigits);
  out += ndigits;
  if (precision > 0) {
    *out++ = '.';
    memset(out, '0', size_t(precision));
    out += precision;
  }
  *out = '\0';
  return int(pad + n);
}

static bool number_is_small_whole(double value) {
  return value > -1e15 && value < 1e15 && value == static_cast<double>(static_cast<long long>(value));
}

int number_chars(char *buf, size_t size, int width, int precision, char conv, double value) {
  if (!std::isfinite(value) || precision < 0 || width < 0 || precision > NUMBER_CHARS_ROOM)
    return number_chars_slow(buf, size, width, precision, conv, value);
  if (conv == 'f' && number_is_small_whole(value)) {
    int n = number_chars_whole(buf, size, width, precision, value);
    return n >= 0 ? n : number_chars_slow(buf, size, width, precision, conv, value);
  }
  char text[NUMBER_CHARS_ROOM + 320];
  std::to_chars_result made =
      std::to_chars(text, text + sizeof text, value, number_chars_kind(conv), precision);
  if (made.ec != std::errc())
    return number_chars_slow(buf, size, width, precision, conv, value);
  size_t n = size_t(made.ptr - text);
  size_t pad = size_t(width) > n ? size_t(width) - n : 0;
  if (pad + n >= size)  // snprintf would cut it: let it
    return number_chars_slow(buf, size, width, precision, conv, value);
  if (conv == 'E')
    if (char *e = static_cast<char *>(memchr(text, 'e', n)))
      *e = 'E';
  memset(buf, ' ', pad);
  memcpy(buf + pad, text, n);
  buf[pad + n] = '\0';
  return int(pad + n);
}
