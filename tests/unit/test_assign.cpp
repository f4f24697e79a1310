// Assignment: "let" stores constants as values (with prescaling) and keeps other
// formulas for recalculation; "label", "leftstring" and "rightstring" store
// constant text through set_label and keep string formulas with their alignment.
#include <gtest/gtest.h>
#include "eval_trees.h"
#include "fake_ui.h"

using namespace tree;

namespace {

// Hands trees built by hand to assign_formula and assign_string, then checks the cell's value,
// label, expr and flags, often again after recalc. SetUp starts each test from an empty sheet with
// zeroed counters, so changes can be compared with exact numbers. TearDown then checks the whole
// table, so an assignment that leaves a bad reference behind fails its test even if the cell looks
// right. The tests never free a tree they have assigned.
class Assign : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_sheet();
    modified = 0;
    changed_count = 0;
    redraw_all = 0;
  }
  void TearDown() override { EXPECT_EQ("", check_table_invariants()); }
  static bool has(const Cell *c, int flag) { return (c->flags & flag) != 0; }
};

TEST_F(Assign, ConstantIsStoredAsAValue) {
  Cell *c = lookup_cell(0, 0);
  // 1 + 2 * 3 refers to no cell, so it is computed on the spot to 7 and no tree stays in the cell.
  assign_formula(c, op(OP_ADD, n(1), op(OP_MUL, n(2), n(3))));
  EXPECT_EQ(7, c->value);
  EXPECT_EQ(nullptr, c->expr);
  EXPECT_TRUE(has(c, CELL_VALID) && has(c, CELL_CHANGED));
  EXPECT_EQ(1, changed_count);
  EXPECT_EQ(1, modified);
}

TEST_F(Assign, FormulaIsKeptForRecalculation) {
  put_value(0, 1, 5);
  Cell *c = lookup_cell(0, 0);
  // The planted 9 shows that assigning a formula does not store its result: it survives the
  // assignment, and only recalc turns it into 5 + 1 = 6.
  c->value = 9;
  ExprNode *e = op(OP_ADD, ref(0, 1), n(1));
  assign_formula(c, e);
  EXPECT_EQ(e, c->expr);
  EXPECT_EQ(9, c->value);  // the next recalculation computes it
  EXPECT_FALSE(has(c, CELL_STREXPR));
  recalc();
  EXPECT_EQ(6, c->value);
  assign_formula(c, n(2));  // a constant replaces the formula
  EXPECT_EQ(nullptr, c->expr);
  EXPECT_EQ(2, c->value);
}

TEST_F(Assign, ErrorStateOfTheConstant) {
  Cell *c = lookup_cell(0, 0);
  // Both operands are constants, so the division is evaluated during the assignment and its error
  // reaches the cell without a recalc.
  assign_formula(c, op(OP_DIV, n(1), n(0)));
  EXPECT_EQ(EVAL_ERROR, c->error);
  EXPECT_EQ(0, c->value);
  EXPECT_EQ(1, redraw_all);
  EXPECT_EQ(2, modified);  // once for the error state, once for the value
  assign_formula(c, n(4));
  EXPECT_EQ(EVAL_OK, c->error);
  EXPECT_EQ(4, c->value);
}

TEST_F(Assign, PrescaleTakesWholeNumbersAsHundredths) {
  // With prescale at 0.01, 1234 becomes 1234 * 0.01 = 12.34, while 1234.5 has a fraction and is
  // stored as typed. A loading_depth of 1 turns the scaling off, so 1234 stays 1234.
  struct Case {
    const char *name;
    double typed;
    int loading;
    double stored;
  } cases[] = {
      {"a whole number", 1234, 0, 12.34},
      {"a fraction stays", 1234.5, 0, 1234.5},
      {"not while loading", 1234, 1, 1234},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    reset_sheet();
    prescale = 0.01;
    loading_depth = k.loading;
    Cell *c = lookup_cell(0, 0);
    assign_formula(c, n(k.typed));
    EXPECT_DOUBLE_EQ(k.stored, c->value);
  }
  // Both are globals that would leak into later tests. EXPECT failures do not leave the function,
  // so these lines run even when a case fails.
  prescale = 1.0;
  loading_depth = 0;
}

TEST_F(Assign, WhileLoadingFormulasAreNotEvaluated) {
  loading_depth = 1;
  Cell *c = lookup_cell(0, 0);
  // Dividing by 0 would set an error if it were evaluated, so EVAL_OK after the assignment proves
  // that loading skipped the evaluation; recalc then finds the error.
  ExprNode *e = op(OP_DIV, ref(0, 1), n(0));
  assign_formula(c, e);
  loading_depth = 0;
  EXPECT_EQ(e, c->expr);
  EXPECT_EQ(EVAL_OK, c->error);
  EXPECT_TRUE(has(c, CELL_VALID));
  recalc();
  EXPECT_EQ(EVAL_ERROR, c->error);
}

TEST_F(Assign, TextInANumericFormulaIsRefused) {
  Cell *c = lookup_cell(0, 0);
  ExprNode *old = op(OP_ADD, ref(0, 1), n(1));
  assign_formula(c, old);
  // The 3 marks the state before the refused assignment; finding it and the old tree afterwards
  // shows that neither was replaced.
  c->value = 3;
  assign_formula(c, s("text"));
  EXPECT_EQ(std::vector<std::string>{"Illegal numeric expression"}, fake_ui.messages);
  EXPECT_EQ(old, c->expr);
  EXPECT_EQ(3, c->value);
  EXPECT_EQ(EVAL_ERROR, c->error);  // the error state is taken before the refusal
}

TEST_F(Assign, ConstantLeavesAStringFormulaInPlace) {
  Cell *c = lookup_cell(0, 0);
  // CELL_STREXPR marks expr as the source of the label, so a cell can hold a text formula and a
  // number side by side. A numeric constant therefore sets only value here, whereas it would
  // remove a numeric formula.
  assign_string(c, op(OP_CONCAT, ref(0, 1), s("x")), 1);
  ExprNode *text_formula = c->expr;
  assign_formula(c, n(5));
  EXPECT_EQ(text_formula, c->expr);
  EXPECT_TRUE(has(c, CELL_STREXPR));
  EXPECT_EQ(5, c->value);
}

TEST_F(Assign, ConstantTextGoesToTheLabel) {
  struct Case {
    const char *name;
    int align;
    bool left, centre;
  } cases[] = {{"label", 0, false, true}, {"leftstring", -1, true, false}, {"rightstring", 1, false, false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    reset_sheet();
    Cell *c = lookup_cell(2, 2);
    assign_string(c, op(OP_CONCAT, s("ab"), s("c")), k.align);
    EXPECT_STREQ("abc", c->label);
    EXPECT_EQ(nullptr, c->expr);
    EXPECT_EQ(k.left, has(c, CELL_LEFT));
    EXPECT_EQ(k.centre, has(c, CELL_CENTRE));
  }
}

TEST_F(Assign, ConstantTextReplacesAStringFormula) {
  Cell *c = lookup_cell(0, 0);
  assign_string(c, op(OP_CONCAT, ref(0, 1), s("x")), -1);
  assign_string(c, s("plain"), -1);
  EXPECT_EQ(nullptr, c->expr);
  EXPECT_FALSE(has(c, CELL_STREXPR));
  EXPECT_STREQ("plain", c->label);
}

TEST_F(Assign, StringFormulaIsKeptWithItsAlignment) {
  put_text(0, 1, "b");
  // Cleared so that a redraw requested by put_text cannot account for the 1 expected below.
  redraw_all = 0;
  Cell *c = lookup_cell(0, 0);
  assign_string(c, op(OP_CONCAT, ref(0, 1), s("x")), -1);
  EXPECT_TRUE(has(c, CELL_STREXPR) && has(c, CELL_LEFT) && has(c, CELL_CHANGED));
  EXPECT_EQ(nullptr, c->label);  // the next recalculation fills it
  EXPECT_EQ(1, redraw_all);
  recalc();
  EXPECT_STREQ("bx", c->label);
  // Going from -1 to 1 and then to 0 checks that each assignment drops the previous alignment flag
  // instead of adding to it.
  assign_string(c, op(OP_CONCAT, ref(0, 1), s("y")), 1);
  EXPECT_FALSE(has(c, CELL_LEFT));
  EXPECT_FALSE(has(c, CELL_CENTRE));
  assign_string(c, op(OP_CONCAT, ref(0, 1), s("z")), 0);
  EXPECT_TRUE(has(c, CELL_CENTRE));
}

TEST_F(Assign, MissingTextsMakeAnEmptyLabel) {
  Cell *c = lookup_cell(0, 0);
  // A cell without a label counts as empty text when joined to "a". When both operands lack one,
  // as in the second cell, the label stays null rather than becoming "".
  assign_string(c, op(OP_CONCAT, s("a"), ref(0, 1)), 0);
  recalc();
  EXPECT_STREQ("a", c->label);
  Cell *d = lookup_cell(1, 0);
  assign_string(d, op(OP_CONCAT, ref(5, 5), ref(0, 1)), 0);
  recalc();
  EXPECT_EQ(nullptr, d->label);
}

TEST_F(Assign, NumberInAStringFormulaIsRefused) {
  // The existing label is there to show that the refusal happens before any text is stored.
  Cell *c = put_text(0, 0, "kept");
  assign_string(c, op(OP_ADD, n(1), n(2)), 0);
  EXPECT_EQ(std::vector<std::string>{"Illegal string expression"}, fake_ui.messages);
  EXPECT_STREQ("kept", c->label);
  EXPECT_EQ(nullptr, c->expr);
}

TEST_F(Assign, MatrixFunctionIsKeptAndShowsAnError) {
  Cell *c = lookup_cell(0, 0);
  // The tree refers to cells, so it is kept like other formulas; its failure appears only in the
  // cell's error state after recalc, with no message to the user.
  ExprNode *e = op(OP_MATRIX_TRANS, rng(OP_SUM, 1, 1, 2, 2), rng(OP_SUM, 3, 3, 4, 4));
  assign_formula(c, e);
  EXPECT_EQ(e, c->expr);
  recalc();
  EXPECT_EQ(EVAL_ERROR, c->error);
  EXPECT_EQ(0, c->value);
  EXPECT_TRUE(fake_ui.messages.empty());
}

}  // namespace
