// The financial functions @pv, @fv and @pmt.
#include <cmath>
#include "formula/eval_functions.h"
#include "frontend.h"

static double financial_error() {
  eval_error = EVAL_ERROR;
  return 0.0;
}

// At a rate of 0 the formulas divide 0 by 0; their limits are what the payments
// come to without interest: n payments of a (@pv, @fv), a spread over n (@pmt).
static double financial_no_interest(int kind, double a, double n) {
  if (kind != OP_PMT)
    return a * n;
  if (n == 0.0)
    return financial_error();
  return a / n;
}

// For a rate above -1, h = (1 + b)^c is exp(g) with g = c log1p(b): h - 1 and
// 1 - 1/h come from expm1 with every digit, however small the rate (a rate of
// 1e-9, or one that is 0 but for rounding, 1.1-1-0.1), where 1 + b and the
// subtraction from 1 would lose them.
static double financial_by_logs(int kind, double a, double b, double c) {
  double g = c * log1p(b);
  switch (kind) {
  case OP_PV: return a * -math_call1(expm1, -g) / b;
  case OP_FV: return a * math_call1(expm1, g) / b;
  default: {
    double d = -expm1(-g);  // 1 - 1/h
    if (d == 0.0) return financial_no_interest(kind, a, c);
    if (exp(g) == 0.0) return financial_error();  // h is 0
    return a * b / d;
  }
  }
}

// a = payment or principal, b = rate per period, c = number of periods.
double finfunc(int kind, double a, double b, double c) {
  if (kind != OP_PV && kind != OP_FV && kind != OP_PMT) {
    show_error("Unknown function in finfunc");
    return financial_error();
  }
  if (b > -1.0 && std::isfinite(c)) {
    if (b == 0.0)
      return financial_no_interest(kind, a, c);
    return financial_by_logs(kind, a, b, c);
  }
  double h = math_call2(pow, 1.0 + b, c);
  if (b == 0.0)
    return financial_no_interest(kind, a, c);
  switch (kind) {
  case OP_PV: return a * (1.0 - 1.0 / h) / b;
  case OP_FV: return a * (h - 1.0) / b;
  default:
    // A rate so small that (1 + b)^c rounds to 1 has the same limit as 0.
    if (h == 1.0) return financial_no_interest(kind, a, c);
    if (h == 0.0) return financial_error();
    return a * b / (1.0 - 1.0 / h);
  }
}
