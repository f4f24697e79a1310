// String evaluation: constants, concatenation, references, the conditional and
// the string functions, and @ext through the shell with its shared result.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include "eval_trees.h"
#include "fake_ui.h"

using namespace tree;

namespace {

// Evaluates small trees as text and checks three things: the text, whether there is one at all,
// and the error state left behind. Most tests hand tables of cases to check_cases(), which calls
// each builder only when its turn comes and passes the tree to eval_string_and_free(). The
// EvalString fixture resets the sheet before each test. ExternalFunction extends it for @ext,
// which runs real shell commands and keeps its last line in the shared ext_result, so there the
// order of calls within a test matters.
struct StringCase {
  const char *name;
  std::function<ExprNode *()> build;
  const char *text;  // null: no text expected
  int error;
};

void check_cases(const std::vector<StringCase> &cases) {
  for (const StringCase &c : cases) {
    // Failures are reported from the shared lines below, so the trace is what tells the cases
    // apart.
    SCOPED_TRACE(c.name);
    StringResult r = eval_string_and_free(c.build());
    // No text and an empty text are different results: a case expecting "" fails if the evaluator
    // returns null.
    if (c.text) {
      EXPECT_FALSE(r.null);
      EXPECT_EQ(c.text, r.text);
    } else {
      EXPECT_TRUE(r.null) << r.text;
    }
    EXPECT_EQ(c.error, r.error);
  }
}

class EvalString : public ::testing::Test {
 protected:
  void SetUp() override { reset_sheet(); }
};

TEST_F(EvalString, OperatorsAndReferences) {
  put_text(0, 0, "left");
  put_value(0, 1, 5);
  // Cell (0,0) holds text, (0,1) only a number and (9,9) nothing; the last two both count as no
  // text. Concatenation treats one missing side as empty and gives null only when both are
  // missing.
  check_cases({
      {"a constant", [] { return s("abc"); }, "abc", EVAL_OK},
      {"a label", [] { return ref(0, 0); }, "left", EVAL_OK},
      {"a number is not text", [] { return ref(0, 1); }, nullptr, EVAL_OK},
      {"concatenation", [] { return op(OP_CONCAT, s("a"), ref(0, 0)); }, "aleft", EVAL_OK},
      {"concatenation with an empty cell", [] { return op(OP_CONCAT, s("a"), ref(9, 9)); }, "a", EVAL_OK},
      {"concatenation of two missing texts", [] { return op(OP_CONCAT, ref(9, 9), ref(0, 1)); }, nullptr, EVAL_OK},
      {"fixed", [] { return fn(OP_FIXED, s("x")); }, "x", EVAL_OK},
      {"conditional, then", [] { return cond(n(1), s("yes"), s("no")); }, "yes", EVAL_OK},
      {"@if, else", [] { return iff(n(0), s("yes"), s("no")); }, "no", EVAL_OK},
      {"the unchosen branch is not evaluated",
       [] { return cond(n(1), s("yes"), fn(OP_SVAL, ref(9, 9))); }, "yes", EVAL_OK},
      {"null tree", [] { return nullptr; }, nullptr, EVAL_OK},
  });
}

TEST_F(EvalString, IllegalKindsAreRefused) {
  // expr_illegal is a running counter shared between tests, so it is zeroed to make the count of 1
  // below exact.
  expr_illegal = 0;
  StringResult r = eval_string_and_free(op(OP_ADD, n(1), n(2)));
  EXPECT_TRUE(r.null);
  // A refused kind shows in the counter and the message, while eval_error stays as it was.
  EXPECT_EQ(EVAL_OK, r.error);
  EXPECT_EQ(1, expr_illegal);
  EXPECT_EQ(std::vector<std::string>{"Illegal string expression"}, fake_ui.messages);
}

// The reverse of the refused kinds above: a matrix function sets eval_error but is not counted as
// illegal.
TEST_F(EvalString, MatrixFunctionsHaveNoText) {
  expr_illegal = 0;
  StringResult r = eval_string_and_free(op(OP_MATRIX_TRANS, rng(OP_SUM, 0, 0, 1, 1), rng(OP_SUM, 2, 2, 3, 3)));
  EXPECT_TRUE(r.null);
  EXPECT_EQ(EVAL_ERROR, r.error);
  EXPECT_EQ(0, expr_illegal);
}

TEST_F(EvalString, Substrings) {
  // Positions count from 1 and both ends are included, so 2 to 4 of "hello" is "ell". Fractions
  // are dropped: 2.9 and 3.9 become 2 and 3. An end past the text is cut back, but a start of 0
  // gives an empty text instead of moving up to 1.
  auto sub = [](const char *text, double a, double b) { return fn3(OP_SUBSTR, OP_ARGS, s(text), n(a), n(b)); };
  check_cases({
      {"middle", [&] { return sub("hello", 2, 4); }, "ell", EVAL_OK},
      {"end beyond the text", [&] { return sub("hello", 2, 99); }, "ello", EVAL_OK},
      {"start at 0", [&] { return sub("abc", 0, 2); }, "", EVAL_OK},
      {"last character", [&] { return sub("abc", 3, 3); }, "c", EVAL_OK},
      {"start beyond the text", [&] { return sub("abc", 4, 9); }, "", EVAL_OK},
      {"end before start", [&] { return sub("abc", 3, 2); }, "", EVAL_OK},
      {"positions truncated", [&] { return sub("abcdef", 2.9, 3.9); }, "bc", EVAL_OK},
      {"huge positions", [&] { return sub("abc", -1e300, 1e300); }, "", EVAL_OK},
      {"NaN positions", [&] { return sub("abc", NAN, NAN); }, "", EVAL_OK},
      {"no text", [] { return fn3(OP_SUBSTR, OP_ARGS, ref(9, 9), n(1), n(2)); }, nullptr, EVAL_OK},
  });
}

TEST_F(EvalString, Formats) {
  // A format needs exactly one floating-point conversion; "%%" does not count as one. A refused
  // format or a value that is not finite gives null with EVAL_ERROR, while a missing format gives
  // null with EVAL_OK. In "[%-8.3e]" the result 1.234e+03 is 9 characters long, so the width of 8
  // adds no padding.
  auto fmt = [](const char *f, double x) { return fn2(OP_FMT, s(f), n(x)); };
  check_cases({
      {"fixed point", [&] { return fmt("%.2f", 3.14159); }, "3.14", EVAL_OK},
      {"text around, flags and width", [&] { return fmt("[%-8.3e]", 1234.5); }, "[1.234e+03]", EVAL_OK},
      {"percent signs", [&] { return fmt("%g%%", 50); }, "50%", EVAL_OK},
      {"an integer conversion is refused", [&] { return fmt("%d", 1); }, nullptr, EVAL_ERROR},
      {"a string conversion is refused", [&] { return fmt("%s", 1); }, nullptr, EVAL_ERROR},
      {"two conversions are refused", [&] { return fmt("%f %f", 1); }, nullptr, EVAL_ERROR},
      {"no conversion is refused", [&] { return fmt("text", 1); }, nullptr, EVAL_ERROR},
      {"a length modifier is refused", [&] { return fmt("%Lf", 1); }, nullptr, EVAL_ERROR},
      {"a huge width is refused", [&] { return fmt("%99999999999f", 1); }, nullptr, EVAL_ERROR},
      {"a trailing percent is refused", [&] { return fmt("%f %", 1); }, nullptr, EVAL_ERROR},
      {"NaN gives no text", [&] { return fmt("%5.1f", NAN); }, nullptr, EVAL_ERROR},
      {"an infinity gives no text", [&] { return fmt("%5.1f", INFINITY); }, nullptr, EVAL_ERROR},
      {"minus infinity gives no text", [&] { return fmt("%e", -INFINITY); }, nullptr, EVAL_ERROR},
      {"no format", [] { return fn2(OP_FMT, ref(9, 9), n(1)); }, nullptr, EVAL_OK},
  });
}

TEST_F(EvalString, FormatOutputIsCutAt1023Characters) {
  StringResult r = eval_string_and_free(fn2(OP_FMT, s("%999f"), n(1)));
  // The width pads "1.000000" to 999 characters, which still fits under the limit.
  EXPECT_EQ(999u, r.text.size());
  r = eval_string_and_free(fn2(OP_FMT, s("%999f%999f"), n(1)));
  EXPECT_TRUE(r.null);  // two conversions
  // 1100 letters and the 8 characters of "1.000000" would make 1108, so the output is cut inside
  // the letters and the number is lost without an error.
  std::string wide(1100, 'x');
  r = eval_string_and_free(fn2(OP_FMT, s((wide + "%f").c_str()), n(1)));
  EXPECT_EQ(1023u, r.text.size());
}

TEST_F(EvalString, LetterCase) {
  // @capital raises the first letter of each word and lowers the rest, unless the text has mixed
  // case: "mcDonald" keeps its D. An apostrophe starts a new word, a digit does not, so "4TH"
  // becomes "4th". Sigma takes its final form only at the end of a longer word; alone it stays the
  // ordinary one. When adding cases, note that a hex escape swallows any hex digits after it, so a
  // following letter a to f needs a split literal.
  check_cases({
      {"@upper", [] { return fn(OP_UPPER, s("Ab1")); }, "AB1", EVAL_OK},
      {"@lower", [] { return fn(OP_LOWER, s("Ab1")); }, "ab1", EVAL_OK},
      {"@upper of no text", [] { return fn(OP_UPPER, ref(9, 9)); }, nullptr, EVAL_OK},
      {"@capital of upper case", [] { return fn(OP_CAPITAL, s("HELLO WORLD")); }, "Hello World", EVAL_OK},
      {"@capital of lower case", [] { return fn(OP_CAPITAL, s("hello world")); }, "Hello World", EVAL_OK},
      {"@capital keeps mixed case", [] { return fn(OP_CAPITAL, s("mcDonald")); }, "McDonald", EVAL_OK},
      {"@capital after an apostrophe", [] { return fn(OP_CAPITAL, s("o'neil")); }, "O'Neil", EVAL_OK},
      {"@capital: digits belong to words", [] { return fn(OP_CAPITAL, s("4TH AVE")); }, "4th Ave", EVAL_OK},
      {"@capital of no text", [] { return fn(OP_CAPITAL, ref(9, 9)); }, nullptr, EVAL_OK},
      {"high bytes are left alone", [] { return fn(OP_UPPER, s("a\xe9z")); }, "A\xe9Z", EVAL_OK},
      {"Vietnamese", [] { return fn(OP_UPPER, s("ph\xe1\xbb\x9f ng\xc6\xb0\xe1\xbb\x9di")); },
       "PH\xe1\xbb\x9e NG\xc6\xaf\xe1\xbb\x9cI", EVAL_OK},  // phở người
      {"final sigma in @lower", [] { return fn(OP_LOWER, s("\xce\xa3\xce\x91\xce\xa3 \xce\xa3")); },
       "\xcf\x83\xce\xb1\xcf\x82 \xcf\x83", EVAL_OK},  // ΣΑΣ Σ -> σας σ
      {"final sigma in @capital", [] { return fn(OP_CAPITAL, s("\xce\x9f\xce\x94\xce\xa5\xce\xa3\xce\xa3\xce\x95\xce\xa5\xce\xa3.")); },
       "\xce\x9f\xce\xb4\xcf\x85\xcf\x83\xcf\x83\xce\xb5\xcf\x85\xcf\x82.", EVAL_OK},  // ΟΔΥΣΣΕΥΣ. -> Οδυσσευς.
      {"digraphs take their title form", [] { return fn(OP_CAPITAL, s("\xc7\x86ungla \xc7\x89ubav")); },
       "\xc7\x85ungla \xc7\x88ubav", EVAL_OK},  // ǆungla ǉubav -> ǅungla ǈubav
      {"schwa and micro", [] { return fn(OP_UPPER, s("\xc9\x99 \xc2\xb5")); }, "\xc6\x8f \xce\x9c", EVAL_OK},
  });
}

TEST_F(EvalString, ColumnLetters) {
  // The argument is one less than the zero-based column named: 0 gives column 1, "B", and 25 gives
  // column 26, "AA". So -1 is the lowest valid argument and 700, column 701, the highest. Outside
  // that the result is an empty text with EVAL_ERROR, not null.
  check_cases({
      {"@coltoa(0) names the next column", [] { return fn(OP_COLTOA, n(0)); }, "B", EVAL_OK},
      {"@coltoa(25)", [] { return fn(OP_COLTOA, n(25)); }, "AA", EVAL_OK},
      {"@coltoa(-1)", [] { return fn(OP_COLTOA, n(-1)); }, "A", EVAL_OK},
      {"@coltoa(700) is the last column", [] { return fn(OP_COLTOA, n(700)); }, "ZZ", EVAL_OK},
      {"@coltoa past ZZ", [] { return fn(OP_COLTOA, n(701)); }, "", EVAL_ERROR},
      {"@coltoa of a huge number", [] { return fn(OP_COLTOA, n(1e300)); }, "", EVAL_ERROR},
      {"@coltoa of a negative", [] { return fn(OP_COLTOA, n(-5)); }, "", EVAL_ERROR},
  });
}

// Switches real commands on for each test and off again after it, with no earlier result at either
// end.
class ExternalFunction : public EvalString {
 protected:
  void SetUp() override {
    EvalString::SetUp();
    forget_result();
    extfun = 1;
  }
  void TearDown() override {
    forget_result();
    extfun = 0;
  }
  // Clearing the pointer matters as much as freeing the text: a later call falls back on
  // ext_result when it is set.
  static void forget_result() {
    if (ext_result)
      zarnxfree(ext_result);
    ext_result = nullptr;
  }
  static StringResult ext(const char *command, double x) { return eval_string_and_free(fn2(OP_EXT, s(command), n(x))); }
};

TEST_F(ExternalFunction, RunsTheCommandWithItsArgument) {
  StringResult r = ext("echo", 3);
  // The argument is appended to the command, so the shell runs "echo 3".
  EXPECT_EQ("3", r.text);
  EXPECT_EQ(EVAL_OK, r.error);
  EXPECT_EQ(std::vector<std::string>{"Running external function..."}, fake_ui.notes);
  EXPECT_EQ(0, message_shown);
  ASSERT_NE(nullptr, ext_result);
  EXPECT_STREQ("3", ext_result);
}

TEST_F(ExternalFunction, TakesOnlyTheFirstLine) {
  // The argument lands behind the last echo, so the command prints three lines, of which only
  // "first" may come back. The doubled backslashes leave the line breaks for printf to expand.
  EXPECT_EQ("first", ext("printf 'first\\nsecond\\n'; echo", 2.5).text);
  EXPECT_EQ("2.5", ext("echo", 2.5).text);
}

TEST_F(ExternalFunction, LongLinesEnlargeTheSharedResult) {
  // The line is 302 characters long with the space and the argument. The short call after it must
  // return just "7", with nothing left over from the long text.
  std::string word(300, 'w');
  EXPECT_EQ(word + " 1", ext(("echo " + word).c_str(), 1).text);
  EXPECT_EQ("7", ext("echo", 7).text);
}

TEST_F(ExternalFunction, NothingReturnedKeepsThePreviousText) {
  ext("echo", 1);
  // Drops what the first call reported, so that the comparison below sees the warning of the
  // second alone.
  fake_ui_reset();
  StringResult r = ext("true", 0);
  EXPECT_EQ("1", r.text);
  EXPECT_EQ(EVAL_OK, r.error);
  EXPECT_EQ(std::vector<std::string>{"Warning: external function returned nothing"}, fake_ui.messages);
}

TEST_F(ExternalFunction, EmptyCommandIsAnError) {
  StringResult r = ext("", 1);
  EXPECT_EQ("", r.text);
  EXPECT_EQ(EVAL_ERROR, r.error);
  EXPECT_EQ(std::vector<std::string>{"Warning: external function given null command name"}, fake_ui.messages);
  // A command taken from an empty cell is no text at all, and fails just as the empty text does.
  r = eval_string_and_free(fn2(OP_EXT, ref(9, 9), n(1)));
  EXPECT_EQ(EVAL_ERROR, r.error);
}

// With calls disabled and no earlier result the answer is an empty text, not null. Once "4" has
// been stored, the disabled call returns it and ignores its own argument 9. Neither case is an
// error.
TEST_F(ExternalFunction, DisabledCallsUseThePreviousValue) {
  extfun = 0;
  StringResult r = ext("echo", 1);
  EXPECT_EQ("", r.text);
  EXPECT_EQ(EVAL_OK, r.error);
  EXPECT_EQ(std::vector<std::string>{"Warning: external functions disabled; using null value"}, fake_ui.messages);
  extfun = 1;
  ext("echo", 4);
  extfun = 0;
  fake_ui_reset();
  EXPECT_EQ("4", ext("echo", 9).text);
  EXPECT_EQ(std::vector<std::string>{"Warning: external functions disabled; using previous value"},
            fake_ui.messages);
}

TEST_F(ExternalFunction, ArgumentFirstThenCommand) {
  Cell *bad = put_value(0, 0, 1);
  bad->error = EVAL_ERROR;
  // The INVALID of the argument comes first; the empty command's ERROR wins.
  StringResult r = eval_string_and_free(fn2(OP_EXT, s(""), ref(0, 0)));
  EXPECT_EQ(EVAL_ERROR, r.error);
}

TEST_F(ExternalFunction, TooLongCommandIsRefused) {
  // The command is refused whole, unlike long @fmt output, which is cut and still returned.
  std::string command = "echo " + std::string(1100, 'x');
  StringResult r = ext(command.c_str(), 1);
  EXPECT_EQ("", r.text);
  EXPECT_EQ(EVAL_ERROR, r.error);
  EXPECT_EQ(std::vector<std::string>{"Warning: external function command too long"}, fake_ui.messages);
}

}  // namespace
