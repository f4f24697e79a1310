// The text of a number as the command language writes it: "%.15g" when the number
// scanner reads that back exactly, otherwise a text found by searching the
// scanner's own arithmetic. Start at number_text.
//
// The scanner (number_scan.cpp) reads a mantissa digit by digit and then multiplies
// it by 10.0 (or by 0.1) once per unit of the exponent, rounding every time. A
// rounded multiplication never reverses the order of two values, so for one
// exponent n the value read back never falls as the mantissa grows: a binary
// search over the doubles finds the mantissas that come back as the value, and a
// short decimal text is then sought that the scanner reads as one of them. The
// exponents tried run from one above the value's decimal exponent to 17 below it,
// with the plain text without exponent; the shortest text wins. A text is a
// mantissa in fixed notation (a fraction below 1 begins "0.", as "%.15g" writes
// it) and an exponent written as the scanner needs it ("e308", "e-5"). Some large
// doubles come back from no text at all (each multiplication by 10 skips some
// doubles): they get the text found that comes back nearest.
#include "formula/number_text.h"
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include "format/number_chars.h"
#include "formula/lexer.h"

// --- the scanner's arithmetic ---

// What the scanner makes of a mantissa read as v followed by the exponent n: the
// same multiplications in the same order (number_scan.cpp).
static double number_scale(double v, int n) {
  for (; n > 0; n--)
    v *= 10.0;
  for (; n < 0; n++)
    v *= 0.1;
  return v;
}

static uint64_t number_bits(double v) {
  uint64_t bits;
  memcpy(&bits, &v, sizeof bits);
  return bits;
}

static double number_from_bits(uint64_t bits) {
  double v;
  memcpy(&v, &bits, sizeof v);
  return v;
}

static bool number_reads_back(const char *text, double value) {
  double back;
  scan_number(text, &back);
  return number_bits(back) == number_bits(value);
}

static double number_next_up(double x) { return number_from_bits(number_bits(x) + 1); }
static double number_next_down(double x) { return number_from_bits(number_bits(x) - 1); }

// One step of the scanner's arithmetic undone: the least x >= 0 that x * c takes
// to t or beyond (+inf when no finite x does), and the greatest finite x >= 0 that
// it takes to t or below (t >= 0 finite), for c = 10.0 or 0.1 (inverse: 0.1 or
// 10.0). t * inverse, nearly the quotient, lies within a step or two of each.
static double number_least_reaching(double t, double c, double inverse) {
  if (!(t <= DBL_MAX * c))
    return INFINITY;  // (for c = 10.0 an infinite product reaches any t)
  double x = std::fmin(t * inverse, DBL_MAX);
  while (x > 0 && number_next_down(x) * c >= t)
    x = number_next_down(x);
  while (x * c < t)
    x = number_next_up(x);
  return x;
}

static double number_most_reaching(double t, double c, double inverse) {
  double x = std::fmin(t * inverse, DBL_MAX);
  while (x < DBL_MAX && number_next_up(x) * c <= t)
    x = number_next_up(x);
  while (x > 0 && x * c > t)
    x = number_next_down(x);
  return x;
}

// The mantissas that each exponent n takes to the value a being written: the
// least that reaches a or beyond, the greatest that stays at a or below (those
// between reach a exactly). The scanner's steps for n + 1 are those for n after
// one more multiplication by 10 of the mantissa, and for n - 1 after one by 0.1,
// so each pair is one step back from the one before, from n = 0 (a itself) out:
// a few hundred quotients instead of a binary search through n multiplications
// for every exponent.
enum { NUMBER_CHAIN_SIZE = 700 };
static struct {
  int n_low, n_high;                 // the exponents worked out
  double least[NUMBER_CHAIN_SIZE];   // [n - n_low]
  double most[NUMBER_CHAIN_SIZE];
} number_chain;

static void number_chain_make(double a, int n_low, int n_high) {
  number_chain.n_low = n_low;
  number_chain.n_high = n_high;
  double *least = number_chain.least - n_low, *most = number_chain.most - n_low;
  least[0] = most[0] = a;
  for (int n = 1; n <= n_high; n++) {
    least[n] = number_least_reaching(least[n - 1], 10.0, 0.1);
    most[n] = number_most_reaching(most[n - 1], 10.0, 0.1);
  }
  for (int n = -1; n >= n_low; n--) {
    least[n] = number_least_reaching(least[n + 1], 0.1, 10.0);
    most[n] = number_most_reaching(most[n + 1], 0.1, 10.0);
  }
}

// Whether the search takes its way through the scanner's own steps: binary
// searches over the mantissas through n multiplications, and the scanner reading
// every candidate text (the reference the tests compare the shortcuts with).
int number_text_reference = 0;

// Positive doubles are ordered as their bit patterns. The first mantissa, as bits,
// that the exponent n takes to a or beyond (a > 0); one past the largest finite
// double when none does. The search starts from a narrow bracket around
// a / 10^n, which the scanner misses by far less than a part in 10^12, and widens
// it when it does not hold.
static uint64_t number_first_reaching(double a, int n) {
  uint64_t lo = 1, hi = number_bits(DBL_MAX) + 1;
  long double guess = (long double)a / powl(10.0L, (long double)n);
  for (long double spread : {1e-12L, 16.0L}) {
    long double below = spread < 1 ? guess * (1 - spread) : guess / spread;
    long double above = spread < 1 ? guess * (1 + spread) : guess * spread;
    if (!(below > (long double)DBL_MIN && above < (long double)DBL_MAX))
      break;
    uint64_t b = number_bits(double(below)), t = number_bits(double(above));
    if (number_scale(number_from_bits(b), n) < a && number_scale(number_from_bits(t), n) >= a) {
      lo = b + 1;
      hi = t;
      break;
    }
  }
  while (lo < hi) {  // the answer lies in [lo, hi]
    uint64_t mid = lo + (hi - lo) / 2;
    if (number_scale(number_from_bits(mid), n) >= a)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// The last mantissa, as bits, that the exponent n takes to a, given the first
// (first): the run is short, so it is found by doubling steps from first.
static uint64_t number_last_reaching(double a, int n, uint64_t first) {
  uint64_t max = number_bits(DBL_MAX), step = 1, lo = first;  // lo reaches a
  while (lo + step <= max && number_scale(number_from_bits(lo + step), n) == a) {
    lo += step;
    step *= 2;
  }
  uint64_t hi = lo + step <= max ? lo + step : max + 1;  // hi is past the run
  while (hi - lo > 1) {
    uint64_t mid = lo + (hi - lo) / 2;
    if (number_scale(number_from_bits(mid), n) == a)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

// --- decimal texts ---

// The decimal digits of n, most significant first; returns their count.
static int number_decimal(uint64_t n, char *out) {
  char rev[24];
  int k = 0;
  do {
    rev[k++] = char('0' + n % 10);
    n /= 10;
  } while (n);
  for (int i = 0; i < k; i++)
    out[i] = rev[k - 1 - i];
  return k;
}

// digits x 10^exp10 in fixed notation: no exponent, no zeros after the last
// significant digit of a fraction, and a fraction below 1 begins "0." as "%.15g"
// writes it. 0 when it would need room characters or more.
static int number_fixed(uint64_t digits, int exp10, char *out, int room) {
  char d[24];
  int nd = number_decimal(digits, d);
  while (nd > 1 && d[nd - 1] == '0') {
    nd--;
    exp10++;
  }
  int length = exp10 >= 0 ? nd + exp10 : (nd > -exp10 ? nd + 1 : 2 - exp10);
  if (length >= room)
    return 0;
  char *p = out;
  if (exp10 >= 0) {
    memcpy(p, d, size_t(nd));
    memset(p + nd, '0', size_t(exp10));
    p += nd + exp10;
  } else if (nd > -exp10) {
    int whole = nd + exp10;
    memcpy(p, d, size_t(whole));
    p[whole] = '.';
    memcpy(p + whole + 1, d + whole, size_t(-exp10));
    p += nd + 1;
  } else {
    *p++ = '0';
    *p++ = '.';
    memset(p, '0', size_t(-exp10 - nd));
    p += -exp10 - nd;
    memcpy(p, d, size_t(nd));
    p += nd;
  }
  *p = '\0';
  return int(p - out);
}

// The first 18 significant digits of a positive double and the power of ten of
// the first, from which the decimals of fewer digits are rounded.
struct NumberDigits {
  char digits[18];
  int exp10;
};

static NumberDigits number_digits_of(double t) {
  char e[40];
  snprintf(e, sizeof e, "%.17e", t);
  NumberDigits d = {{0}, 0};
  int k = 0;
  const char *c = e;
  for (; *c && *c != 'e'; c++)
    if (*c >= '0' && *c <= '9' && k < 18)
      d.digits[k++] = char(*c - '0');
  d.exp10 = *c ? atoi(c + 1) : 0;
  return d;
}

// Whether the digits of d from position p up to (not including) end are all 0 or
// all 9: only then can a decimal of p digits lie as near to d as a width that
// needs end digits.
static bool number_round_at(const NumberDigits &d, int p, int end) {
  bool zeros = true, nines = true;
  for (int i = p; i < end && i < 18; i++) {
    zeros = zeros && d.digits[i] == 0;
    nines = nines && d.digits[i] == 9;
  }
  return zeros || nines;
}

// The p significant digits of d rounded (half up, from 18 digits: the search tries
// neighbours anyway), and the power of ten of the last of them.
static uint64_t number_digits(const NumberDigits &d, int p, int *exp10) {
  uint64_t digits = 0;
  for (int i = 0; i < p; i++)
    digits = digits * 10 + uint64_t(d.digits[i]);
  if (p < 18 && d.digits[p] >= 5)
    digits++;
  *exp10 = d.exp10 - (p - 1);
  return digits;
}

// --- what the scanner reads from a fixed-notation text ---

// The number scanner's own steps (number_scan.cpp) on the text number_fixed would
// write, without writing it: the integer digits summed as integers while the sum
// stays below NUMBER_EXACT_SUM (exact, so the doubles' sum), then v * 10 + digit;
// the k-th fraction digit added times number_fraction_weight[k], the 0.1 that the
// scanner multiplies by 0.1 once per digit. A zero's step changes nothing but the
// multiplications: v + 0 * f is v. The search reads thousands of texts of up to
// some 330 digits per value, so this saves it the text and the reading of it.
static const uint64_t NUMBER_EXACT_SUM = ((uint64_t(1) << 53) - 9) / 10;

static struct {
  bool made;
  double of[NUMBER_TEXT_SIZE + 1];  // [k] for the k-th digit after the point
} number_fraction_weight;

static const double *number_fraction_weights() {
  if (!number_fraction_weight.made) {
    double f = 0.1;
    for (int k = 1; k <= NUMBER_TEXT_SIZE; k++) {
      number_fraction_weight.of[k] = f;
      f = f * 0.1;
    }
    number_fraction_weight.made = true;
  }
  return number_fraction_weight.of;
}

// The scanner's integer part of nd digits d followed by zeros zeros.
static double number_read_whole(const char *d, int nd, int zeros) {
  int total = nd + zeros, i = 0;
  uint64_t whole = 0;
  for (; i < total && whole < NUMBER_EXACT_SUM; i++)
    whole = whole * 10 + uint64_t(i < nd ? d[i] - '0' : 0);
  double v = double(whole);
  for (; i < nd; i++)
    v = v * 10.0 + (d[i] - '0');
  for (; i < total; i++)
    v = v * 10.0;
  return v;
}

// Where the value read from a text lies against the bounds [lo, hi] of
// number_mantissa. A whole number's zeros are the scanner's multiplications by 10
// of the value of its digits, x, and such a multiplication never reverses the
// order of two values, so x scaled by z zeros reaches lo exactly when x reaches
// least[z], the least value that z multiplications take to lo or beyond, and
// stays within hi exactly when x is at most most[z]. Each bound follows from the
// one before by one step back through a multiplication: so every candidate, of
// however many zeros, is placed with a comparison.
struct NumberBounds {
  double lo, hi;
  int chain_n;  // >= 0: [lo, hi] holds the mantissas number_chain has for this n
  int known;    // least[z] and most[z] are worked out for z < known
  double least[NUMBER_TEXT_SIZE], most[NUMBER_TEXT_SIZE];
};

// When [lo, hi] are the mantissas that a whole exponent n >= 0 takes to the value
// (chain_n = n), z more multiplications by 10 make the exponent n + z: the bounds
// are number_chain's for it.
static void number_bounds_start(NumberBounds *b, double lo, double hi, int chain_n) {
  b->lo = lo;
  b->hi = hi;
  b->chain_n = chain_n;
  b->least[0] = lo;
  b->most[0] = hi;
  b->known = 1;
}

static void number_bounds_reach(NumberBounds *b, int z) {
  for (; b->known <= z && b->chain_n >= 0 && b->chain_n + b->known <= number_chain.n_high; b->known++) {
    b->least[b->known] = number_chain.least[b->chain_n + b->known - number_chain.n_low];
    b->most[b->known] = number_chain.most[b->chain_n + b->known - number_chain.n_low];
  }
  for (; b->known <= z; b->known++) {
    b->least[b->known] = number_least_reaching(b->least[b->known - 1], 10.0, 0.1);
    b->most[b->known] = number_most_reaching(b->most[b->known - 1], 10.0, 0.1);
  }
}

// -1, 0 or 1 as v lies below lo, within [lo, hi] or above hi.
static int number_place_of(const NumberBounds *b, double v) { return v < b->lo ? -1 : v > b->hi ? 1 : 0; }

// The length of the text of digits x 10^exp10 in fixed notation (0 when it would
// not fit in room characters), and in *place where the scanner's value of it lies
// against the bounds (as number_place_of says).
static int number_fixed_place(NumberBounds *b, uint64_t digits, int exp10, int room, int *place) {
  if (number_text_reference) {
    char text[NUMBER_TEXT_SIZE];
    double v;
    int n = number_fixed(digits, exp10, text, room);
    if (n) {
      scan_number(text, &v);
      *place = number_place_of(b, v);
    }
    return n;
  }
  char d[24];
  if (exp10 >= 0) {
    // A whole number: its digits and exp10 zeros, whichever of its own zeros the
    // text moves among them. Below 2^53 the scanner's sum of the digits is exact.
    int nd = 1;
    for (uint64_t power = 10; nd < 20 && digits >= power; power *= 10)
      nd++;
    if (nd + exp10 >= room)
      return 0;
    double x = digits < (uint64_t(1) << 53) ? double(digits) : number_read_whole(d, number_decimal(digits, d), 0);
    number_bounds_reach(b, exp10);
    *place = x < b->least[exp10] ? -1 : x > b->most[exp10] ? 1 : 0;
    return nd + exp10;
  }
  int nd = number_decimal(digits, d);
  while (nd > 1 && d[nd - 1] == '0') {  // as number_fixed writes it
    nd--;
    exp10++;
  }
  int length = exp10 >= 0 ? nd + exp10 : (nd > -exp10 ? nd + 1 : 2 - exp10);
  if (length >= room)
    return 0;
  if (exp10 >= 0) {
    double x = number_read_whole(d, nd, 0);
    number_bounds_reach(b, exp10);
    *place = x < b->least[exp10] ? -1 : x > b->most[exp10] ? 1 : 0;
    return length;
  }
  const double *weight = number_fraction_weights();
  int whole = nd > -exp10 ? nd + exp10 : 0;  // digits before the point ("0." has none but 0)
  int first = whole > 0 ? 1 : -exp10 - nd + 1;  // the place after the point of d[whole]
  double v = number_read_whole(d, whole, 0);
  for (int i = whole; i < nd; i++)
    v = v + (d[i] - '0') * weight[first + i - whole];
  *place = number_place_of(b, v);
  return length;
}

// With fewer significant digits than this, decimals lie farther apart than the
// width of [lo, hi] (less two, for the scanner's rounding): only the one nearest
// to it can fall inside, as a round value such as 5.783203125 does.
static int number_digits_needed(double lo, double hi) {
  double width = hi > lo ? hi - lo : lo - std::nextafter(lo, 0.0);  // lo > 0: finite
  int needed = int(std::floor(std::log10(lo)) - std::floor(std::log10(width))) + 1;
  return needed > 3 ? needed - 2 : 1;
}

// The shortest fixed-notation text, shorter than limit, that the scanner reads as a
// double in [lo, hi]; its length, or 0 when none is found. For each count p of
// significant digits: the decimals next to lo and hi, and, where the scanner's
// rounding may miss by more than a unit of the last digit, a binary search for the
// first p-digit decimal that it reads as lo or more (what it reads grows with the
// digits, but for a few units of the last place) with the neighbours of that one.
// chain_n as number_bounds_start takes it (-1: none).
static int number_mantissa(double lo, double hi, int chain_n, int limit, char *out) {
  int best = 0, needed = number_digits_needed(lo, hi), place = 0;
  NumberBounds bounds;
  number_bounds_start(&bounds, lo, hi, chain_n);
  NumberDigits lo_digits = number_digits_of(lo), hi_digits = number_digits_of(hi);
  for (int p = 1; p <= 18 && p < (best ? best : limit); p++) {
    if (p < needed && !number_round_at(lo_digits, p, needed) &&
        !number_round_at(hi_digits, p, needed))
      continue;  // no decimal this short comes near
    int exp10, hi_exp10;
    uint64_t start = number_digits(lo_digits, p, &exp10);
    uint64_t end = number_digits(hi_digits, p, &hi_exp10);
    if (hi_exp10 > exp10)  // hi has a digit more: count it in lo's units
      end = hi_exp10 - exp10 == 1 && end < UINT64_MAX / 10 ? end * 10 : start + 1;
    int window = p < needed ? 1 : 2;
    if (p > 12 && p >= needed) {
      // The first decimal read as lo or more lies in [a, b]: mostly within 64 units
      // of the nearest one, else anywhere up to twice hi.
      uint64_t a = 1, b = 2 * end + 2, below = start > 64 ? start - 64 : 1;
      if (number_fixed_place(&bounds, below, exp10, NUMBER_TEXT_SIZE, &place) && place < 0 &&
          number_fixed_place(&bounds, end + 64, exp10, NUMBER_TEXT_SIZE, &place) && place >= 0) {
        a = below + 1;
        b = end + 64;
      }
      while (a < b) {
        uint64_t mid = a + (b - a) / 2;
        if (number_fixed_place(&bounds, mid, exp10, NUMBER_TEXT_SIZE, &place) && place >= 0)
          b = mid;
        else
          a = mid + 1;
      }
      start = a;
      // Whole numbers of up to 15 digits read exactly, and their zeros only scale
      // them, which keeps the order: the first one found is the one. Fractions
      // and longer numbers may read out of order by a few units.
      window = exp10 >= 0 && p <= 15 ? 0 : 16;
    }
    for (uint64_t d = start > uint64_t(window) ? start - uint64_t(window) : 1;
         d <= end + uint64_t(window); d++) {
      if (number_fixed_place(&bounds, d, exp10, best ? best : limit, &place) && place == 0) {
        best = number_fixed(d, exp10, out, best ? best : limit);
        break;
      }
    }
  }
  return best;
}

// --- the search ---

// The best text so far: exact before near, then shorter.
struct NumberFound {
  char text[NUMBER_TEXT_SIZE];
  int length;       // 0: nothing found yet
  double distance;  // how far the text reads back from the value; 0: exactly
};

static void number_consider(NumberFound *best, const char *text, int length, double distance) {
  if (best->length == 0 || distance < best->distance ||
      (distance == best->distance && length < best->length)) {
    memcpy(best->text, text, size_t(length) + 1);
    best->length = length;
    best->distance = distance;
  }
}

// Room for the sign and an exponent such as "e-340" after a mantissa.
enum { NUMBER_MANTISSA_ROOM = NUMBER_TEXT_SIZE - 8 };

static int number_exponent_text(int n, char *out) {
  return n ? snprintf(out, 8, "e%d", n) : (out[0] = '\0', 0);
}

// Exact texts with the exponent n (0: none): a mantissa that the exponent takes to
// a (> 0) exactly. Returns whether one was found.
static bool number_try_exponent(double a, int n, NumberFound *best) {
  uint64_t lo, hi;
  if (number_text_reference) {
    lo = number_first_reaching(a, n);
    if (lo > number_bits(DBL_MAX) || number_scale(number_from_bits(lo), n) != a)
      return false;
    hi = number_last_reaching(a, n, lo);
  } else {
    lo = number_bits(number_chain.least[n - number_chain.n_low]);
    hi = number_bits(number_chain.most[n - number_chain.n_low]);
    if (lo > number_bits(DBL_MAX) || lo > hi)
      return false;
  }
  char exponent[8], text[NUMBER_TEXT_SIZE];
  int e = number_exponent_text(n, exponent);
  int limit = best->length && best->distance == 0 ? best->length - e : NUMBER_MANTISSA_ROOM;
  int chain_n = !number_text_reference && n >= 0 ? n : -1;
  int m = number_mantissa(number_from_bits(lo), number_from_bits(hi), chain_n, limit, text);
  if (m == 0)
    return false;
  memcpy(text + m, exponent, size_t(e) + 1);
  if (!number_reads_back(text, a))
    return false;
  number_consider(best, text, m + e, 0.0);
  return true;
}

// No text reads back exactly: with the exponent n, the texts of the mantissas on
// either side of those that would.
static void number_try_nearest(double a, int n, NumberFound *best) {
  uint64_t first = number_text_reference ? number_first_reaching(a, n)
                                         : number_bits(number_chain.least[n - number_chain.n_low]);
  char exponent[8];
  int e = number_exponent_text(n, exponent);
  for (uint64_t bits = first - 1; bits <= first && bits <= number_bits(DBL_MAX); bits++) {
    double m = number_from_bits(bits);
    if (m == 0)
      continue;
    char text[NUMBER_TEXT_SIZE];
    int length = number_mantissa(m, m, -1, NUMBER_MANTISSA_ROOM, text);
    if (length == 0)
      continue;
    memcpy(text + length, exponent, size_t(e) + 1);
    double back;
    scan_number(text, &back);
    number_consider(best, text, length + e, std::fabs(back - a));
  }
}

// Exponents from one above the decimal exponent e0 of a to 17 below it: a mantissa
// of 0.1 to 10^18 that the exponent scales. More steps up from a smaller mantissa
// reach no value these do not (every step up only thins out what the last one
// reached). A value below 0.1 may also be written with fewer steps down and zeros
// after the point instead (the scanner adds fraction digits finely), down to the
// plain fraction; each step there adds a zero, so the first of those to read back
// exactly is the shortest of them. A value that none of these reads back may still
// come from a larger mantissa, written with zeros, and more steps down, which
// round differently from the steps up: those are tried as far as a mantissa can
// grow, the first found being the shortest of them. Failing all, the nearest.
static void number_search(double a, NumberFound *best) {
  int e0 = int(std::floor(std::log10(a)));
  number_chain_make(a, e0 - DBL_MAX_10_EXP, e0 + 2 > 0 ? e0 + 2 : 0);
  for (int n = e0 + 1; n >= e0 - 17; n--)
    number_try_exponent(a, n, best);
  for (int n = e0 + 2; n <= 0; n++) {
    int shortest = (n - e0 - 1) + 3;  // "0.", the zeros, one digit, and no exponent
    if (best->length && best->distance == 0 && shortest >= best->length)
      break;
    if (number_try_exponent(a, n, best))
      break;
  }
  for (int n = e0 - 18; n >= e0 - DBL_MAX_10_EXP && !best->length; n--)
    number_try_exponent(a, n, best);
  if (best->length)
    return;
  for (int n = e0 + 1; n >= e0 - 17; n--)
    number_try_nearest(a, n, best);
}

// A first exact text, found cheaply, bounds the search: only shorter ones are then
// sought, and the long mantissas past 18 digits not at all. "%.16g" and "%.17g",
// their exponent written as the scanner's own texts are ("e20", "e-5").
static void number_seed(double a, NumberFound *best) {
  for (int digits = 16; digits <= 17; digits++) {
    char text[NUMBER_TEXT_SIZE], *e;
    snprintf(text, sizeof text, "%.*g", digits, a);
    if ((e = strchr(text, 'e')) != nullptr) {
      char *from = e + 1, *to = e + 1;
      if (*from == '+')
        from++;
      else if (*from == '-')
        *to++ = *from++;
      while (*from == '0' && from[1])
        from++;
      memmove(to, from, strlen(from) + 1);
    }
    if (number_reads_back(text, a)) {
      number_consider(best, text, int(strlen(text)), 0.0);
      return;
    }
  }
}

int number_text_searched(double value, char out[NUMBER_TEXT_SIZE]) {
  double a = std::fabs(value);
  if (a == 0 || !std::isfinite(a))
    return snprintf(out, NUMBER_TEXT_SIZE, "%.15g", value);
  NumberFound best = {{0}, 0, 0.0};
  number_seed(a, &best);
  number_search(a, &best);
  return snprintf(out, NUMBER_TEXT_SIZE, "%s%s", std::signbit(value) ? "-" : "", best.text);
}

// The search costs from tens of microseconds to a few milliseconds, and a sheet
// often holds one value many times over (a fill, a copied column): the last text
// searched is kept for the next number.
static struct {
  uint64_t bits;
  int length;
  char text[NUMBER_TEXT_SIZE];
} number_last = {0, 0, {0}};

int number_text(double value, char out[NUMBER_TEXT_SIZE]) {
  int n = number_chars(out, NUMBER_TEXT_SIZE, 0, 15, 'g', value);  // "%.15g"
  if (number_reads_back(out, value))
    return n;
  uint64_t bits = number_bits(value);
  if (number_last.length == 0 || number_last.bits != bits) {
    number_last.length = number_text_searched(value, number_last.text);
    number_last.bits = bits;
  }
  memcpy(out, number_last.text, size_t(number_last.length) + 1);
  return number_last.length;
}
