// Random but well-formed formula lines through the command language, each
// followed by a recalculation: nothing crashes, every cell ends in a known error
// state, and with floating-point traps enabled every fault is caught by the
// recovery point of the cell (run under the sanitizers to catch the rest).
#include <gtest/gtest.h>
#include <cfenv>
#include <random>
#include <string>
#include "eval_trees.h"
#include "fake_ui.h"
#include "formula/lexer.h"

namespace {

// The leaves mix range limits with references and text. 1e308 overflows when multiplied by 12,
// 1e-320 is subnormal, 9e999 exceeds a double, and 2147483648 is one past the largest 32-bit
// signed integer.
const char *const VALUES[] = {"0", "1", "-1", "1e308", "1e-320", "9e999", "2.5", "A0", "B1", "C2", "$A$3",
                              "\"\"", "\"abc\"", "\"%f\"", "\"%g%%\"", "\"b\"", "1_1_2000", "2_30_99", "pi",
                              "12", "-7", "86400", "2147483648"};
const char *const OPERATORS[] = {"+", "-", "*", "/", "%", "^", "#", "<", ">", "<=", "!=", "=", "&", "|"};
// Function names carry their opening parenthesis, and formula() adds the arguments and the closing
// one.
const char *const ONE_ARG[] = {"@abs(", "@acos(", "@asin(", "@atan(", "@ceil(", "@cos(", "@exp(", "@fabs(",
                               "@floor(", "@ln(", "@log(", "@sin(", "@sqrt(", "@tan(", "@dtr(", "@rtd(",
                               "@rnd(", "@hour(", "@minute(", "@second(", "@month(", "@day(", "@year(",
                               "@date(", "@upper(", "@lower(", "@capital(", "@ston(", "@coltoa("};
const char *const TWO_ARGS[] = {"@atan2(", "@hypot(", "@pow(", "@round(", "@fmt(", "@eqs(",
                                "@nval(", "@sval(", "@max(", "@min(", "@ext("};
const char *const THREE_ARGS[] = {"@if(", "@pv(", "@fv(", "@pmt(", "@dts(", "@tts(", "@substr("};
const char *const BARE[] = {"@sum(A0:C3)", "@prod(A0:C3)", "@avg(B0:A9)", "@count(A0:A9)", "@stddev(A0:C3)",
                            "@max(A0:C3)", "@min(C3:A0)", "@myrow", "@mycol", "@numiter", "@now",
                            "@matrix_inv(A0:B1, C0:D1)"};
// The lines keep overwriting the same eight cells, which include every cell named in VALUES.
// References therefore hit live formulas, and a cell can come to depend on itself.
const char *const HEADS[] = {"let A0 = ", "let B1 = ", "label A1 = ", "leftstring C2 = ",
                             "rightstring A3 = ", "let C3 = ", "let A5 = ", "label B2 = "};

// N is deduced from the array, so the index stays in range when entries are added to a list.
template <size_t N>
const char *pick(std::mt19937 &rng, const char *const (&list)[N]) {
  return list[rng() % N];
}

// Recursion ends at depth 0, and earlier in about a quarter of the calls, so nesting is bounded by
// the starting depth. Operands are joined without parentheses, which also exercises operator
// precedence.
std::string formula(std::mt19937 &rng, int depth) {
  if (depth <= 0 || rng() % 4 == 0)
    return pick(rng, VALUES);
  int d = depth - 1;
  switch (rng() % 9) {
  case 0: case 1: return formula(rng, d) + pick(rng, OPERATORS) + formula(rng, d);
  case 2: return "(" + formula(rng, d) + ")";
  case 3: return pick(rng, ONE_ARG) + formula(rng, d) + ")";
  case 4: return pick(rng, TWO_ARGS) + formula(rng, d) + "," + formula(rng, d) + ")";
  case 5: return pick(rng, THREE_ARGS) + formula(rng, d) + "," + formula(rng, d) + "," + formula(rng, d) + ")";
  case 6: return pick(rng, BARE);
  // The range argument is fixed text because a random formula there would not be well formed.
  case 7: {
    const char *const keyed[] = {"@index(", "@stindex(", "@lookup("};
    return pick(rng, keyed) + formula(rng, d) + ",A0:A5)";
  }
  default: {
    const char *const keyed[] = {"@hlookup(", "@vlookup("};
    return pick(rng, keyed) + formula(rng, d) + ",A0:C3," + formula(rng, d) + ")";
  }
  }
}

void run_line(const std::string &line) {
  // The line goes through "%s" because generated formulas contain percent signs of their own.
  // Anything beyond LINE_BUF_SIZE is cut off.
  snprintf(line_buf, LINE_BUF_SIZE, "%s", line.c_str());
  line_pos = 0;
  parse_line();
  recalc();
}

// Returns the name of the first cell whose state lies above EVAL_INVALID, or an empty string, so a
// failed assertion prints the offending cell.
std::string bad_error_state() {
  for (int r = 0; r <= table.last_row; r++)
    for (int c = 0; c <= table.last_col; c++)
      if (cell_peek(r, c) && cell_peek(r, c)->error > EVAL_INVALID)
        return std::string(column_name(c)) + std::to_string(r);
  return "";
}

// Floating-point exceptions that can trap; inexact results are everywhere.
const int TRAPS = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

struct EvalRandomLines : ::testing::Test {
  void SetUp() override {
    reset_sheet();
    extfun = 0;  // @ext only warns: no commands are run
  }
  // Runs even when an assertion ends the test early, so enabled traps cannot reach later tests.
  void TearDown() override { fedisableexcept(FE_ALL_EXCEPT); }
};

TEST_F(EvalRandomLines, EveryLineComesBack) {
  // The fixed seed makes a failure repeatable with the same build.
  std::mt19937 rng(11);
  for (int round = 0; round < 5; round++) {
    reset_sheet();
    for (int i = 0; i < 2000; i++) {
      run_line(pick(rng, HEADS) + formula(rng, 5));
      fake_ui_reset();
    }
    ASSERT_EQ("", check_table_invariants());
    ASSERT_EQ("", bad_error_state());
  }
}

TEST_F(EvalRandomLines, EveryTrappedFaultIsCaughtInItsCell) {
  std::mt19937 rng(13);
  long faults = 0;
  for (int round = 0; round < 5; round++) {
    reset_sheet();
    for (int i = 0; i < 2000; i++) {
      fake_ui_reset();
      // Enabled anew for each line, since the previous one may have left the traps masked.
      feenableexcept(TRAPS);
      // The steps of run_line are written out here because the trap mask must be read between
      // parsing and recalculation.
      snprintf(line_buf, LINE_BUF_SIZE, "%s", (pick(rng, HEADS) + formula(rng, 5)).c_str());
      line_pos = 0;
      parse_line();
      int traps = fegetexcept();  // a fault caught while scanning a number may have masked them
      recalc();
      ASSERT_EQ(traps, fegetexcept());  // recovering from faults keeps the traps as they were
      for (const std::string &m : fake_ui.messages)
        faults += m.rfind("Floating point exception ", 0) == 0;
    }
    ASSERT_EQ("", check_table_invariants());
    ASSERT_EQ("", bad_error_state());
  }
  // Guards against an empty success: if the traps never fired, the other checks would still pass.
  EXPECT_GT(faults, 1000);
}

}  // namespace
