// The financial functions @pv, @fv and @pmt.
#include <cmath>
#include "formula/eval_functions.h"
#include "frontend.h"

static double financial_error() {
  eval_error = EVAL_ERROR;
  return 0.0;
}

// a = payment or principal, b = rate per period, c = number of periods.
double finfunc(int kind, double a, double b, double c) {
  double h = math_call2(pow, 1.0 + b, c);
  switch (kind) {
  case OP_PV:
    if (b == 0.0) return financial_error();
    return a * (1.0 - 1.0 / h) / b;
  case OP_FV:
    if (b == 0.0) return financial_error();
    return a * (h - 1.0) / b;
  case OP_PMT:
    if (h == 0.0 || h == 1.0) return financial_error();
    return a * b / (1.0 - 1.0 / h);
  default:
    show_error("Unknown function in finfunc");
    return financial_error();
  }
}
