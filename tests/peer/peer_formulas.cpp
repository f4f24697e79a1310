// Random formulas for the differential test, each written in the language and in
// Gnumeric's notation, over the data sheet made here. Start at peer_formulas.
//
// Where the language deliberately differs from Gnumeric, the Gnumeric text is
// mapped to the language's rule (and the formula names the mapping in `mapped`):
//   halves-to-even  @rnd and @round send halves to the even neighbour; ROUND
//                   sends them away from zero.
//   left-grouping   2^3^2 is (2^3)^2 in the language, 2^(3^2) in Gnumeric: the
//                   Gnumeric text is fully parenthesised anyway, so this is what
//                   the comparison checks.
//   empty-range     @avg of nothing is 0, @prod 1, @stddev of fewer than two 0;
//                   Gnumeric gives #DIV/0! or 0.
//   zero-power      x^0 is 1 also for 0^0 (the C library's pow); Gnumeric #NUM!.
//   key-below       a lookup key below every key answers 0; Gnumeric #N/A.
//   atan2-origin    @atan2(0,0) is the C library's 0; Gnumeric #DIV/0!.
//   signed-zero     atan2 tells -0 from 0; Gnumeric has no -0 (the language's
//                   arguments get "+0", which makes -0 into 0).
//   mod-floors      % works on the floors of both sides; MOD does not.
//   string-key      a string key matches exactly, case and all; LOOKUP is
//                   approximate and MATCH ignores case.
//   empty-is-0      an empty cell is 0 to @max and @min of a list; MAX and MIN
//                   pass over it (each of their arguments gets "+0").
// Gnumeric computes in long double; the language in double. Two rules keep that
// apart from real faults: magnitudes stay far inside the double range (@exp and
// ^ take small exponents only, the column of 1e8s feeds the range functions
// only), the arguments of @sin, @cos and @tan stay small (their last-bit
// differences grow with the argument), and the arguments of everything that jumps
// (the comparisons, &, |, ~, ?:, @floor, @ceil, @rnd, @round, %, lookup keys) are
// built from exact values with + - * only, so that both sides see the same value.
// Decimal constants such as 0.3 also differ in their last bit (the language's
// scanner builds 0.3 as 3 x 0.1), another reason they stay out of those places.
#include <algorithm>
#include <cstdio>
#include "peer.h"

namespace {

// Binding of the top of a text in the language, loosest first.
enum {
  PREC_COND = 1,
  PREC_OR = 3,
  PREC_AND = 4,
  PREC_CMP = 6,
  PREC_SUM = 8,
  PREC_TERM = 10,
  PREC_POW = 12,
  PREC_UNARY = 14,
  PREC_ATOM = 20,
};

struct Expr {
  std::string p;  // the language
  std::string g;  // Gnumeric, every compound part parenthesised
  int prec;
};

// What a subtree may contain.
enum {
  CTX_EXACT = 1,           // only exact values: feeds something that jumps
  CTX_SMALL = 2,           // no large values: the argument of @sin, @cos, @tan, whose
                           // last-bit differences grow with the argument
};
const int CTX_INHERITED = CTX_EXACT | CTX_SMALL;

struct Gen {
  std::mt19937 *rng;
  const std::vector<PeerDataCell> *data;
  std::set<std::string> mapped;  // of the formula being made
};

int pick(Gen &g, int n) { return static_cast<int>((*g.rng)() % static_cast<unsigned>(n)); }
bool chance(Gen &g, int percent) { return pick(g, 100) < percent; }

std::string paren(const std::string &s) { return "(" + s + ")"; }
std::string wrap(const Expr &e, bool need) { return need ? paren(e.p) : e.p; }

Expr atom(const std::string &p, const std::string &g) { return {p, g, PREC_ATOM}; }
Expr call(const std::string &name, const std::vector<Expr> &args, const std::string &g) {
  std::string p = name + "(";
  for (size_t i = 0; i < args.size(); i++)
    p += (i ? "," : "") + args[i].p;
  return atom(p + ")", g);
}

// A binary operator of the language at its level; all group left, and a
// comparison takes no comparison on either side.
Expr binary(const char *op, int level, const Expr &a, const Expr &b, const std::string &g) {
  bool cmp = level == PREC_CMP;
  std::string p = wrap(a, a.prec < level || (cmp && a.prec <= level)) + op + wrap(b, b.prec <= level);
  return {p, g, level};
}

Expr negate(const Expr &e) { return {"-" + wrap(e, e.prec < PREC_ATOM), paren("-" + paren(e.g)), PREC_UNARY}; }

// --- leaves ---

// The data sheet: keys A0:A9 ascending with answers in B and C (holes in B),
// values with a large offset in D, an error in E0, nothing in column F, labels
// in G0:G5 with numbers in H, a key row A12:F12 with answers in rows 13 and 14.
const int KEY_ROWS = 10;

std::string cell_ref(int row, int col) { return peer_column_name(col) + std::to_string(row); }
std::string g_ref(int row, int col) { return peer_column_name(col) + std::to_string(row + 1); }
std::string g_range(int r1, int c1, int r2, int c2) { return g_ref(r1, c1) + ":" + g_ref(r2, c2); }
std::string p_range(int r1, int c1, int r2, int c2) { return cell_ref(r1, c1) + ":" + cell_ref(r2, c2); }

// Integers and halves, which the language's scanner reads exactly.
Expr exact_constant(Gen &g, int low, int high) {
  int whole = low + pick(g, high - low + 1);
  bool half = chance(g, 30);
  char text[32];
  snprintf(text, sizeof text, half ? "%d.5" : "%d", whole < 0 ? -whole : whole);
  Expr e = atom(text, text);
  return whole < 0 ? negate(e) : e;
}

Expr decimal_constant(Gen &g) {
  static const char *const decimals[] = {"0.3", "2.71", "12.34", "0.05", "1.1", "7.25", "0.001"};
  const char *text = decimals[pick(g, 7)];
  return atom(text, text);
}

// A filled numeric data cell of A to C (holes and the error cell are separate
// leaves). Column D, 1e8 and more, is read by the range functions only: added to
// a decimal constant or a root it would round at 1e-8, and the difference with
// Gnumeric's long double would be that rounding, not the language.
Expr data_ref(Gen &g) {
  for (;;) {
    int row = pick(g, KEY_ROWS), col = pick(g, 3);
    for (const PeerDataCell &c : *g.data)
      if (c.row == row && c.col == col && !c.label)
        return atom(cell_ref(row, col), g_ref(row, col));
  }
}

Expr number_leaf(Gen &g, int ctx) {
  int k = pick(g, 100);
  if (k < 40)
    return exact_constant(g, -12, 12);
  if (k < 50 && !(ctx & CTX_EXACT))
    return decimal_constant(g);
  if (k < 53)
    return atom("E0", "E1");  // in error: 1/0
  if (k < 57)
    return atom("F5", "F6");  // never filled
  return data_ref(g);
}

Expr number(Gen &g, int depth, int ctx);

Expr exact_arg(Gen &g, int depth) { return number(g, depth, CTX_EXACT); }

// --- operators ---

Expr arithmetic(Gen &g, int depth, int ctx) {
  static const char *const ops[] = {"+", "-", "*", "/"};
  int k = pick(g, (ctx & CTX_EXACT) ? 3 : 4);
  Expr a = number(g, depth + 1, ctx & CTX_INHERITED), b = number(g, depth + 1, ctx & CTX_INHERITED);
  int level = k < 2 ? PREC_SUM : PREC_TERM;
  return binary(ops[k], level, a, b, paren(paren(a.g) + ops[k] + paren(b.g)));
}

Expr modulo(Gen &g, int depth) {
  Expr a = exact_arg(g, depth + 1), b = exact_arg(g, depth + 1);
  g.mapped.insert("mod-floors");
  return binary("%", PREC_TERM, a, b, "MOD(INT(" + a.g + "),INT(" + b.g + "))");
}

Expr power(Gen &g, int depth, int ctx) {
  static const char *const exponents[] = {"2", "3", "0.5", "1", "0", "-1", "-2", "1.5"};
  int k = pick(g, 8);
  // Exact or small: a leaf (to the power 0, 2 or 3 when exact, well inside 2^53).
  Expr base = (ctx & CTX_INHERITED) ? number_leaf(g, ctx & CTX_INHERITED) : number(g, depth + 1, 0);
  if (ctx & CTX_EXACT)
    k = pick(g, 3) == 0 ? 4 : (pick(g, 2) ? 0 : 1);
  else if (ctx & CTX_SMALL)  // no negative exponent: 0.001^-2 is large
    k = pick(g, 5) == 4 ? 7 : pick(g, 4);
  Expr exponent = atom(exponents[k], exponents[k]);
  if (k >= 5)
    exponent = negate(atom(exponents[k] + 1, exponents[k] + 1));
  std::string gt = paren(paren(base.g) + "^" + paren(exponent.g));
  if (k == 4) {
    g.mapped.insert("zero-power");
    gt = paren(paren(base.g) + "*0+1");
  }
  g.mapped.insert("left-grouping");
  return binary("^", PREC_POW, base, exponent, gt);
}

Expr comparison(Gen &g, int depth) {
  static const char *const ops[] = {"<", "=", ">", "<=", ">=", "<>"};
  int k = pick(g, 6);
  Expr a = exact_arg(g, depth + 1), b = exact_arg(g, depth + 1);
  return binary(ops[k], PREC_CMP, a, b, "IF(" + paren(a.g) + ops[k] + paren(b.g) + ",1,0)");
}

// &, | and ~ take only what they need: the right side of & when the left is not
// 0, of | when it is.
Expr logical(Gen &g, int depth) {
  int k = pick(g, 3);
  Expr a = exact_arg(g, depth + 1);
  if (k == 2)
    return {"~" + wrap(a, a.prec < PREC_ATOM), "IF(" + paren(a.g) + "=0,1,0)", PREC_UNARY};
  Expr b = exact_arg(g, depth + 1);
  if (k == 0)
    return binary("&", PREC_AND, a, b, "IF(" + paren(a.g) + "<>0,IF(" + paren(b.g) + "<>0,1,0),0)");
  return binary("|", PREC_OR, a, b, "IF(" + paren(a.g) + "<>0,1,IF(" + paren(b.g) + "<>0,1,0))");
}

Expr conditional(Gen &g, int depth, int ctx) {
  Expr c = exact_arg(g, depth + 1);
  Expr a = number(g, depth + 1, ctx & CTX_INHERITED), b = number(g, depth + 1, ctx & CTX_INHERITED);
  std::string p = wrap(c, c.prec < PREC_OR) + "?" + wrap(a, a.prec <= PREC_COND) + ":" + wrap(b, b.prec < PREC_OR);
  return {p, "IF(" + paren(c.g) + "<>0," + a.g + "," + b.g + ")", PREC_COND};
}

// --- functions ---

Expr continuous_function(Gen &g, int depth) {
  static const char *const names[][2] = {
      {"@abs", "ABS"}, {"@sqrt", "SQRT"}, {"@ln", "LN"},     {"@log", "LOG10"}, {"@sin", "SIN"},
      {"@cos", "COS"}, {"@tan", "TAN"},   {"@atan", "ATAN"}, {"@asin", "ASIN"}, {"@acos", "ACOS"},
      {"@dtr", "RADIANS"}, {"@rtd", "DEGREES"}, {"@fabs", "ABS"},
  };
  int k = pick(g, 13);
  Expr a = number(g, depth + 1, k >= 4 && k <= 6 ? CTX_SMALL : 0);
  return call(names[k][0], {a}, std::string(names[k][1]) + "(" + a.g + ")");
}

// @exp only of small values, so that neither side leaves the double range.
Expr exponential(Gen &g) {
  Expr a = pick(g, 2) ? exact_constant(g, -30, 30) : data_ref(g);
  return call("@exp", {a}, "EXP(" + a.g + ")");
}

// @atan2(y, x) is ATAN2(x, y). Each argument gets "+0" in the language too: the
// C library's atan2 tells -0 from 0 (atan2(-0, -1) is -pi), Gnumeric does not.
Expr two_argument_function(Gen &g, int depth) {
  Expr a = number(g, depth + 1, 0), b = number(g, depth + 1, 0);
  if (pick(g, 2)) {
    g.mapped.insert("atan2-origin");
    g.mapped.insert("signed-zero");
    Expr zero = atom("0", "0");
    Expr y = binary("+", PREC_SUM, a, zero, ""), x = binary("+", PREC_SUM, b, zero, "");
    return call("@atan2", {y, x},
                "IF(AND(" + paren(a.g) + "=0," + paren(b.g) + "=0),0,ATAN2(" + b.g + "," + a.g + "))");
  }
  return call("@hypot", {a, b}, "SQRT(SUMSQ(" + a.g + "," + b.g + "))");
}

// A half is sent to the even neighbour: IF(MOD(x,1)=0.5, 2*ROUND(x/2), ROUND(x)).
std::string half_even(const std::string &x) {
  return "IF(MOD(" + x + ",1)=0.5,2*ROUND(" + paren(x) + "/2,0),ROUND(" + x + ",0))";
}

Expr rounding(Gen &g, int depth) {
  Expr x = exact_arg(g, depth + 1);
  switch (pick(g, 4)) {
  case 0: return call("@floor", {x}, "INT(" + x.g + ")");
  case 1: return call("@ceil", {x}, "(-INT(-" + paren(x.g) + "))");
  case 2: g.mapped.insert("halves-to-even"); return call("@rnd", {x}, half_even(x.g));
  default: {
    int places = pick(g, 6) - 2;
    std::string digits = std::to_string(places < 0 ? -places : places);
    Expr n = places < 0 ? negate(atom(digits, digits)) : atom(digits, digits);
    std::string scale = "1" + std::string(places < 0 ? -places : places, '0');
    std::string scaled = paren(paren(x.g) + (places < 0 ? "/" : "*") + scale);
    std::string back = places < 0 ? "*" + scale : "/" + scale;
    g.mapped.insert("halves-to-even");
    return call("@round", {x, n},
                "IF(MOD(" + scaled + ",1)=0.5,2*ROUND(" + scaled + "/2,0)" + back + ",ROUND(" + x.g + "," +
                    std::to_string(places) + "))");
  }
  }
}

// A rectangle of the numeric data (A0:D9), now and then of column D alone (the
// large offset) or of the empty column F.
void range_corners(Gen &g, int *r1, int *c1, int *r2, int *c2) {
  int k = pick(g, 100);
  if (k < 30) {
    *c1 = *c2 = k < 15 ? 5 : 3;
    *r1 = pick(g, 5);
    *r2 = *r1 + pick(g, 5);
    return;
  }
  *r1 = pick(g, KEY_ROWS);
  *r2 = *r1 + pick(g, KEY_ROWS - *r1);
  *c1 = pick(g, 4);
  *c2 = *c1 + pick(g, 4 - *c1);
  if (chance(g, 30))
    std::swap(*r1, *r2);  // corners in any order
}

Expr range_function(Gen &g) {
  static const char *const names[][2] = {
      {"@sum", "SUM"}, {"@count", "COUNT"}, {"@max", "MAX"}, {"@min", "MIN"},
      {"@avg", "AVERAGE"}, {"@prod", "PRODUCT"}, {"@stddev", "STDEV"},
  };
  int k = pick(g, 7), r1, c1, r2, c2;
  range_corners(g, &r1, &c1, &r2, &c2);
  int gr1 = std::min(r1, r2), gr2 = std::max(r1, r2);
  std::string gr = g_range(gr1, c1, gr2, c2), p = std::string(names[k][0]) + "(" + p_range(r1, c1, r2, c2) + ")";
  std::string gt = std::string(names[k][1]) + "(" + gr + ")";
  if (k >= 4) {
    g.mapped.insert("empty-range");
    const char *guard = k == 4 ? "=0,0," : k == 5 ? "=0,1," : "<2,0,";
    gt = "IF(COUNT(" + gr + ")" + guard + gt + ")";
  }
  return atom(p, gt);
}

Expr list_function(Gen &g, int depth) {
  bool max = pick(g, 2);
  int n = 2 + pick(g, 3);  // one alone is no list (a single cell is the range form)
  std::vector<Expr> args;
  std::string gt = max ? "MAX(" : "MIN(";
  // MAX and MIN pass over an empty cell however it reaches them (a branch of IF,
  // INDEX of a hole); the language reads it as 0: "+0" makes it 0 in Gnumeric.
  g.mapped.insert("empty-is-0");
  for (int i = 0; i < n; i++) {
    args.push_back(number(g, depth + 1, 0));
    gt += (i ? "," : "") + paren(args.back().g) + "+0";
  }
  return call(max ? "@max" : "@min", args, gt + ")");
}

// @pv(a, rate, n), @fv, @pmt; Gnumeric's PV(rate, n, a) counts money paid out as
// negative.
Expr financial(Gen &g, int depth) {
  static const char *const names[][2] = {{"@pv", "PV"}, {"@fv", "FV"}, {"@pmt", "PMT"}};
  static const char *const rates[] = {"0", "0.5", "0.25", "1", "2", "0.05"};
  int k = pick(g, 3);
  Expr a = number(g, depth + 1, 0);
  const char *r = rates[pick(g, 6)];
  Expr rate = chance(g, 15) ? negate(atom("0.5", "0.5")) : atom(r, r);
  std::string periods = std::to_string(pick(g, 25));
  Expr n = atom(periods, periods);
  return call(names[k][0], {a, rate, n}, "(-" + std::string(names[k][1]) + "(" + rate.g + "," + n.g + "," + a.g + "))");
}

// --- dates, in UTC ---

std::string g_date(int month, int day, int year) {
  return "((DATE(" + std::to_string(year) + "," + std::to_string(month) + "," + std::to_string(day) +
         ")-DATE(1970,1,1))*86400)";
}

Expr date(Gen &g) {
  int month = 1 + pick(g, 12), day = 1 + pick(g, 28), year = 1970 + pick(g, 130);
  if (chance(g, 30)) {  // a date literal, years 1970-2069 in two digits
    year = 1970 + pick(g, 100);
    char text[32];
    snprintf(text, sizeof text, "%d_%d_%02d", month, day, year % 100);
    return atom(text, g_date(month, day, year));
  }
  Expr m = atom(std::to_string(month), ""), d = atom(std::to_string(day), ""), y = atom(std::to_string(year), "");
  return call("@dts", {m, d, y}, g_date(month, day, year));
}

Expr time_of_day(Gen &g) {
  int h = pick(g, 24), m = pick(g, 60), s = pick(g, 60);
  std::string args = std::to_string(h) + "," + std::to_string(m) + "," + std::to_string(s);
  return atom("@tts(" + args + ")", "(TIME(" + args + ")*86400)");
}

// A time value: a date, a date and a time of day, or seconds up to 2100.
Expr time_value(Gen &g) {
  switch (pick(g, 3)) {
  case 0: return date(g);
  case 1: {
    Expr d = date(g), t = time_of_day(g);
    return binary("+", PREC_SUM, d, t, paren(d.g + "+" + t.g));
  }
  default: {
    std::string s = std::to_string(static_cast<long long>((*g.rng)() % 4102444800u));
    return atom(s, s);
  }
  }
}

Expr date_function(Gen &g) {
  static const char *const names[][2] = {{"@year", "YEAR"}, {"@month", "MONTH"}, {"@day", "DAY"},
                                         {"@hour", "HOUR"}, {"@minute", "MINUTE"}, {"@second", "SECOND"}};
  int k = pick(g, 7);
  if (k == 6)
    return pick(g, 2) ? date(g) : time_of_day(g);
  Expr t = time_value(g);
  return call(names[k][0], {t}, std::string(names[k][1]) + "(25569+" + paren(t.g) + "/86400)");
}

// --- lookups ---

Expr lookup_key(Gen &g) { return pick(g, 3) ? exact_constant(g, -8, 40) : data_ref(g); }

Expr lookup(Gen &g) {
  Expr key = lookup_key(g);
  std::string below = "IF(" + paren(key.g) + "<";
  g.mapped.insert("key-below");
  switch (pick(g, 5)) {
  case 0: {
    int n = 1 + pick(g, 2);
    return call("@vlookup", {key, atom("A0:C9", ""), atom(std::to_string(n), "")},
                below + "A1,0,VLOOKUP(" + key.g + ",A1:C10," + std::to_string(n + 1) + ",TRUE))");
  }
  case 1: {
    int n = 1 + pick(g, 2);
    return call("@hlookup", {key, atom("A12:F14", ""), atom(std::to_string(n), "")},
                below + "A13,0,HLOOKUP(" + key.g + ",A13:F15," + std::to_string(n + 1) + ",TRUE))");
  }
  case 2:
    return atom("@lookup(" + key.p + ", A0:A9)", below + "A1,0,LOOKUP(" + key.g + ",A1:A10,B1:B10))");
  case 3:
    return atom("@lookup(" + key.p + ", A12:F12)", below + "A13,0,LOOKUP(" + key.g + ",A13:F13,A14:F14))");
  default: {
    g.mapped.erase("key-below");
    g.mapped.insert("string-key");
    static const char *const words[] = {"alpha", "Beta", "gamma", "x1", "nothing"};
    int row = pick(g, 6);
    bool word = pick(g, 2);
    std::string k = word ? "\"" + std::string(words[pick(g, 5)]) + "\"" : cell_ref(row, 6);
    std::string gk = word ? k : g_ref(row, 6);
    std::string match = "MATCH(" + gk + ",G1:G6,0)";
    return atom("@lookup(" + k + ", G0:G5)", "IF(ISNA(" + match + "),0,INDEX(H1:H6," + match + "))");
  }
  }
}

// --- the numeric generator ---

Expr number(Gen &g, int depth, int ctx) {
  if (depth >= 3 || chance(g, 15 + depth * 25))
    return number_leaf(g, ctx);
  if (ctx & CTX_INHERITED) {  // nothing that makes large or inexact values
    switch (pick(g, 10)) {
    case 0: case 1: case 2: return arithmetic(g, depth, ctx);
    case 3: return negate(number(g, depth + 1, ctx & CTX_INHERITED));
    case 4: return power(g, depth, ctx);
    case 5: return rounding(g, depth);
    case 6: return comparison(g, depth);
    case 7: return logical(g, depth);
    case 8: return conditional(g, depth, ctx);
    default: return modulo(g, depth);
    }
  }
  switch (pick(g, 20)) {
  case 0: case 1: case 2: return arithmetic(g, depth, ctx);
  case 3: return negate(number(g, depth + 1, ctx & CTX_INHERITED));
  case 4: return power(g, depth, ctx);
  case 5: return comparison(g, depth);
  case 6: return logical(g, depth);
  case 7: return conditional(g, depth, ctx);
  case 8: return modulo(g, depth);
  case 9: case 10: return continuous_function(g, depth);
  case 11: return exponential(g);
  case 12: return two_argument_function(g, depth);
  case 13: return rounding(g, depth);
  case 14: return range_function(g);
  case 15: return list_function(g, depth);
  case 16: return financial(g, depth);
  case 17: return date_function(g);
  default: return lookup(g);
  }
}

// --- strings ---

// A reference to an empty cell is "" as the operand of a string function but 0
// as the whole result (or a branch of it) in Gnumeric: it stays an operand.
Expr text_leaf(Gen &g, bool operand) {
  static const char *const words[] = {"hello", "Plexa", "MiXeD case", "a", "x1 y2", "12", "zz top"};
  int k = pick(g, operand ? 10 : 9);
  if (k < 6) {
    std::string w = "\"" + std::string(words[pick(g, 7)]) + "\"";
    return atom(w, w);
  }
  if (k < 9) {
    int row = pick(g, 6);
    return atom(cell_ref(row, 6), g_ref(row, 6));
  }
  return atom("F5", "F6");
}

Expr text(Gen &g, int depth, bool operand) {
  if (depth >= 3 || chance(g, 20 + depth * 25))
    return text_leaf(g, operand);
  switch (pick(g, 5)) {
  case 0: {
    Expr a = text(g, depth + 1, true), b = text(g, depth + 1, true);
    return binary("#", PREC_SUM, a, b, paren(paren(a.g) + "&" + paren(b.g)));
  }
  case 1: {
    Expr a = text(g, depth + 1, true);
    return call("@upper", {a}, "UPPER(" + a.g + ")");
  }
  case 2: {
    Expr a = text(g, depth + 1, true);
    return call("@lower", {a}, "LOWER(" + a.g + ")");
  }
  case 3: {
    // from position i to j (from 1, both included); MID takes a length
    Expr a = text(g, depth + 1, true);
    int i = 1 + pick(g, 6), j = i - 1 + pick(g, 8);
    Expr ei = atom(std::to_string(i), ""), ej = atom(std::to_string(j), "");
    return call("@substr", {a, ei, ej}, "MID(" + a.g + "," + std::to_string(i) + "," + std::to_string(j - i + 1) + ")");
  }
  default: {
    Expr c = exact_arg(g, depth + 1), a = text(g, depth + 1, operand), b = text(g, depth + 1, operand);
    std::string p = wrap(c, c.prec < PREC_OR) + "?" + wrap(a, a.prec <= PREC_COND) + ":" + wrap(b, b.prec < PREC_OR);
    return {p, "IF(" + paren(c.g) + "<>0," + a.g + "," + b.g + ")", PREC_COND};
  }
  }
}

}  // namespace

std::string peer_column_name(int col) {
  std::string name;
  if (col >= 26)
    name += static_cast<char>('A' + col / 26 - 1);
  return name + static_cast<char>('A' + col % 26);
}

// --- the data sheet ---

static void data_number(std::vector<PeerDataCell> *cells, int row, int col, const std::string &text) {
  cells->push_back({row, col, text, "=" + text, false});
}

// k/8 as a constant formula: exact in both, and not scanned from a decimal.
static std::string eighths(std::mt19937 &rng, int range) {
  int k = static_cast<int>(rng() % (2 * range * 8 + 1)) - range * 8;
  return k % 8 == 0 ? std::to_string(k / 8) : std::to_string(k) + "/8";
}

std::vector<PeerDataCell> peer_data_sheet(std::mt19937 &rng) {
  std::vector<PeerDataCell> cells;
  int key = -static_cast<int>(rng() % 6);
  int hole1 = static_cast<int>(rng() % 10), hole2 = static_cast<int>(rng() % 10);
  // D: one large offset with a small spread, which a one-pass @stddev loses
  long long offset = 100000000LL * (1 + static_cast<long long>(rng() % 9));
  for (int r = 0; r < KEY_ROWS; r++) {
    key += 1 + static_cast<int>(rng() % 4);
    data_number(&cells, r, 0, std::to_string(key));
    if (r != hole1 && r != hole2)
      data_number(&cells, r, 1, eighths(rng, 50));
    if (r != hole2 + 1)
      data_number(&cells, r, 2, eighths(rng, 9));
    data_number(&cells, r, 3, std::to_string(offset + static_cast<long long>(rng() % 10)));
  }
  cells.push_back({0, 4, "1/0", "=1/0", false});
  static const char *const labels[] = {"alpha", "Beta", "gamma", "x1", "MiXeD", "delta"};
  for (int r = 0; r < 6; r++) {
    cells.push_back({r, 6, labels[r], labels[r], true});
    if (r != 2)
      data_number(&cells, r, 7, eighths(rng, 20));
  }
  int row_key = static_cast<int>(rng() % 5);
  for (int c = 0; c < 6; c++) {
    row_key += 1 + static_cast<int>(rng() % 5);
    data_number(&cells, 12, c, std::to_string(row_key));
    if (c != hole1 % 6)
      data_number(&cells, 13, c, eighths(rng, 30));
    data_number(&cells, 14, c, eighths(rng, 30));
  }
  return cells;
}

std::vector<PeerFormula> peer_formulas(std::mt19937 &rng, const std::vector<PeerDataCell> &data, int count) {
  std::vector<PeerFormula> formulas;
  for (int i = 0; i < count; i++) {
    Gen g{&rng, &data, {}};
    bool is_text = rng() % 6 == 0;
    Expr e = is_text ? text(g, 0, false) : number(g, 0, 0);
    formulas.push_back({e.p, "=" + e.g, is_text, g.mapped});
  }
  return formulas;
}
