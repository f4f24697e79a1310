// Finding cells by position and by key: @index, @stindex, @lookup, @hlookup,
// @vlookup, @nval, @sval, and the expression type that picks the kind of key.
#include <gtest/gtest.h>
#include <functional>
#include "eval_trees.h"
#include "fake_ui.h"

using namespace tree;

namespace {

// A row of a lookup table. The tree comes from a function, not a stored pointer, because
// evaluation frees it: each case builds its own tree just before use, after the test has filled
// the sheet.
struct LookupCase {
  const char *name;
  std::function<ExprNode *()> build;
  double value;
  int error;
  const char *message;  // the one message expected, or null for none
};

// Builds, evaluates and frees one tree per case and compares value, error state and messages. The
// sheet is not reset between cases, so they all read the cells the calling test put down
// beforehand.
void check_cases(const std::vector<LookupCase> &cases) {
  for (const LookupCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Messages are cleared for each case; otherwise one refused range would make the cases after
    // it fail.
    fake_ui_reset();
    NumberResult r = eval_and_free(c.build());
    EXPECT_DOUBLE_EQ(c.value, r.value);
    EXPECT_EQ(c.error, r.error);
    // The whole list is compared, so a case without a message fails if anything is reported, and a
    // case with one fails if it is reported twice.
    std::vector<std::string> expected;
    if (c.message)
      expected.push_back(c.message);
    EXPECT_EQ(expected, fake_ui.messages);
  }
}

class EvalLookup : public ::testing::Test {
 protected:
  void SetUp() override { reset_sheet(); }
};

// Positions count from 1 in the direction the range runs: index 3 over rows 0 to 9 reads row 2,
// which holds 102, and index 2 along row 12 reads 201. A position outside the range is no error
// and gives 0, while a range with both several rows and several columns is refused with a message.
TEST_F(EvalLookup, IndexPicksByPosition) {
  for (int r = 0; r < 10; r++)
    put_value(r, 0, 100 + r);
  for (int c = 0; c < 4; c++)
    put_value(12, c, 200 + c);
  // Row 3 is reached by index 4. Its value 103 still comes through, and only the state turns
  // INVALID.
  lookup_cell(3, 0)->error = EVAL_ERROR;
  check_cases({
      {"in a column", [] { return ranged(OP_INDEX, n(3), 0, 0, 9, 0); }, 102, EVAL_OK, nullptr},
      {"in a row", [] { return ranged(OP_INDEX, n(2), 12, 0, 12, 3); }, 201, EVAL_OK, nullptr},
      {"index truncated", [] { return ranged(OP_INDEX, n(3.9), 0, 0, 9, 0); }, 102, EVAL_OK, nullptr},
      {"index 0", [] { return ranged(OP_INDEX, n(0), 0, 0, 9, 0); }, 0, EVAL_OK, nullptr},
      {"index past the end", [] { return ranged(OP_INDEX, n(11), 0, 0, 9, 0); }, 0, EVAL_OK, nullptr},
      {"huge index", [] { return ranged(OP_INDEX, n(1e300), 0, 0, 9, 0); }, 0, EVAL_OK, nullptr},
      {"an empty cell", [] { return ranged(OP_INDEX, n(2), 20, 0, 29, 0); }, 0, EVAL_OK, nullptr},
      {"a cell in error", [] { return ranged(OP_INDEX, n(4), 0, 0, 9, 0); }, 103, EVAL_INVALID, nullptr},
      {"two dimensions", [] { return ranged(OP_INDEX, n(1), 0, 0, 9, 1); }, 0, EVAL_ERROR,
       " range specified to @index"},
  });
}

// Same positions as @index, but the result is a text that may be missing. A number cell and a
// position past the end both give a null text with state OK, so null alone does not mean failure.
TEST_F(EvalLookup, StindexPicksALabel) {
  put_text(0, 0, "zero");
  put_text(1, 0, "one");
  put_value(2, 0, 5);
  lookup_cell(1, 0)->error = EVAL_ERROR;
  struct Case {
    const char *name;
    double index;
    // Lower right corner of the range; the upper left is 0, 0 in each case.
    int r2, c2;
    const char *text;
    int error;
  } cases[] = {
      {"the first", 1, 2, 0, "zero", EVAL_OK},
      {"a cell in error", 2, 2, 0, "one", EVAL_INVALID},
      {"a number has no label", 3, 2, 0, nullptr, EVAL_OK},
      {"outside the range", 4, 2, 0, nullptr, EVAL_OK},
      {"two dimensions", 1, 2, 1, nullptr, EVAL_ERROR},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StringResult r = eval_string_and_free(ranged(OP_STINDEX, n(c.index), 0, 0, c.r2, c.c2));
    // The null flag is checked in each case, the text only where one is expected.
    EXPECT_EQ(c.text == nullptr, r.null);
    if (c.text) {
      EXPECT_EQ(c.text, r.text);
    }
    EXPECT_EQ(c.error, r.error);
  }
  // The two-dimensional case runs last, so its message is the latest one.
  EXPECT_EQ("range specified to @stindex", fake_ui_last_message());
}

// Adds a table of sorted number keys, read downwards or across, and a small table of string keys
// to the empty sheet. Tests may then damage single cells of it before they evaluate.
class EvalKeyedLookup : public EvalLookup {
 protected:
  void SetUp() override {
    // The base set-up has to come first, since it resets the sheet that is filled below.
    EvalLookup::SetUp();
    // Keys 1, 3, 5, 7 in A0:A3 with answers in B and C; the same across row 10.
    double keys[] = {1, 3, 5, 7};
    // The tens digit of an answer tells which column or row it came from, the last digit which
    // key. Key 5 is at i = 2, so its answers are 12 and 22 to the right, 32 and 42 below.
    for (int i = 0; i < 4; i++) {
      put_value(i, 0, keys[i]);
      put_value(i, 1, 10 + i);
      put_value(i, 2, 20 + i);
      put_value(10, i, keys[i]);
      put_value(11, i, 30 + i);
      put_value(12, i, 40 + i);
    }
    // Labels in column 4 with answers in column 5: "x" has the number 55, "y" only a label, and
    // "w" nothing at all.
    put_text(0, 4, "w");
    put_text(1, 4, "x");
    put_text(2, 4, "y");
    put_value(1, 5, 55);
    put_text(2, 5, "label");
  }
};

// Key 4 lies between 3 and 5, so it stops at 3 in row 1 and answers 11; key 9 stops at 7. Rows 4
// to 9 of the longer range are empty and do not disturb the search. @lookup takes its answer one
// column right of a column range or one row below a row range; for a single cell it moves both
// ways, from 10, 0 to 11, 1, which holds 31.
TEST_F(EvalKeyedLookup, NumericKeys) {
  // This is the answer for key 7, so only a search that ends there, like that for 9, becomes
  // INVALID.
  lookup_cell(3, 1)->error = EVAL_ERROR;
  check_cases({
      {"@vlookup exact key", [] { return hv(OP_VLOOKUP, n(5), 0, 0, 9, 1, 1); }, 12, EVAL_OK, nullptr},
      {"@vlookup between keys", [] { return hv(OP_VLOOKUP, n(4), 0, 0, 9, 1, 1); }, 11, EVAL_OK, nullptr},
      {"@vlookup below every key", [] { return hv(OP_VLOOKUP, n(0), 0, 0, 9, 1, 1); }, 0, EVAL_OK, nullptr},
      {"@vlookup second column", [] { return hv(OP_VLOOKUP, n(3), 0, 0, 3, 2, 2); }, 21, EVAL_OK, nullptr},
      {"@vlookup offset truncated", [] { return hv(OP_VLOOKUP, n(3), 0, 0, 3, 2, 2.7); }, 21, EVAL_OK, nullptr},
      {"@vlookup answer in error", [] { return hv(OP_VLOOKUP, n(9), 0, 0, 3, 1, 1); }, 13, EVAL_INVALID, nullptr},
      {"@vlookup left of the table", [] { return hv(OP_VLOOKUP, n(1), 0, 0, 3, 1, -1); }, 1, EVAL_ERROR,
       " range specified to @[hv]lookup"},
      {"@hlookup", [] { return hv(OP_HLOOKUP, n(6), 10, 0, 12, 3, 2); }, 42, EVAL_OK, nullptr},
      {"@hlookup above the table", [] { return hv(OP_HLOOKUP, n(1), 10, 0, 12, 3, -20); }, 1, EVAL_ERROR,
       " range specified to @[hv]lookup"},
      {"@lookup in a column", [] { return ranged(OP_LOOKUP, n(5), 0, 0, 3, 0); }, 12, EVAL_OK, nullptr},
      {"@lookup in a row", [] { return ranged(OP_LOOKUP, n(5), 10, 0, 10, 3); }, 32, EVAL_OK, nullptr},
      {"@lookup of one cell looks diagonally", [] { return ranged(OP_LOOKUP, n(1), 10, 0, 10, 0); }, 31,
       EVAL_OK, nullptr},
      {"an earlier error stays",
       [] { return op(OP_ADD, op(OP_DIV, n(1), n(0)), ranged(OP_LOOKUP, n(5), 0, 0, 3, 0)); }, 12, EVAL_ERROR,
       nullptr},
      {"an earlier error stays before @vlookup",
       [] { return op(OP_ADD, op(OP_DIV, n(1), n(0)), hv(OP_VLOOKUP, n(5), 0, 0, 9, 1, 1)); }, 12, EVAL_ERROR,
       nullptr},
  });
}

// The key found is the last not greater than the search key; when its entry is
// empty (or holds no number) the answer is 0, not the entry of the key before.
TEST_F(EvalKeyedLookup, KeyWithAnEmptyEntryAnswersZero) {
  clear_cell(lookup_cell(2, 1));    // B2, entry of the key 5 in A2
  clear_cell(lookup_cell(12, 2));   // C12, entry of the key 5 in C10
  set_label(lookup_cell(11, 2), "text", -1);  // C11 holds a label only
  // The label was added to a cell that already held 32, so the flag must go for the number not to
  // count. The complement is computed as an int, hence the cast back to the 16 bits of the flags.
  lookup_cell(11, 2)->flags &= static_cast<uint16_t>(~CELL_VALID);
  check_cases({
      {"@vlookup", [] { return hv(OP_VLOOKUP, n(6), 0, 0, 3, 1, 1); }, 0, EVAL_OK, nullptr},
      {"@vlookup of the key before", [] { return hv(OP_VLOOKUP, n(4), 0, 0, 3, 1, 1); }, 11, EVAL_OK, nullptr},
      {"@hlookup", [] { return hv(OP_HLOOKUP, n(5), 10, 0, 12, 3, 2); }, 0, EVAL_OK, nullptr},
      {"@lookup of a key whose entry is a label", [] { return ranged(OP_LOOKUP, n(5), 10, 0, 10, 3); }, 0,
       EVAL_OK, nullptr},
  });
}

// A string key must match a label exactly; there is no nearest key as with numbers, so "q" gives 0
// with state OK. A reference to a label cell also counts as a string key, so ref(1, 4) searches
// for "x" and finds 55.
TEST_F(EvalKeyedLookup, StringKeys) {
  check_cases({
      {"@lookup finds the label", [] { return ranged(OP_LOOKUP, s("x"), 0, 4, 3, 4); }, 55, EVAL_OK, nullptr},
      {"@lookup with no such label", [] { return ranged(OP_LOOKUP, s("q"), 0, 4, 3, 4); }, 0, EVAL_OK, nullptr},
      {"an answer without a number", [] { return ranged(OP_LOOKUP, s("y"), 0, 4, 3, 4); }, 0, EVAL_OK, nullptr},
      {"an empty answer cell", [] { return ranged(OP_LOOKUP, s("w"), 0, 4, 3, 4); }, 0, EVAL_OK, nullptr},
      {"the key from a label cell", [] { return ranged(OP_LOOKUP, ref(1, 4), 0, 4, 3, 4); }, 55, EVAL_OK, nullptr},
      {"@vlookup", [] { return hv(OP_VLOOKUP, s("x"), 0, 4, 3, 5, 1); }, 55, EVAL_OK, nullptr},
      {"@vlookup off the table", [] { return hv(OP_VLOOKUP, s("x"), 0, 4, 3, 5, -10); }, 0, EVAL_ERROR,
       " range specified to @[hv]lookup"},
  });
}

// A range with two dimensions gives @lookup no single direction, and an offset of 0 points back at
// the keys. Both end with 0 and ERROR, but without a message, unlike an offset that leaves the
// sheet.
TEST_F(EvalKeyedLookup, WalksThatCannotAdvanceEndAtOnce) {
  check_cases({
      {"@lookup over two dimensions", [] { return ranged(OP_LOOKUP, n(5), 0, 0, 3, 1); }, 0, EVAL_ERROR, nullptr},
      {"@vlookup offset 0", [] { return hv(OP_VLOOKUP, n(5), 0, 0, 3, 1, 0); }, 0, EVAL_ERROR, nullptr},
      {"@hlookup offset 0", [] { return hv(OP_HLOOKUP, n(5), 10, 0, 12, 3, 0); }, 0, EVAL_ERROR, nullptr},
  });
}

// Column letters are read in either case, "b" as column 1 and "AB" as 1 * 26 + 1 = 27. Text that
// is not one or two letters gives 0 with state OK, but a missing text is an ERROR.
TEST_F(EvalLookup, NvalAndSval) {
  put_value(3, 1, 42);
  put_text(3, 2, "label");
  put_value(4, 27, 7);
  lookup_cell(4, 27)->error = EVAL_ERROR;
  // These two cells catch a loose letter check: "a1" would compute 26 + ('1' - 'A') = 26 - 16 =
  // 10, and "[" would compute 26. Without numbers there, a wrong read would also give 0 and go
  // unnoticed.
  put_value(3, 10, 9);   // K3: where "a1" would land if '1' counted as a letter
  put_value(3, 26, 11);  // AA3: where "[" (the character after "Z") would land
  check_cases({
      {"lower-case column", [] { return fn2(OP_NVAL, s("b"), n(3)); }, 42, EVAL_OK, nullptr},
      {"row floored", [] { return fn2(OP_NVAL, s("B"), n(3.7)); }, 42, EVAL_OK, nullptr},
      {"two letters, in error", [] { return fn2(OP_NVAL, s("AB"), n(4)); }, 7, EVAL_INVALID, nullptr},
      {"three letters", [] { return fn2(OP_NVAL, s("abc"), n(3)); }, 0, EVAL_OK, nullptr},
      {"no letters", [] { return fn2(OP_NVAL, s(""), n(3)); }, 0, EVAL_OK, nullptr},
      {"not letters", [] { return fn2(OP_NVAL, s("#"), n(3)); }, 0, EVAL_OK, nullptr},
      {"a letter and a digit", [] { return fn2(OP_NVAL, s("a1"), n(3)); }, 0, EVAL_OK, nullptr},
      {"the character after Z", [] { return fn2(OP_NVAL, s("["), n(3)); }, 0, EVAL_OK, nullptr},
      {"row outside the table", [] { return fn2(OP_NVAL, s("B"), n(-1)); }, 0, EVAL_OK, nullptr},
      {"huge row", [] { return fn2(OP_NVAL, s("B"), n(1e300)); }, 0, EVAL_OK, nullptr},
      {"a label has no value", [] { return fn2(OP_NVAL, s("C"), n(3)); }, 0, EVAL_OK, nullptr},
      {"no column text", [] { return fn2(OP_NVAL, ref(9, 9), n(3)); }, 0, EVAL_ERROR, nullptr},
  });
  StringResult r = eval_string_and_free(fn2(OP_SVAL, s("c"), n(3)));
  EXPECT_EQ("label", r.text);
  // A cell with a number but no label gives an empty text, not a null one, unlike @stindex.
  r = eval_string_and_free(fn2(OP_SVAL, s("b"), n(3)));
  EXPECT_FALSE(r.null);
  EXPECT_EQ("", r.text);
  r = eval_string_and_free(fn2(OP_SVAL, s("zz"), n(30000)));
  EXPECT_EQ("", r.text);
  r = eval_string_and_free(fn2(OP_SVAL, s("ab"), n(4)));
  EXPECT_EQ(EVAL_INVALID, r.error);
}

// The result is 2 for a string expression and 1 for a numeric one. A null tree counts as numeric,
// and a conditional is judged by its then branch without looking at the condition's value.
TEST_F(EvalLookup, ExpressionType) {
  Cell *formula_text = lookup_cell(0, 0);
  formula_text->expr = s("x");
  // The flag marks the formula's result as a string; without it a cell with a formula counts as
  // numeric.
  formula_text->flags |= CELL_STREXPR;
  Cell *formula_number = lookup_cell(0, 1);
  formula_number->expr = n(1);
  // A label beside a numeric formula must not make the cell a string: the formula decides, and the
  // label counts only where there is none.
  formula_number->label = zarnxstrdup("stale");
  put_text(0, 2, "plain label");
  put_value(0, 3, 1);
  struct Case {
    const char *name;
    std::function<ExprNode *()> build;
    int type;
  };
  std::vector<Case> cases = {
      {"string constant", [] { return s("a"); }, 2},
      {"concatenation", [] { return op(OP_CONCAT, s("a"), s("b")); }, 2},
      {"@date", [] { return fn(OP_DATE, n(0)); }, 2},
      {"@ext", [] { return fn2(OP_EXT, s("a"), n(0)); }, 2},
      {"@capital", [] { return fn(OP_CAPITAL, s("a")); }, 2},
      {"number", [] { return n(1); }, 1},
      {"@nval", [] { return fn2(OP_NVAL, s("a"), n(0)); }, 1},
      {"conditional takes its then branch", [] { return cond(n(1), s("a"), n(2)); }, 2},
      {"conditional with a number first", [] { return cond(n(1), n(2), s("a")); }, 1},
      {"fixed", [] { return fn(OP_FIXED, s("a")); }, 2},
      {"cell with a string formula", [] { return ref(0, 0); }, 2},
      {"cell with a numeric formula and a label", [] { return ref(0, 1); }, 1},
      {"cell with only a label", [] { return ref(0, 2); }, 2},
      {"cell with only a number", [] { return ref(0, 3); }, 1},
      {"null", [] { return nullptr; }, 1},
  };
  for (const Case &c : cases) {
    ExprNode *e = c.build();
    EXPECT_EQ(c.type, expr_type(e)) << c.name;
    // The type check leaves the tree alone, so the test frees it itself; the null case passes
    // through here too.
    free_expr(e);
  }
}

}  // namespace
