// The number scanner of the language (also used by @ston). Values are built by
// repeated multiplication, digit by digit, not by the C library's correctly rounded
// conversion: "0.3" is 3 x 0.1. A floating-point trap while scanning is caught.
#include <cfenv>
#include <csetjmp>
#include <csignal>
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

// The scan proper: sign, integer digits, exponent, fraction, exponent again.
static const char *scan_value(const char *p, double *out) {
  double v = 0.0;
  int sign = 1, exponent = 0;
  if (*p == '+' || *p == '-')
    sign = *p++ == '-' ? -1 : 1;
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

static sigjmp_buf scan_recovery;

static void scan_on_fpe(int) { siglongjmp(scan_recovery, 1); }

static void scan_redirect_fpe(struct sigaction *old) {
  struct sigaction sa = {};
  sa.sa_handler = scan_on_fpe;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGFPE, &sa, old);
}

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

// Arithmetic can raise SIGFPE only while floating-point traps are enabled, so the
// redirection (three system calls) is made only then.
const char *scan_number(const char *text, double *out) {
  if (fegetexcept() == 0)
    return scan_value(text, out);
  struct sigaction old;
  fenv_t env;  // the handler runs with traps masked: they are put back after a jump
  fegetenv(&env);
  scan_redirect_fpe(&old);
  if (sigsetjmp(scan_recovery, 1)) {
    sigaction(SIGFPE, &old, nullptr);
    fesetenv(&env);
    feclearexcept(FE_ALL_EXCEPT);
    show_error("Floating point exception\n");
    *out = 0.0;
    return scan_skip(text);
  }
  const char *end = scan_value(text, out);
  sigaction(SIGFPE, &old, nullptr);
  return end;
}
