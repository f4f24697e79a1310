// What the evaluator files share among themselves: safe number conversions and
// the helpers each function family exports to the two dispatchers.
#pragma once
#include <cmath>
#include <cstdint>
#include "formula/formula.h"

// --- conversions that never overflow (NaN gives 0, out of range is clamped) ---
inline int eval_trunc_int(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(x);
}
inline int64_t eval_trunc_int64(double x) {
  constexpr double limit = 9007199254740992.0;  // 2^53: every integer below is exact
  if (!(x == x)) return 0;
  if (x >= limit) return static_cast<int64_t>(limit);
  if (x <= -limit) return -static_cast<int64_t>(limit);
  return static_cast<int64_t>(x);
}

// A range's corners in order: rows r1..r2, columns c1..c2.
CellRect range_bounds(const ExprCorners *range);

// --- mathematics and rounding (functions_math.cpp) ---
double math_function(int op, double x);              // the one-argument functions
double math_function2(int op, double x, double y);   // @hypot, @atan2, @pow
double eval_mod(double left, double right);
double eval_rnd(double x);
double eval_round(double x, int places);
// A formula's value as its cell keeps it: an error when not finite, 0 for -0.
double eval_cell_value(double x);

// --- range and list functions (functions_range.cpp) ---
double range_function(int op, const ExprCorners *range);
double list_extreme(int op, ExprNode *node);  // @max/@min over a list

// --- lookups (lookup.cpp) ---
double index_value(ExprNode *index, const ExprCorners *range);
char *stindex_text(ExprNode *index, const ExprCorners *range);
double lookup_value(int op, ExprNode *key, int offset, const ExprCorners *range);
double nval_value(ExprNode *col, ExprNode *row);
char *sval_text(ExprNode *col, ExprNode *row);

// --- dates and times (date_time.cpp) ---
double now_value();
// The arguments are numbers as evaluated: truncated to ints here, and an error
// when they are no time or no int (NaN, beyond the range).
double time_field(int op, double t);   // @hour .. @year
double dts_value(double month, double day, double year);
double tts_value(double hour, double minute, double second);
char *date_text(double t);
void clear_time_cache();  // forget the last converted time (after TZ changes)

// --- external functions (ext.cpp) ---
char *ext_text(ExprNode *command, ExprNode *arg);
