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

// a = payment or principal, b = rate per period, c = number of periods.
double finfunc(int kind, double a, double b, double c) {
  if (kind != OP_PV && kind != OP_FV && kind != OP_PMT) {
    show_error("Unknown function in finfunc");
    return financial_error();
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
