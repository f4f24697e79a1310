// Evaluation through the command language: lines as the user types them, each
// followed by the recalculation the command loop makes, and the values, texts,
// error states and messages they leave behind.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include "eval_trees.h"
#include "fake_ui.h"
#include "formula/eval_functions.h"
#include "formula/lexer.h"

namespace {

// The expected state of one cell after the last line of a case. A NaN value accepts whatever NaN
// the cell holds, and a null label differs from an empty one: a failed @date leaves "", a failed
// constant @fmt leaves no label.
struct Expect {
  int row, col;
  double value;
  int error;
  const char *label;  // null: the cell has no label
};

// One row of a test table: the lines run in order on an empty sheet with a recalculation after
// each, and the cells and messages are checked once at the end.
struct LineCase {
  const char *name;
  std::vector<const char *> lines;
  std::vector<Expect> cells;
  std::vector<std::string> messages;  // every message, in order
};

// Works on the program's shared line buffer, so the position is set back to 0 for each line. Text
// longer than the buffer would be cut by snprintf.
void run_line(const char *text) {
  snprintf(line_buf, LINE_BUF_SIZE, "%s", text);
  line_pos = 0;
  parse_line();
  recalc();
}

class EvalLines : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_sheet();
    // The lines under test switch these options on with set, so they are put back to 0 before and
    // after each test.
    extfun = 0;
    rndinfinity = 0;
    // The expected seconds hold for UTC, so the zone is fixed whatever the machine uses. tzset
    // makes the C library take up the new TZ, and the time cache is cleared after that so nothing
    // worked out for the former zone remains.
    setenv("TZ", "UTC0", 1);
    tzset();
    clear_time_cache();
  }
  void TearDown() override {
    extfun = 0;
    rndinfinity = 0;
    // Set by the prescale case; left as it is, it would scale the whole numbers typed in later
    // tests.
    prescale = 1.0;
    // Checks the structure of the table after the lines of the whole test, also where the values
    // came out right.
    EXPECT_EQ("", check_table_invariants());
  }
  static void check(const std::vector<LineCase> &cases) {
    for (const LineCase &c : cases) {
      SCOPED_TRACE(c.name);
      reset_sheet();
      // Cleared for each case, since the one with set rndinfinity would otherwise change the
      // rounding in the cases after it.
      rndinfinity = 0;
      for (const char *line : c.lines)
        run_line(line);
      for (const Expect &e : c.cells) {
        SCOPED_TRACE(testing::Message() << "cell " << column_name(e.col) << e.row);
        Cell *cell = cell_peek(e.row, e.col);
        // A missing cell ends check() here, because the comparisons below read through the
        // pointer; the remaining cases of the table are then not run.
        ASSERT_NE(nullptr, cell);
        // NaN compares unequal to everything, itself included, so it needs a test of its own.
        if (std::isnan(e.value)) {
          EXPECT_TRUE(std::isnan(cell->value)) << cell->value;
        } else {
          EXPECT_DOUBLE_EQ(e.value, cell->value);
        }
        EXPECT_EQ(e.error, cell->error);
        if (e.label) {
          ASSERT_NE(nullptr, cell->label);
          EXPECT_STREQ(e.label, cell->label);
        } else {
          EXPECT_EQ(nullptr, cell->label);
        }
      }
      // The whole list is compared, so an empty one states that the case gave no message, and a
      // repeated or extra message fails.
      EXPECT_EQ(c.messages, fake_ui.messages);
    }
  }
};

// Division by zero gives the value 0 and EVAL_ERROR, and the calculation goes on: 1/0+@max(1,2)
// shows 2 but stays in error. A cell that merely refers to one in error becomes EVAL_INVALID, so
// A0+1 with a failed A0 is 1 and invalid. An empty cell such as B9 counts as 0.
TEST_F(EvalLines, NumericFormulas) {
  // Some results follow from rules that are easy to break. The minus binds tighter than the power,
  // so -2^2 is 4. @rnd sends halves to the even neighbour, 2.5 to 2 and 3.5 to 4. @vlookup(4,
  // A0:B9, 1) finds no 4 among 1, 3, 5, 7, stops at the 3 in row 1 and takes B1, which is 30.
  // @index counts from 1, so the third cell holds 5.
  check({
      {"division by zero", {"let A0 = 1/0", "let A1 = 5%0"}, {{0, 0, 0, EVAL_ERROR, nullptr}, {1, 0, 0, EVAL_ERROR, nullptr}}, {}},
      {"a reference to a cell in error", {"let A0 = 1/B9", "let A1 = A0+1"},
       {{0, 0, 0, EVAL_ERROR, nullptr}, {1, 0, 1, EVAL_INVALID, nullptr}}, {}},
      {"an error before @max stays", {"let A0 = 1/0+@max(1,2)"}, {{0, 0, 2, EVAL_ERROR, nullptr}}, {}},
      {"an error before @min stays", {"let A0 = @sqrt(-1)+@min(1,2)"}, {{0, 0, NAN, EVAL_ERROR, nullptr}}, {}},
      {"a cell in error before a lookup stays",
       {"let A0 = 1", "let B0 = 10", "let C9 = 1/0", "let D0 = C9+@lookup(1,A0:A1)"},
       {{0, 3, 10, EVAL_INVALID, nullptr}}, {}},
      {"an error inside @max stays", {"let A0 = @max(1/0,2)"}, {{0, 0, 2, EVAL_ERROR, nullptr}}, {}},
      {"@rnd to even", {"let A0 = @rnd(2.5)", "let A1 = @rnd(3.5)"},
       {{0, 0, 2, EVAL_OK, nullptr}, {1, 0, 4, EVAL_OK, nullptr}}, {}},
      {"@rnd up after set rndinfinity", {"set rndinfinity", "let A0 = @rnd(2.5)"}, {{0, 0, 3, EVAL_OK, nullptr}}, {}},
      {"@pmt at rate 0 spreads the principal", {"let A0 = @pmt(1000, 0, 12)"}, {{0, 0, 1000.0 / 12, EVAL_OK, nullptr}}, {}},
      {"@avg, @prod and @stddev of nothing", {"let A0 = @avg(C0:C9)", "let A1 = @prod(C0:C9)", "let A2 = @stddev(C0:C9)"},
       {{0, 0, 0, EVAL_OK, nullptr}, {1, 0, 1, EVAL_OK, nullptr}, {2, 0, 0, EVAL_OK, nullptr}}, {}},
      {"-2^2 is 4", {"let A0 = -2^2"}, {{0, 0, 4, EVAL_OK, nullptr}}, {}},
      {"<= is not greater", {"let A0 = 2 <= 2", "let A1 = 3 <> 3"},
       {{0, 0, 1, EVAL_OK, nullptr}, {1, 0, 0, EVAL_OK, nullptr}}, {}},
      {"the conditional", {"let B0 = 4", "let A0 = B0 > 3 ? 10 : 20"}, {{0, 0, 10, EVAL_OK, nullptr}}, {}},
      {"@index and @vlookup", {"let A0 = 1", "let A1 = 3", "let A2 = 5", "let A3 = 7", "let B2 = 50",
                                "let B1 = 30", "let C0 = @vlookup(4, A0:B9, 1)", "let C1 = @index(3, A0:A9)"},
       {{0, 2, 30, EVAL_OK, nullptr}, {1, 2, 5, EVAL_OK, nullptr}}, {}},
      {"@nval", {"let B3 = 8", "let A0 = @nval(\"b\", 3)", "let A1 = @nval(\"abc\", 3)"},
       {{0, 0, 8, EVAL_OK, nullptr}, {1, 0, 0, EVAL_OK, nullptr}}, {}},
      {"a matrix function is kept with an error", {"let A0 = @matrix_trans(B0:C1, D0:E1)"},
       {{0, 0, 0, EVAL_ERROR, nullptr}}, {}},
  });
}

// A value that is no finite number is an error, whichever way it came; a result
// that underflows to 0 or a subnormal is no error; a negative zero is 0.
TEST_F(EvalLines, ResultsThatAreNoNumber) {
  // The limits are those of a double. 1e308*10 lies above the largest, about 1.8e308, and becomes
  // infinite; 0.5^2000 is about 1e-602, below the smallest subnormal, so 2+0 remains; @exp(-720)
  // is about 2e-313, subnormal but not 0. Infinity minus infinity is NaN, and that cell is
  // EVAL_INVALID, not EVAL_ERROR, because the error came from A1.
  check({
      {"NaN from @round", {"let A0 = @round(1.5,400)"}, {{0, 0, NAN, EVAL_ERROR, nullptr}}, {}},
      {"overflow in the arithmetic", {"let A0 = 1e308*10"}, {{0, 0, INFINITY, EVAL_ERROR, nullptr}}, {}},
      {"an infinite constant", {"let A0 = 1e999"}, {{0, 0, INFINITY, EVAL_ERROR, nullptr}}, {}},
      {"NaN from an infinite cell", {"let A1 = 1e308*10", "let A0 = A1-A1"}, {{0, 0, NAN, EVAL_INVALID, nullptr}}, {}},
      {"a formula that overflows on recalculation", {"let B0 = 1e300", "let A0 = B0*B0"},
       {{0, 0, INFINITY, EVAL_ERROR, nullptr}}, {}},
      {"overflow of @exp", {"let A0 = @exp(800)"}, {{0, 0, INFINITY, EVAL_ERROR, nullptr}}, {}},
      {"underflow of a power", {"let A0 = 2+0.5^2000"}, {{0, 0, 2, EVAL_OK, nullptr}}, {}},
      {"underflow of @exp", {"let B0 = 800", "let A0 = 2+@exp(-B0)"}, {{0, 0, 2, EVAL_OK, nullptr}}, {}},
      {"a subnormal result", {"let A0 = @exp(-720)"}, {{0, 0, exp(-720.0), EVAL_OK, nullptr}}, {}},
      {"a pole is still an error", {"let A0 = @ln(0)"}, {{0, 0, -INFINITY, EVAL_ERROR, nullptr}}, {}},
  });
  // -0 is kept as 0: the display, the listing and the saved value say 0.
  const char *negative_zeros[] = {"let A0 = @rnd(-0.4)", "let A0 = @ceil(-0.5)", "let A0 = -0",
                                  "let B0 = 0.25", "let A0 = @ceil(-B0)"};
  // The sheet is not reset between these lines: the last one needs the B0 set before it, and A0 is
  // checked again after B0 is typed. @ceil(-B0) rounds -0.25 up to a negative zero from a cell's
  // value, not from a constant.
  for (const char *line : negative_zeros) {
    SCOPED_TRACE(line);
    run_line(line);
    EXPECT_EQ(0.0, cell_peek(0, 0)->value);
    // Negative zero equals 0.0 in a comparison, so the line above cannot notice it; the sign bit
    // has to be looked at.
    EXPECT_FALSE(std::signbit(cell_peek(0, 0)->value));
  }
}

TEST_F(EvalLines, DatesAndTimes) {
  // @dts(2, 29, 1996) is 9555 days after the start of 1970, times 86400 seconds: 825552000. The
  // year after is no leap year, so the same day is refused. Two-digit years in a literal fall in
  // this century: 00 is 2000 and 69 is 2069, beyond the range of 32-bit seconds. @tts(23, 59, 59)
  // is 86399, and hour 24 is an error.
  check({
      {"@dts in 1996", {"let A0 = @dts(2, 29, 1996)"}, {{0, 0, 825552000, EVAL_OK, nullptr}}, {}},
      {"@dts of a common year", {"let A0 = @dts(2, 29, 1997)"}, {{0, 0, 0, EVAL_ERROR, nullptr}},
       {"@dts: invalid argument"}},
      {"@dts in 2000", {"let A0 = @dts(1, 1, 2000)"}, {{0, 0, 946684800, EVAL_OK, nullptr}}, {}},
      {"a date literal in 2000", {"let A0 = 2_29_00"}, {{0, 0, 951782400, EVAL_OK, nullptr}}, {}},
      {"a date literal after 2038", {"let A0 = 1_1_69", "let A1 = @year(A0)"},
       {{0, 0, 3124224000.0, EVAL_OK, nullptr}, {1, 0, 2069, EVAL_OK, nullptr}}, {}},
      {"@tts", {"let A0 = @tts(23, 59, 59)", "let A1 = @tts(24, 0, 0)"},
       {{0, 0, 86399, EVAL_OK, nullptr}, {1, 0, 0, EVAL_ERROR, nullptr}}, {"@tts: Invalid argument"}},
      {"@date", {"label A0 = @date(0)"}, {{0, 0, 0, EVAL_OK, "Thu Jan  1 00:00:00 1970"}}, {}},
      // arguments that are no time or no int are errors, not the nearest value
      {"@year beyond any time", {"let A0 = @year(1e17)"}, {{0, 0, 0, EVAL_ERROR, nullptr}}, {}},
      {"@year of NaN", {"let A0 = @year(@sqrt(-1))"}, {{0, 0, 0, EVAL_ERROR, nullptr}}, {}},
      {"@hour beyond 64 bits", {"let A0 = @hour(1e300)"}, {{0, 0, 0, EVAL_ERROR, nullptr}}, {}},
      {"@dts of a year beyond an int", {"let A0 = @dts(12,31,1e300)"}, {{0, 0, 0, EVAL_ERROR, nullptr}},
       {"@dts: invalid argument"}},
      {"@dts of a NaN day", {"let A0 = @dts(1,@ln(-1),2000)"}, {{0, 0, 0, EVAL_ERROR, nullptr}},
       {"@dts: invalid argument"}},
      {"@tts of a NaN hour", {"let A0 = @tts(@sqrt(-1),0,0)"}, {{0, 0, 0, EVAL_ERROR, nullptr}},
       {"@tts: Invalid argument"}},
      // a constant that failed stays a formula, whose evaluation leaves an empty text
      {"@date beyond any time", {"label A0 = @date(1e300)"}, {{0, 0, 0, EVAL_ERROR, ""}}, {}},
  });
}

TEST_F(EvalLines, StringFormulas) {
  // @substr counts from 1 and includes both ends, so 2 to 4 of hello is ell; a start past the end
  // leaves no label and is no error. A3 of the failed @fmt case shows 0.00 because 1/B0 has the
  // finite value 0, which is formatted although the cell is in error; the other three hold NaN or
  // infinity and get no text.
  check({
      {"concatenation with an empty cell", {"label A0 = \"a\"#B0"}, {{0, 0, 0, EVAL_OK, "a"}}, {}},
      {"a number is no text", {"let B0 = 5", "label A0 = B0"}, {{0, 0, 0, EVAL_OK, nullptr}}, {}},
      {"@substr", {"label A0 = @substr(\"hello\",2,4)", "label A1 = @substr(\"abc\",4,9)"},
       {{0, 0, 0, EVAL_OK, "ell"}, {1, 0, 0, EVAL_OK, nullptr}}, {}},
      {"@upper and @capital", {"label A0 = @upper(\"Ab1\")", "label A1 = @capital(\"o'neil\")"},
       {{0, 0, 0, EVAL_OK, "AB1"}, {1, 0, 0, EVAL_OK, "O'Neil"}}, {}},
      {"@coltoa", {"label A0 = @coltoa(25)"}, {{0, 0, 0, EVAL_OK, "AA"}}, {}},
      {"@fmt", {"label A0 = @fmt(\"%.1f%%\", 12.34)"}, {{0, 0, 0, EVAL_OK, "12.3%"}}, {}},
      {"@fmt of a number that failed is an error, not \"-nan\" or \"inf\"",
       {"label A0 = @fmt(\"%5.1f\",@sqrt(-1))", "label A1 = @fmt(\"%5.1f\",1e308*10)",
        "label A2 = @fmt(\"%g\",-1e308*10)", "let B0 = 0", "label A3 = @fmt(\"%.2f\",1/B0)"},
       {{0, 0, 0, EVAL_ERROR, nullptr}, {1, 0, 0, EVAL_ERROR, nullptr},
        {2, 0, 0, EVAL_ERROR, nullptr}, {3, 0, 0, EVAL_ERROR, "0.00"}},
       {}},
      // once when assigned, then in both sweeps (the first finds the text new)
      {"@ext while disabled", {"label A0 = @ext(\"echo\", 1)"}, {{0, 0, 0, EVAL_OK, ""}},
       {"Warning: external functions disabled; using null value",
        "Warning: external functions disabled; using null value",
        "Warning: external functions disabled; using null value"}},
      {"a string formula follows its cells", {"label B0 = \"x\"", "label A0 = B0#\"y\"", "label B0 = \"z\""},
       {{0, 0, 0, EVAL_OK, "zy"}}, {}},
  });
}

TEST_F(EvalLines, ExternalFunctionThroughTheShell) {
  run_line("set extfun");
  run_line("label A0 = @ext(\"echo\", 3)");
  // echo ends its output with a newline, which must not reach the label.
  EXPECT_STREQ("3", cell_peek(0, 0)->label);
  // Drops the earlier messages so that the first one read below belongs to A1.
  fake_ui_reset();
  // A string cell that stays in error with the same text has not changed.
  run_line("label A1 = @ext(\"\", 1)");
  EXPECT_EQ(EVAL_ERROR, cell_peek(1, 0)->error);
  EXPECT_EQ("Warning: external function given null command name", fake_ui.messages.at(0));
  EXPECT_EQ("Warning: external function given null command name", fake_ui_last_message());
}

TEST_F(EvalLines, Assignments) {
  // With prescale a whole number is taken as hundredths, 1234 as 12.34, while a number typed with
  // a decimal point stays as it is. Text assigned to a numeric cell is refused with a message, and
  // the old formula goes on working: B0+1 is 3.
  check({
      {"prescale", {"set prescale", "let A0 = 1234", "let A1 = 1234.5"},
       {{0, 0, 12.34, EVAL_OK, nullptr}, {1, 0, 1234.5, EVAL_OK, nullptr}}, {}},
      {"text in a numeric formula", {"let A0 = B0+1", "let B0 = 2", "let A0 = \"text\""},
       {{0, 0, 3, EVAL_OK, nullptr}}, {"Illegal numeric expression"}},
  });
  // Until the next recalculation the refused line leaves its error state.
  reset_sheet();
  run_line("let A0 = B0+1");
  // Done by hand because run_line would recalculate, and that evaluates the old formula again and
  // clears the error state to be seen here.
  snprintf(line_buf, LINE_BUF_SIZE, "let A0 = \"text\"");
  line_pos = 0;
  parse_line();
  EXPECT_EQ(EVAL_ERROR, cell_peek(0, 0)->error);
  EXPECT_NE(nullptr, cell_peek(0, 0)->expr);
  reset_sheet();
  run_line("leftstring A0 = B0#\"x\"");
  EXPECT_TRUE(cell_peek(0, 0)->flags & CELL_LEFT);
  run_line("rightstring A0 = B0#\"x\"");
  // rightstring has to clear the flag leftstring set, since right alignment is the absence of both
  // flags.
  EXPECT_FALSE(cell_peek(0, 0)->flags & (CELL_LEFT | CELL_CENTRE));
  EXPECT_TRUE(cell_peek(0, 0)->expr != nullptr);
}

TEST_F(EvalLines, Recalculation) {
  // A sweep by rows computes A1 first and then A2 from the new A1, so each sweep adds 2 to both:
  // they are 1 and 2 after the first and 19 and 20 after the tenth. A cycle does not settle, so
  // the iteration count is what ends it.
  check({
      {"a cycle", {"let A1 = A2+1", "let A2 = A1+1"},
       {{1, 0, 19, EVAL_OK, nullptr}, {2, 0, 20, EVAL_OK, nullptr}},
       {"Still changing after 9 iterations"}},
      {"a cycle with one iteration", {"set iterations = 1", "let A1 = A2+1", "let A2 = A1+1"},
       {{1, 0, 1, EVAL_OK, nullptr}, {2, 0, 2, EVAL_OK, nullptr}}, {}},
      {"an iteration count of 0", {"set iterations = 0"}, {}, {"iteration count must be at least 1"}},
  });
  reset_sheet();
  run_line("let B1 = 1");
  run_line("let A1 = B1*2");
  run_line("let A0 = A1");
  run_line("let B1 = 2");
  // A0 stands above A1 and is computed first. The first sweep gives A1 the value 4 while A0 still
  // copies the old 2, the second brings A0 to 4, and the third finds nothing changed and ends the
  // recalculation.
  EXPECT_EQ(3, numiter);
  EXPECT_EQ(4, cell_peek(0, 0)->value);
  // By columns A1 comes before B0, which then sees its new value at once.
  reset_sheet();
  run_line("set bycols");
  run_line("let B0 = A1");
  run_line("let A1 = C2");
  run_line("let C2 = 7");
  // The first sweep sets A1 and then B0 to 7, and the second finds no change. By rows B0 would
  // come before A1 and a third sweep would be needed, so the count shows the order in use.
  EXPECT_EQ(2, numiter);
  EXPECT_EQ(7, cell_peek(0, 1)->value);
}

}  // namespace
