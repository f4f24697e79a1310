// Numeric evaluation: operators, mathematical, rounding, range, list, financial
// and string-test functions, with their error states and messages.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include "eval_trees.h"
#include "fake_ui.h"

using namespace tree;

namespace {

// Each row holds a builder, not a finished tree, so the tree is made only when check_cases reaches
// the row. Cells stored before the call are in place by then, and a row such as @myrow can set its
// global just before its own evaluation.
struct NumberCase {
  const char *name;
  std::function<ExprNode *()> build;
  double value;  // NAN: the result must be NaN
  int error;
};

// Evaluates one fresh tree per row and hands it to eval_and_free, so a builder must return a new
// tree for each call. The EXPECT macros let the remaining rows run after a failure, and the trace
// names the row that failed.
void check_cases(const std::vector<NumberCase> &cases) {
  for (const NumberCase &c : cases) {
    SCOPED_TRACE(c.name);
    NumberResult r = eval_and_free(c.build());
    // NaN compares unequal to itself, so an expected NaN needs its own test. Expected infinities
    // can go through EXPECT_DOUBLE_EQ, which takes equal infinities as equal and otherwise allows
    // 4 units in the last place.
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(r.value)) << r.value;
    else
      EXPECT_DOUBLE_EQ(c.value, r.value);
    // The state is compared for failed rows as well as good ones, because a failed evaluation
    // still returns a number: 1/0 gives 0 together with EVAL_ERROR.
    EXPECT_EQ(c.error, r.error);
  }
}

// The rounding mode rndinfinity is a global that outlives a test. It is therefore cleared on both
// sides of each test, so that the mode RoundingFunctions switches on reaches no other test.
class EvalNumber : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_sheet();
    rndinfinity = 0;
  }
  void TearDown() override { rndinfinity = 0; }
  // A cell whose own formula failed: referring to it makes a formula INVALID.
  Cell *error_cell(int row, int col, double v) {
    // The value is stored first and the state marked afterwards, so the cell keeps a usable
    // number. A reference to it gives that number together with EVAL_INVALID, not the cell's own
    // EVAL_ERROR.
    Cell *c = put_value(row, col, v);
    c->error = EVAL_ERROR;
    return c;
  }
};

// The short-circuit and conditional rows put 1/0 in the branch that must not run. Evaluating it
// would leave EVAL_ERROR behind, so EVAL_OK shows that it was skipped. A missing operand counts as
// 0 and marks the result: 1 plus nothing is 1 with EVAL_INVALID.
TEST_F(EvalNumber, Operators) {
  // Modulo floors both sides and takes the sign of the divisor: 7.9 and 2.5 become 7 and 2,
  // leaving 1, while -7 modulo 3 is -7 + 9 = 2. A divisor of 0.5 floors to 0 and so fails just
  // like a plain zero.
  check_cases({
      {"add", [] { return op(OP_ADD, n(1), n(2)); }, 3, EVAL_OK},
      {"subtract", [] { return op(OP_SUB, n(1), n(2.5)); }, -1.5, EVAL_OK},
      {"multiply", [] { return op(OP_MUL, n(4), n(2.5)); }, 10, EVAL_OK},
      {"divide", [] { return op(OP_DIV, n(7), n(2)); }, 3.5, EVAL_OK},
      {"divide by zero", [] { return op(OP_DIV, n(1), n(0)); }, 0, EVAL_ERROR},
      {"modulo of a negative", [] { return op(OP_MOD, n(-7), n(3)); }, 2, EVAL_OK},
      {"modulo floors both sides", [] { return op(OP_MOD, n(7.9), n(2.5)); }, 1, EVAL_OK},
      {"modulo by zero", [] { return op(OP_MOD, n(5), n(0)); }, 0, EVAL_ERROR},
      {"modulo by a fraction that floors to zero", [] { return op(OP_MOD, n(5), n(0.5)); }, 0, EVAL_ERROR},
      {"power", [] { return op(OP_POW, n(2), n(10)); }, 1024, EVAL_OK},
      {"power domain error", [] { return op(OP_POW, n(-8), n(0.5)); }, NAN, EVAL_ERROR},
      {"less, true", [] { return op(OP_LT, n(1), n(2)); }, 1, EVAL_OK},
      {"less, equal sides", [] { return op(OP_LT, n(2), n(2)); }, 0, EVAL_OK},
      {"equal", [] { return op(OP_EQ, n(2), n(2)); }, 1, EVAL_OK},
      {"greater, false", [] { return op(OP_GT, n(1), n(2)); }, 0, EVAL_OK},
      {"and skips its right side", [] { return op(OP_AND, n(0), op(OP_DIV, n(1), n(0))); }, 0, EVAL_OK},
      {"and of two true sides", [] { return op(OP_AND, n(2), n(-1)); }, 1, EVAL_OK},
      {"or skips its right side", [] { return op(OP_OR, n(3), op(OP_DIV, n(1), n(0))); }, 1, EVAL_OK},
      {"or of two false sides", [] { return op(OP_OR, n(0), n(0)); }, 0, EVAL_OK},
      {"not of zero", [] { return fn(OP_NOT, n(0)); }, 1, EVAL_OK},
      {"not of a number", [] { return fn(OP_NOT, n(5)); }, 0, EVAL_OK},
      {"negation", [] { return fn(OP_NEG, n(5)); }, -5, EVAL_OK},
      {"fixed", [] { return fn(OP_FIXED, n(5)); }, 5, EVAL_OK},
      {"conditional, then", [] { return cond(n(1), n(2), op(OP_DIV, n(1), n(0))); }, 2, EVAL_OK},
      {"conditional, else", [] { return cond(n(0), op(OP_DIV, n(1), n(0)), n(3)); }, 3, EVAL_OK},
      {"@if, then", [] { return iff(n(-1), n(2), n(3)); }, 2, EVAL_OK},
      {"@if, else", [] { return iff(n(0), n(2), n(3)); }, 3, EVAL_OK},
      {"null tree", [] { return nullptr; }, 0, EVAL_INVALID},
      {"empty operand", [] { return op(OP_ADD, n(1), nullptr); }, 1, EVAL_INVALID},
      {"@myrow", [] { my_row = 7; return fn(OP_MYROW, nullptr); }, 7, EVAL_OK},
      {"@mycol", [] { my_col = 3; return fn(OP_MYCOL, nullptr); }, 3, EVAL_OK},
      {"@numiter", [] { numiter = 4; return fn(OP_NUMITER, nullptr); }, 4, EVAL_OK},
  });
}

// A reference distinguishes a cell that failed from one that has no number. The failed cell still
// yields its 9 but makes the result invalid, while a label-only or absent cell counts as a valid
// 0.
TEST_F(EvalNumber, References) {
  put_value(0, 0, 4);
  error_cell(0, 1, 9);
  put_text(0, 2, "text");
  check_cases({
      {"a number", [] { return ref(0, 0); }, 4, EVAL_OK},
      {"a cell in error gives its value", [] { return ref(0, 1); }, 9, EVAL_INVALID},
      {"a label-only cell", [] { return ref(0, 2); }, 0, EVAL_OK},
      {"an empty cell", [] { return ref(5, 5); }, 0, EVAL_OK},
  });
}

// Each failing part overwrites the error state, so the final state reveals which operand was
// evaluated last. These rows fix that order, and swapping two evaluations inside an operator would
// change the state even where the value stays the same.
TEST_F(EvalNumber, ErrorsThatComeLaterWin) {
  // The referenced cell holds 1 and a failed division yields 0, which explains the values below.
  // For the power row the exponent 1/0 runs first and gives 0, then the base gives 1 and leaves
  // EVAL_INVALID, and 1 to the power 0 is 1.
  error_cell(0, 0, 1);
  // The later of an INVALID (the reference) and an ERROR (1/0) stays.
  check_cases({
      {"left before right", [] { return op(OP_ADD, ref(0, 0), op(OP_DIV, n(1), n(0))); }, 1, EVAL_ERROR},
      {"left before right, reversed", [] { return op(OP_SUB, op(OP_DIV, n(1), n(0)), ref(0, 0)); }, -1, EVAL_INVALID},
      {"multiplication, left first", [] { return op(OP_MUL, op(OP_DIV, n(1), n(0)), ref(0, 0)); }, 0, EVAL_INVALID},
      {"comparison, left first", [] { return op(OP_LT, ref(0, 0), op(OP_MOD, n(1), n(0))); }, 0, EVAL_ERROR},
      {"power: exponent first", [] { return op(OP_POW, ref(0, 0), op(OP_DIV, n(1), n(0))); }, 1, EVAL_INVALID},
      {"@hypot: second argument first",
       [] { return fn2(OP_HYPOT, ref(0, 0), op(OP_DIV, n(1), n(0))); }, 1, EVAL_INVALID},
      {"@round: places first", [] { return fn2(OP_ROUND, ref(0, 0), op(OP_DIV, n(1), n(0))); }, 1, EVAL_INVALID},
      {"@pv: periods, rate, then payment",
       [] { return pv(OP_PV, op(OP_DIV, n(1), n(0)), n(0.1), ref(0, 0)); }, 0, EVAL_ERROR},
  });
}

// A node that yields text has no numeric value: it evaluates to 0, sets expr_illegal and reports
// one message. Inside an operator the 0 is still used, so 1 plus a string gives 1, with EVAL_ERROR
// for the whole formula.
TEST_F(EvalNumber, IllegalKindsAreRefused) {
  struct Case {
    const char *name;
    std::function<ExprNode *()> build;
    double value;
  };
  std::vector<Case> cases = {
      {"a string constant", [] { return s("text"); }, 0},
      {"a concatenation", [] { return op(OP_CONCAT, s("a"), s("b")); }, 0},
      {"a string function", [] { return fn(OP_UPPER, s("a")); }, 0},
      {"inside an operator", [] { return op(OP_ADD, n(1), s("a")); }, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The message list and expr_illegal are globals, so both are cleared for each row. Otherwise a
    // flag or message left by the previous row could satisfy or spoil the checks below.
    fake_ui_reset();
    expr_illegal = 0;
    NumberResult r = eval_and_free(c.build());
    EXPECT_EQ(c.value, r.value);
    EXPECT_EQ(EVAL_ERROR, r.error);
    EXPECT_EQ(1, expr_illegal);
    // Comparing the whole list also proves that the message is reported exactly once per
    // evaluation.
    EXPECT_EQ(std::vector<std::string>{"Illegal numeric expression"}, fake_ui.messages);
  }
}

// Matrix kinds share the value 0 and EVAL_ERROR with the illegal kinds, but must leave
// expr_illegal unset and report nothing. Merging the two groups in the evaluator would break this
// test.
TEST_F(EvalNumber, MatrixFunctionsHaveNoValueButAreNotRefused) {
  for (int kind : {OP_MATRIX_ADD, OP_MATRIX_SUB, OP_MATRIX_INV, OP_MATRIX_MULT, OP_MATRIX_TRANS}) {
    SCOPED_TRACE(kind);
    fake_ui_reset();
    expr_illegal = 0;
    // The same pair of 2 by 2 ranges serves all five kinds, including the inverse and the
    // transpose.
    NumberResult r = eval_and_free(op(kind, rng(OP_SUM, 0, 0, 1, 1), rng(OP_SUM, 2, 2, 3, 3)));
    EXPECT_EQ(0, r.value);
    EXPECT_EQ(EVAL_ERROR, r.error);
    EXPECT_EQ(0, expr_illegal);
    EXPECT_TRUE(fake_ui.messages.empty());
  }
}

// A failed call keeps the value the math library returned and adds EVAL_ERROR: the logarithm of 0
// stays minus infinity, and an overflowing @exp stays infinity.
TEST_F(EvalNumber, MathematicalFunctions) {
  // The error state follows the call, not the look of the result. A NaN passed into @sqrt comes
  // out as NaN with EVAL_OK, whereas the NaN from the square root of -1 is an error.
  check_cases({
      {"@sqrt", [] { return fn(OP_SQRT, n(16)); }, 4, EVAL_OK},
      {"@sqrt of a negative", [] { return fn(OP_SQRT, n(-1)); }, NAN, EVAL_ERROR},
      {"@ln of zero", [] { return fn(OP_LN, n(0)); }, -HUGE_VAL, EVAL_ERROR},
      {"@ln", [] { return fn(OP_LN, n(1)); }, 0, EVAL_OK},
      {"@log", [] { return fn(OP_LOG, n(1000)); }, 3, EVAL_OK},
      {"@exp overflow", [] { return fn(OP_EXP, n(1000)); }, HUGE_VAL, EVAL_ERROR},
      {"@exp", [] { return fn(OP_EXP, n(0)); }, 1, EVAL_OK},
      {"@acos out of domain", [] { return fn(OP_ACOS, n(2)); }, NAN, EVAL_ERROR},
      {"@asin", [] { return fn(OP_ASIN, n(1)); }, M_PI / 2, EVAL_OK},
      {"@atan", [] { return fn(OP_ATAN, n(1)); }, M_PI / 4, EVAL_OK},
      {"@cos", [] { return fn(OP_COS, n(0)); }, 1, EVAL_OK},
      {"@sin", [] { return fn(OP_SIN, n(0)); }, 0, EVAL_OK},
      {"@tan", [] { return fn(OP_TAN, n(0)); }, 0, EVAL_OK},
      {"@ceil", [] { return fn(OP_CEIL, n(-1.5)); }, -1, EVAL_OK},
      {"@floor", [] { return fn(OP_FLOOR, n(-1.5)); }, -2, EVAL_OK},
      {"@abs", [] { return fn(OP_ABS, n(-3)); }, 3, EVAL_OK},
      {"@fabs", [] { return fn(OP_FABS, n(-3)); }, 3, EVAL_OK},
      {"@dtr", [] { return fn(OP_DTR, n(180)); }, 180 * 0.017453292519943295, EVAL_OK},
      {"@rtd", [] { return fn(OP_RTD, n(1)); }, 57.29577951308232, EVAL_OK},
      {"@hypot", [] { return fn2(OP_HYPOT, n(3), n(4)); }, 5, EVAL_OK},
      {"@atan2 takes y first", [] { return fn2(OP_ATAN2, n(1), n(0)); }, M_PI / 2, EVAL_OK},
      {"@pow", [] { return fn2(OP_POWF, n(2), n(3)); }, 8, EVAL_OK},
      {"@pow overflow", [] { return fn2(OP_POWF, n(10), n(400)); }, HUGE_VAL, EVAL_ERROR},
      {"NaN through @sqrt", [] { return fn(OP_SQRT, n(NAN)); }, NAN, EVAL_OK},
      {"infinity through @atan", [] { return fn(OP_ATAN, n(HUGE_VAL)); }, M_PI / 2, EVAL_OK},
  });
}

// These calls bypass the tree evaluator, so the test manages the global eval_error itself. The
// functions are passed as pointers together with their arguments, and a domain or pole error must
// show up in eval_error.
TEST_F(EvalNumber, GuardedCallsReportErrno) {
  eval_error = EVAL_OK;
  EXPECT_EQ(2.0, math_call1(sqrt, 4.0));
  EXPECT_EQ(EVAL_OK, eval_error);
  EXPECT_TRUE(std::isnan(math_call1(sqrt, -4.0)));
  EXPECT_EQ(EVAL_ERROR, eval_error);
  // The failed square root left EVAL_ERROR behind. Without this reset the check after pow would
  // pass even if pow reported nothing.
  eval_error = EVAL_OK;
  EXPECT_EQ(HUGE_VAL, math_call2(pow, 0.0, -1.0));
  EXPECT_EQ(EVAL_ERROR, eval_error);
}

// Only exact halves depend on the even neighbour: 2.5 goes down to 2 and 3.5 up to 4, with
// negatives mirrored. Other values go to the nearest integer, and NaN and infinity pass through.
TEST_F(EvalNumber, HalvesRoundToEven) {
  struct Case {
    double in, out;
  };
  for (Case c : std::vector<Case>{{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2},
                                  {2.4, 2}, {2.6, 3}, {-2.6, -3}, {7, 7}}) {
    EXPECT_EQ(c.out, round_half_even(c.in)) << c.in;
  }
  EXPECT_TRUE(std::isnan(round_half_even(NAN)));
  EXPECT_EQ(HUGE_VAL, round_half_even(HUGE_VAL));
}

TEST_F(EvalNumber, RoundingFunctions) {
  // @round scales by a power of ten, rounds, and scales back: 0.125 to 2 places becomes 12.5, then
  // 12, then 0.12. The places are truncated first, so 1.9 means 1 and NaN acts as 0. The rows with
  // huge places check that the call returns at all.
  std::vector<NumberCase> to_even = {
      {"@rnd of 2.5", [] { return fn(OP_RND, n(2.5)); }, 2, EVAL_OK},
      {"@rnd of 3.5", [] { return fn(OP_RND, n(3.5)); }, 4, EVAL_OK},
      {"@round to hundreds", [] { return fn2(OP_ROUND, n(1234), n(-2)); }, 1200, EVAL_OK},
      {"@round a half to even", [] { return fn2(OP_ROUND, n(0.125), n(2)); }, 0.12, EVAL_OK},
      {"@round truncates the places", [] { return fn2(OP_ROUND, n(1.26), n(1.9)); }, 1.3, EVAL_OK},
      {"@round with huge places ends", [] { return fn2(OP_ROUND, n(1.5), n(1e12)); }, NAN, EVAL_OK},
      {"@round with huge negative places ends",
       [] { return fn2(OP_ROUND, n(1.5), n(-1e12)); }, NAN, EVAL_OK},
      {"@round with NaN places", [] { return fn2(OP_ROUND, n(2.5), n(NAN)); }, 2, EVAL_OK},
  };
  check_cases(to_even);
  // From here halves go toward positive infinity, not away from zero: 2.5 gives 3 but -2.5 gives
  // -2, and 12.5 now becomes 13, hence 0.13. The first table must already have run, because the
  // mode is read during evaluation.
  rndinfinity = 1;
  check_cases({
      {"@rnd of 2.5 up", [] { return fn(OP_RND, n(2.5)); }, 3, EVAL_OK},
      {"@rnd of -2.5 up", [] { return fn(OP_RND, n(-2.5)); }, -2, EVAL_OK},
      {"@rnd of 2.4", [] { return fn(OP_RND, n(2.4)); }, 2, EVAL_OK},
      {"@round a half up", [] { return fn2(OP_ROUND, n(0.125), n(2)); }, 0.13, EVAL_OK},
  });
}

class EvalRange : public EvalNumber {
 protected:
  // The base setup has to come first, since it resets the sheet and would undo the cells stored
  // here. Rows 0 to 4 of column 0 then hold 1, 2, 3, a label and a gap.
  void SetUp() override {
    EvalNumber::SetUp();
    put_value(0, 0, 1);
    put_value(1, 0, 2);
    put_value(2, 0, 3);
    put_text(3, 0, "label only");
    // A4 stays missing.
  }
};

// The deviations of 1, 2, 3 from their mean 2 are -1, 0 and 1. Their squares add up to 2, and
// dividing by n - 1 = 2 gives a standard deviation of 1. With a single value n - 1 would be 0, so
// the result is defined as 0.
TEST_F(EvalRange, OverFilledCells) {
  check_cases({
      {"@sum", [] { return rng(OP_SUM, 0, 0, 4, 0); }, 6, EVAL_OK},
      {"@sum with corners reversed", [] { return rng(OP_SUM, 4, 0, 0, 0); }, 6, EVAL_OK},
      {"@prod", [] { return rng(OP_PROD, 0, 0, 4, 0); }, 6, EVAL_OK},
      {"@count skips labels and gaps", [] { return rng(OP_COUNT, 0, 0, 4, 0); }, 3, EVAL_OK},
      {"@avg", [] { return rng(OP_AVG, 0, 0, 4, 0); }, 2, EVAL_OK},
      {"@stddev", [] { return rng(OP_STDDEV, 0, 0, 4, 0); }, 1, EVAL_OK},
      {"@max", [] { return rng(OP_RANGE_MAX, 0, 0, 4, 0); }, 3, EVAL_OK},
      {"@min", [] { return rng(OP_RANGE_MIN, 0, 0, 4, 0); }, 1, EVAL_OK},
      {"@stddev of one value", [] { return rng(OP_STDDEV, 0, 0, 0, 0); }, 0, EVAL_OK},
  });
}

// Columns 5 and 6 hold no cells. The empty product is 1, the other functions give 0, and an
// average over nothing is not an error.
TEST_F(EvalRange, OverNothing) {
  check_cases({
      {"@sum", [] { return rng(OP_SUM, 0, 5, 9, 6); }, 0, EVAL_OK},
      {"@prod", [] { return rng(OP_PROD, 0, 5, 9, 6); }, 1, EVAL_OK},
      {"@count", [] { return rng(OP_COUNT, 0, 5, 9, 6); }, 0, EVAL_OK},
      {"@avg", [] { return rng(OP_AVG, 0, 5, 9, 6); }, 0, EVAL_OK},
      {"@stddev", [] { return rng(OP_STDDEV, 0, 5, 9, 6); }, 0, EVAL_OK},
      {"@max", [] { return rng(OP_RANGE_MAX, 0, 5, 9, 6); }, 0, EVAL_OK},
      {"@min", [] { return rng(OP_RANGE_MIN, 0, 5, 9, 6); }, 0, EVAL_OK},
  });
}

TEST_F(EvalRange, CellInErrorMakesTheResultInvalid) {
  // The failed cell replaces A1 with the same value 2, so the sum stays 6 and the maximum 3. Only
  // the state differs from the filled range.
  error_cell(1, 0, 2);
  check_cases({
      {"@sum", [] { return rng(OP_SUM, 0, 0, 4, 0); }, 6, EVAL_INVALID},
      {"@max", [] { return rng(OP_RANGE_MAX, 0, 0, 4, 0); }, 3, EVAL_INVALID},
  });
}

// Data with a large common offset keeps the digits of its spread: the sample
// standard deviation of offset + each of 1, 3, 5 is 2 for every offset.
TEST_F(EvalRange, StddevKeepsItsDigitsUnderALargeOffset) {
  // The deviations are -2, 0 and 2 for any offset, giving sqrt(8 / 2) = 2. Summing raw squares
  // would lose them: at 1e9 the squares are near 1e18, where neighbouring doubles lie 128 apart.
  for (double offset : {0.0, 1e6, 100000002.0, 1e8 + 0.5, 1e9, 123456789012.0, -1e9}) {
    SCOPED_TRACE(offset);
    put_value(0, 4, offset + 1);
    put_value(1, 4, offset + 3);
    put_value(2, 4, offset + 5);
    NumberResult r = eval_and_free(rng(OP_STDDEV, 0, 4, 2, 4));
    EXPECT_DOUBLE_EQ(2.0, r.value);
    EXPECT_EQ(EVAL_OK, r.error);
  }
  // Two values 2 apart deviate by 1 on each side, so the variance is 2 / (2 - 1) = 2.
  put_value(0, 5, 100000003);
  put_value(1, 5, 100000005);
  EXPECT_DOUBLE_EQ(sqrt(2.0), eval_and_free(rng(OP_STDDEV, 0, 5, 1, 5)).value);
}

TEST_F(EvalRange, StddevOfEqualValuesIsZeroNotNaN) {
  // For three cells of 0.101, n*q - s*s comes out just below zero by rounding.
  for (int r = 0; r < 3; r++)
    put_value(r, 4, 0.101);
  NumberResult r = eval_and_free(rng(OP_STDDEV, 0, 4, 2, 4));
  // The zero must be exact. A square root taken of a slightly negative variance would give NaN
  // instead.
  EXPECT_EQ(0.0, r.value);
  EXPECT_EQ(EVAL_OK, r.error);
}

// Evaluating a list must not clear an error raised before it: 1/0 on the left gives 0 and
// EVAL_ERROR, the list then gives 2, and the sum is 2 with the error kept. A failed element still
// takes part with its value, so 0 wins the last @min.
TEST_F(EvalNumber, ListMaximumAndMinimum) {
  error_cell(0, 0, 1);
  check_cases({
      {"@max", [] { return list(OP_MAX, {n(1), n(3), n(2)}); }, 3, EVAL_OK},
      {"@min", [] { return list(OP_MIN, {n(3), n(1), n(2)}); }, 1, EVAL_OK},
      {"@max of one", [] { return list(OP_MAX, {n(-4)}); }, -4, EVAL_OK},
      {"an earlier error stays",
       [] { return op(OP_ADD, op(OP_DIV, n(1), n(0)), list(OP_MAX, {n(1), n(2)})); }, 2, EVAL_ERROR},
      {"an earlier error stays before @min",
       [] { return op(OP_ADD, fn(OP_SQRT, n(-1)), list(OP_MIN, {n(1), n(2)})); }, NAN, EVAL_ERROR},
      {"an error inside stays", [] { return list(OP_MAX, {op(OP_DIV, n(1), n(0)), n(2)}); }, 2, EVAL_ERROR},
      // first, then the last written, then the second: the INVALID comes last
      {"elements from the last written back",
       [] { return list(OP_MIN, {n(5), ref(0, 0), op(OP_DIV, n(1), n(0))}); }, 0, EVAL_INVALID},
  });
}

// The arguments are amount, rate and periods. For @fv, 100 * (1.1^2 - 1) / 0.1 = 210; for @pmt,
// 1000 * 0.1 / (1 - 1 / 1.21) = 576.19.
TEST_F(EvalNumber, FinancialFunctions) {
  // Computing (1 + rate)^n - 1 directly fails for tiny rates: 1.1 - 1 - 0.1 is about 8e-17, which
  // vanishes when added to 1. Such rates must still give nearly n payments. A payment over no
  // periods has nothing to divide by and is an error, while @fv over no periods is a valid 0.
  check_cases({
      // the true values (to 50 digits, rounded), within 4 units in the last place
      {"@pv", [] { return pv(OP_PV, n(100), n(0.1), n(2)); }, 173.55371900826447, EVAL_OK},
      {"@fv", [] { return pv(OP_FV, n(100), n(0.1), n(2)); }, 210, EVAL_OK},
      {"@pmt", [] { return pv(OP_PMT, n(1000), n(0.1), n(2)); }, 576.1904761904761, EVAL_OK},
      // tiny rates keep their digits; a rate that is 0 but for rounding is near 0
      {"@fv at 1e-9", [] { return pv(OP_FV, n(100), n(1e-9), n(12)); }, 1200.0000066, EVAL_OK},
      {"@pv at 1e-9", [] { return pv(OP_PV, n(100), n(1e-9), n(12)); }, 1199.9999922, EVAL_OK},
      {"@pmt at 1e-9", [] { return pv(OP_PMT, n(1200), n(1e-9), n(12)); }, 100.00000065, EVAL_OK},
      {"@fv at 1e-15 over 360", [] { return pv(OP_FV, n(100), n(1e-15), n(360)); }, 36000.00000000646, EVAL_OK},
      {"@fv at 1.1-1-0.1", [] { return pv(OP_FV, n(100), n(1.1 - 1 - 0.1), n(12)); }, 1200.0000000000005, EVAL_OK},
      {"@pv at 1.1-1-0.1", [] { return pv(OP_PV, n(100), n(1.1 - 1 - 0.1), n(12)); }, 1199.9999999999993, EVAL_OK},
      {"@pmt at 1.1-1-0.1", [] { return pv(OP_PMT, n(1200), n(1.1 - 1 - 0.1), n(12)); }, 100.00000000000006, EVAL_OK},
      {"@pv at 0.5", [] { return pv(OP_PV, n(100), n(0.5), n(30)); }, 199.99895698098982, EVAL_OK},
      {"@fv at 1", [] { return pv(OP_FV, n(100), n(1), n(10)); }, 102300, EVAL_OK},
      {"@fv overflowing", [] { return pv(OP_FV, n(100), n(1), n(2000)); }, INFINITY, EVAL_ERROR},
      {"@pv at a rate below -1", [] { return pv(OP_PV, n(100), n(-1.5), n(2)); }, 100 * (1 - 1 / 0.25) / -1.5, EVAL_OK},
      // at rate 0 the limits: n payments, or the principal spread over n
      {"@pv at rate 0", [] { return pv(OP_PV, n(100), n(0), n(2)); }, 200, EVAL_OK},
      {"@fv at rate 0", [] { return pv(OP_FV, n(100), n(0), n(2)); }, 200, EVAL_OK},
      {"@pmt at rate 0", [] { return pv(OP_PMT, n(1000), n(0), n(12)); }, 1000.0 / 12, EVAL_OK},
      {"@pmt at a rate too small to count", [] { return pv(OP_PMT, n(1000), n(1e-18), n(4)); }, 250, EVAL_OK},
      {"@pmt over no periods", [] { return pv(OP_PMT, n(1000), n(0), n(0)); }, 0, EVAL_ERROR},
      {"@fv over no periods", [] { return pv(OP_FV, n(100), n(0.1), n(0)); }, 0, EVAL_OK},
      {"@fv over no periods at rate 0", [] { return pv(OP_FV, n(100), n(0), n(0)); }, 0, EVAL_OK},
      {"@pmt with h 0", [] { return pv(OP_PMT, n(1000), n(-1), n(3)); }, 0, EVAL_ERROR},
  });
}

TEST_F(EvalNumber, UnknownFinancialKind) {
  // finfunc is called directly and reports through the global, so the state starts out clean here.
  eval_error = EVAL_OK;
  EXPECT_EQ(0.0, finfunc(OP_ADD, 1, 2, 3));
  EXPECT_EQ(EVAL_ERROR, eval_error);
  EXPECT_EQ(std::vector<std::string>{"Unknown function in finfunc"}, fake_ui.messages);
}

// Text is missing when the cell is absent or holds only a number. @ston reads missing text as 0
// without an error. @eqs treats two missing texts as equal, but a missing text never equals a
// present one.
TEST_F(EvalNumber, StringTests) {
  put_text(0, 0, "abc");
  put_value(0, 1, 5);
  check_cases({
      {"@ston reads the leading number", [] { return fn(OP_STON, s("12.5abc")); }, 12.5, EVAL_OK},
      {"@ston of text without a number", [] { return fn(OP_STON, s("abc")); }, 0, EVAL_OK},
      {"@ston of no text", [] { return fn(OP_STON, ref(0, 1)); }, 0, EVAL_OK},
      {"@eqs of equal texts", [] { return fn2(OP_EQS, s("abc"), ref(0, 0)); }, 1, EVAL_OK},
      {"@eqs is case-sensitive", [] { return fn2(OP_EQS, s("ABC"), ref(0, 0)); }, 0, EVAL_OK},
      {"@eqs of two missing texts", [] { return fn2(OP_EQS, ref(0, 1), ref(9, 9)); }, 1, EVAL_OK},
      {"@eqs of one missing text", [] { return fn2(OP_EQS, s(""), ref(9, 9)); }, 0, EVAL_OK},
  });
}

}  // namespace
