// The number scanner of the language (also used by @ston). Values are built by
// repeated multiplication, digit by digit, not by the C library's correctly rounded
// conversion: "0.3" is 3 x 0.1. A floating-point trap while scanning is caught.
#include <cfenv>
#include <cstdint>
#include "formula/fpe_recovery.h"
#include "formula/lexer.h"
#include "frontend.h"

// Exponents are accumulated up to this bound: by then every finite non-zero value
// has reached infinity or zero, so larger ones give the same result and cannot
// overflow the int or spin for minutes.
enum { SCAN_EXPONENT_CAP = 1000 };

static bool scan_is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads an optional sign and digits after an 'e'; returns the position after them.
static const char *scan_exponent(const char *p, int *exponent) {
  int sign = 1, n = 0;
  if (*p == '+' || *p == '-')
    sign = *p++ == '-' ? -1 : 1;
  for (; scan_is_digit(*p); p++)
    if (n < SCAN_EXPONENT_CAP)
      n = n * 10 + (*p - '0');
  *exponent = sign * n;
  return p;
}

// While the digits summed so far stay below this bound, v * 10 + digit is exact in
// a double, so summing them as integers gives the very value of the doubles' sum,
// without waiting on a multiplication and an addition per digit.
static const uint64_t SCAN_EXACT_LIMIT = ((uint64_t(1) << 53) - 9) / 10;

// The scan proper: sign, integer digits, exponent, fraction, exponent again.
static const char *scan_value(const char *p, double *out) {
  int sign = 1, exponent = 0;
  if (*p == '+' || *p == '-')
    sign = *p++ == '-' ? -1 : 1;
  uint64_t whole = 0;
  for (; scan_is_digit(*p) && whole < SCAN_EXACT_LIMIT; p++)
    whole = whole * 10 + uint64_t(*p - '0');
  double v = double(whole);
  for (; scan_is_digit(*p); p++)
    v = v * 10.0 + (*p - '0');
  if (*p == 'e' || *p == 'E')
    p = scan_exponent(p + 1, &exponent);
  if (*p == '.') {
    double f = 0.1;
    for (p++; scan_is_digit(*p); p++) {
      v = v + (*p - '0') * f;
      f = f * 0.1;
    }
  }
  if (*p == 'e' || *p == 'E')
    p = scan_exponent(p + 1, &exponent);
  for (; exponent > 0; exponent--)
    v *= 10.0;
  for (; exponent < 0; exponent++)
    v *= 0.1;
  *out = sign * v;
  return p;
}

// --- floating-point trap ---

// The same walk as scan_value without arithmetic: the position past the number.
static const char *scan_skip(const char *p) {
  int exponent;
  if (*p == '+' || *p == '-')
    p++;
  while (scan_is_digit(*p))
    p++;
  if (*p == 'e' || *p == 'E')
    p = scan_exponent(p + 1, &exponent);
  if (*p == '.')
    for (p++; scan_is_digit(*p);)
      p++;
  if (*p == 'e' || *p == 'E')
    p = scan_exponent(p + 1, &exponent);
  return p;
}

// scan_value under a recovery point. The text and the result slot are read again
// after a trap, which comes from inside the arithmetic, not from a call: they are
// kept in volatile locals so that the way back finds them as they were.
static const char *scan_guarded(const char *text, double *out) {
  const char *volatile start = text;
  double *volatile result = out;
  FpeRecovery point;
  fpe_push(&point);
  if (sigsetjmp(point.jump, 1)) {
    fpe_recovered(&point);
    fpe_pop(&point);
    show_error("Floating point exception\n");
    *result = 0.0;
    return scan_skip(start);
  }
  const char *end = scan_value(start, result);
  fpe_pop(&point);
  return end;
}

// Arithmetic can raise SIGFPE only while floating-point traps are enabled, so the
// recovery point (system calls for the handler and the signal mask) is set only then.
const char *scan_number_untrapped(const char *text, double *out) { return scan_value(text, out); }

const char *scan_number(const char *text, double *out) {
  if (fegetexcept() == 0)
    return scan_value(text, out);
  return scan_guarded(text, out);
}
