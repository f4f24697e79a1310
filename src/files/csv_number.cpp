// Number texts for comma- and tab-separated output that the language's number
// scanner reads back to the same double. That scanner builds a value digit by
// digit ("0.3" is 3 x 0.1), so the shortest text the C library would read back
// exactly is often read as a neighbour; every text here is checked against the
// scanner itself. The fast searches here serve typed numbers, numbers read from
// files and most computed ones; the language's own search (number_text.h) the
// rest. Start at csv_number_text.
#include <cmath>
#include <cstring>
#include "files/csv.h"
#include "formula/lexer.h"
#include "formula/number_text.h"

// Significant fraction digits tried after the point: past 25 a digit adds less
// than a unit in the last place of the sum. Plain digits serve values from
// 10^-NUMBER_MAX_ZEROS up; below, the text takes an exponent.
enum { NUMBER_MAX_FRACTION = 25, NUMBER_MAX_ZEROS = 60 };
// With fewer digits a unit in the last one is far more than the scanner's error,
// so only the nearest text of that many digits can read back.
enum { NUMBER_NUDGED_DIGITS = 15 };
// Branches the search for fraction digits may try for one value.
enum { NUMBER_SEARCH_BUDGET = 4096 };
// Room for the digits of number_digits_for, with room to spare in a whole text
// for a sign and an exponent.
enum { NUMBER_DIGITS_SIZE = CSV_NUMBER_TEXT_SIZE - 8 };
static_assert(NUMBER_DIGITS_SIZE > 16 + 2 + NUMBER_MAX_ZEROS + NUMBER_MAX_FRACTION);
static_assert(int(CSV_NUMBER_TEXT_SIZE) >= int(NUMBER_TEXT_SIZE));

static bool number_reads_back(const char *text, double value) {
  double back;
  scan_number(text, &back);
  return back == value && std::signbit(back) == std::signbit(value);
}

// The search for fraction digits: the target, the branches left, and the digits
// of the nearest sum below the target met so far.
struct NumberSearch {
  double w;
  int budget;
  double nearest;
  char nearest_digits[NUMBER_DIGITS_SIZE];
};

// The fraction digits from buf[n] on with which the scanner's sum v (the next
// digit weighing f) becomes s->w. Each digit is one of the two largest that keep
// the sum at most w; a branch whose later digits could not add what is missing
// (at most about f) is not followed, so only the last few digits, where rounding
// decides, branch at all.
static bool number_fraction_search(NumberSearch *s, double v, double f, char *buf, int n, int left) {
  if (left == 0 || --s->budget < 0)
    return false;
  double w = s->w, slack = 2 * (nextafter(w, INFINITY) - w);
  int tried = 0;
  for (int d = 9; d >= 0 && tried < 2; d--) {
    double t = v + d * f;  // as the scanner adds a digit
    if (t > w)
      continue;
    tried++;
    buf[n] = char('0' + d);
    buf[n + 1] = '\0';
    if (t == w)
      return true;
    if (t > s->nearest) {
      s->nearest = t;
      memcpy(s->nearest_digits, buf, size_t(n + 2));
    }
    if (w - t <= 1.01 * f + slack && number_fraction_search(s, t, f * 0.1, buf, n + 1, left - 1))
      return true;
  }
  return false;
}

// Digits for 0 <= w < 2^53 that the scanner reads as w: the whole part, then the
// fraction digits of number_fraction_search. When none read as w, buf gets the
// digits of the nearest sum below it and the result is false.
static bool number_digits_for(double w, char (&buf)[NUMBER_DIGITS_SIZE]) {
  double whole = floor(w);
  int n = snprintf(buf, sizeof buf, "%.0f", whole);
  if (whole == w)
    return true;
  buf[n++] = '.';
  buf[n] = '\0';
  int zeros = w < 1 ? int(-floor(log10(w))) : 0;  // before the first significant digit
  int left = zeros + NUMBER_MAX_FRACTION;
  if (left > NUMBER_DIGITS_SIZE - 2 - n)
    left = NUMBER_DIGITS_SIZE - 2 - n;
  NumberSearch s = {w, NUMBER_SEARCH_BUDGET, whole, {}};
  memcpy(s.nearest_digits, buf, size_t(n + 1));
  if (number_fraction_search(&s, whole, 0.1, buf, n, left))
    return true;
  memcpy(buf, s.nearest_digits, sizeof buf);
  return false;
}

// How far the scanner's reading of text lies from value.
static double number_distance(const char *text, double value) {
  double back;
  scan_number(text, &back);
  return fabs(back - value);
}

// Plain digits (no exponent) that the scanner reads as value, for 10^-60 <=
// |value| < 2^53. False otherwise; buf then holds the digits found when they
// read nearer than what it held.
static bool number_plain_text(double value, char *buf) {
  double a = fabs(value);
  if (!(a >= 1e-60 && a < 9007199254740992.0))
    return false;
  char digits[NUMBER_DIGITS_SIZE];
  bool exact = number_digits_for(a, digits);
  char plain[CSV_NUMBER_TEXT_SIZE];
  snprintf(plain, sizeof plain, "%s%s", std::signbit(value) ? "-" : "", digits);
  if (exact && number_reads_back(plain, value)) {
    memcpy(buf, plain, sizeof plain);
    return true;
  }
  if (number_distance(plain, value) < number_distance(buf, value))
    memcpy(buf, plain, sizeof plain);
  return false;
}

// text with its last mantissa digit moved by step (+1 or -1, with the carry) into
// out; false when the carry would run past the first digit.
static bool number_nudged(const char *text, int step, char *out) {
  size_t n = strlen(text);
  memcpy(out, text, n + 1);
  const char *e = strpbrk(out, "eE");
  size_t i = e ? size_t(e - out) : n;
  while (i-- > 0) {
    if (out[i] == '.')
      continue;
    if (out[i] < '0' || out[i] > '9')
      return false;
    int d = out[i] - '0' + step;
    if (d >= 0 && d <= 9) {
      out[i] = char('0' + d);
      return true;
    }
    out[i] = step > 0 ? '0' : '9';
  }
  return false;
}

// The "%.Ng" text of value, or one of its neighbours in the last digit: a text
// the scanner reads as value is often not the nearest decimal of it (a number
// read from "0.8474337369372327" prints as ...326 with 16 digits).
static bool number_text_of_digits(double value, int digits, char *buf) {
  char nearest[CSV_NUMBER_TEXT_SIZE];
  snprintf(nearest, sizeof nearest, "%.*g", digits, value);
  memcpy(buf, nearest, sizeof nearest);
  if (number_reads_back(buf, value))
    return true;
  if (digits < NUMBER_NUDGED_DIGITS)
    return false;
  char moved[CSV_NUMBER_TEXT_SIZE];
  for (int step = -1; step <= 1; step += 2) {
    memcpy(moved, nearest, sizeof nearest);
    for (int k = 1; k <= 2; k++) {
      if (!number_nudged(moved, step, buf))
        break;
      if (number_reads_back(buf, value))
        return true;
      memcpy(moved, buf, sizeof moved);
    }
  }
  memcpy(buf, nearest, sizeof nearest);
  return false;
}

void csv_number_text(double value, char *buf) {
  for (int digits = 1; digits <= 17; digits++)
    if (number_text_of_digits(value, digits, buf))
      return;
  if (number_plain_text(value, buf))
    return;
  // The language's own search reaches more doubles (with an exponent, or with
  // some 300 zeros) at several times the cost: it serves the rest.
  char searched[NUMBER_TEXT_SIZE];
  number_text_searched(value, searched);
  if (number_distance(searched, value) < number_distance(buf, value))
    memcpy(buf, searched, sizeof searched);
}
