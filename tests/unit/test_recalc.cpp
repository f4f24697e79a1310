// Recalculation: both sweep orders, the iteration limit and its message, error
// states that do or do not keep the sweeps going, locked cells, string formulas,
// and recovery from a floating-point trap inside one cell.
#include <gtest/gtest.h>
#include <cfenv>
#include <cmath>
#include <csignal>
#include "eval_trees.h"
#include "fake_ui.h"
#include "sheet/range_names.h"

using namespace tree;

namespace {

class Recalc : public ::testing::Test {
 protected:
  void SetUp() override { reset_sheet(); }
  void TearDown() override {
    extfun = 0;
    EXPECT_EQ("", check_table_invariants());
  }
  // A formula as assignment leaves it, before any recalculation.
  static Cell *formula(int row, int col, ExprNode *e) {
    Cell *c = lookup_cell(row, col);
    free_expr(c->expr);
    c->expr = e;
    c->flags |= CELL_VALID;
    return c;
  }
  static Cell *string_formula(int row, int col, ExprNode *e) {
    Cell *c = formula(row, col, e);
    c->flags = static_cast<uint16_t>((c->flags & ~CELL_VALID) | CELL_STREXPR);
    return c;
  }
  static double value(int row, int col) { return lookup_cell(row, col)->value; }
  static int error(int row, int col) { return lookup_cell(row, col)->error; }
};

TEST_F(Recalc, CycleRunsToTheIterationLimit) {
  formula(1, 0, op(OP_ADD, ref(2, 0), n(1)));  // A1 = A2+1
  formula(2, 0, op(OP_ADD, ref(1, 0), n(1)));  // A2 = A1+1
  EXPECT_EQ(1, recalc());
  EXPECT_EQ(19, value(1, 0));
  EXPECT_EQ(20, value(2, 0));
  EXPECT_EQ(11, numiter);
  EXPECT_EQ(std::vector<std::string>{"Still changing after 9 iterations"}, fake_ui.messages);
  recalc();
  EXPECT_EQ(39, value(1, 0));
}

TEST_F(Recalc, ANaNThatStaysNaNIsNotAChange) {
  Cell *a0 = lookup_cell(0, 0);
  a0->value = std::nan("");
  a0->flags |= CELL_VALID;
  formula(0, 1, op(OP_MUL, ref(0, 0), n(1)));  // B0 = A0*1, NaN on every sweep
  recalc();
  EXPECT_TRUE(std::isnan(value(0, 1)));
  recalc();
  EXPECT_TRUE(fake_ui.messages.empty()) << fake_ui.messages[0];
}

TEST_F(Recalc, OneIterationSaysNothing) {
  formula(1, 0, op(OP_ADD, ref(2, 0), n(1)));
  formula(2, 0, op(OP_ADD, ref(1, 0), n(1)));
  set_iteration_limit(1);
  recalc();
  EXPECT_EQ(1, value(1, 0));
  EXPECT_EQ(2, value(2, 0));
  EXPECT_EQ(2, numiter);
  EXPECT_TRUE(fake_ui.messages.empty());
}

TEST_F(Recalc, IterationLimitIsAtLeastOne) {
  set_iteration_limit(5);
  EXPECT_EQ(5, iterations);
  EXPECT_TRUE(fake_ui.messages.empty());
  set_iteration_limit(0);
  EXPECT_EQ(1, iterations);
  EXPECT_EQ(std::vector<std::string>{"iteration count must be at least 1"}, fake_ui.messages);
  set_iteration_limit(-3);
  EXPECT_EQ(1, iterations);
}

TEST_F(Recalc, ByRowsAValueReachesAnEarlierRowOneSweepLater) {
  // A0 = A1, A1 = B1*2, with B1 changed from 1 to 2.
  formula(0, 0, ref(1, 0))->value = 2;
  formula(1, 0, op(OP_MUL, ref(1, 1), n(2)))->value = 2;
  put_value(1, 1, 2);
  recalc();
  EXPECT_EQ(3, numiter);
  EXPECT_EQ(4, value(0, 0));
  EXPECT_EQ(4, value(1, 0));
}

TEST_F(Recalc, SweepOrderDecidesWhatOneSweepSees) {
  struct Case {
    const char *name;
    int order;
    int sweeps;
  } cases[] = {{"by rows", 2, 3}, {"by columns", 1, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    reset_sheet();
    calc_order = c.order;
    formula(0, 1, ref(1, 0));  // B0 = A1
    formula(1, 0, ref(2, 2));  // A1 = C2
    put_value(2, 2, 7);
    recalc();
    EXPECT_EQ(c.sweeps, numiter);
    EXPECT_EQ(7, value(0, 1));
  }
}

TEST_F(Recalc, ImpossibleOrderSweepsNothing) {
  calc_order = 3;
  formula(0, 0, op(OP_ADD, ref(0, 1), n(1)));
  EXPECT_EQ(0, recalc());
  EXPECT_EQ(0, value(0, 0));
  EXPECT_EQ(std::vector<std::string>{"Internal error calc_order"}, fake_ui.messages);
}

TEST_F(Recalc, ErrorsDoNotKeepTheSweepsGoing) {
  formula(0, 0, op(OP_DIV, n(1), ref(5, 5)));  // A0 = 1/F5, F5 empty
  formula(0, 1, op(OP_ADD, ref(0, 0), n(1)));  // B0 = A0+1
  recalc();
  EXPECT_EQ(1, numiter);
  EXPECT_EQ(EVAL_ERROR, error(0, 0));
  EXPECT_EQ(EVAL_INVALID, error(0, 1));
  EXPECT_EQ(1, value(0, 1));
  EXPECT_TRUE(fake_ui.messages.empty());
  put_value(5, 5, 4);
  recalc();
  EXPECT_EQ(EVAL_OK, error(0, 0));
  EXPECT_EQ(EVAL_OK, error(0, 1));
  EXPECT_EQ(1.25, value(0, 1));
}

TEST_F(Recalc, LockedCellsKeepTheirValues) {
  Cell *locked = formula(0, 0, op(OP_ADD, ref(0, 1), n(1)));
  locked->flags |= CELL_LOCKED;
  locked->value = 3;
  put_value(0, 1, 10);
  recalc();
  EXPECT_EQ(3, locked->value);
}

TEST_F(Recalc, ChangedCellsAreMarked) {
  Cell *c = formula(0, 0, op(OP_ADD, ref(0, 1), n(1)));
  put_value(0, 1, 1);
  c->flags = static_cast<uint16_t>(c->flags & ~CELL_CHANGED);
  changed_count = 0;
  EXPECT_EQ(1, recalc());
  EXPECT_TRUE(c->flags & CELL_CHANGED);
  EXPECT_EQ(1, changed_count);
  c->flags = static_cast<uint16_t>(c->flags & ~CELL_CHANGED);
  EXPECT_EQ(0, recalc());
  EXPECT_FALSE(c->flags & CELL_CHANGED);
}

TEST_F(Recalc, PositionAndSweepNumberFunctions) {
  formula(4, 2, op(OP_ADD, fn(OP_MYROW, nullptr), op(OP_MUL, n(100), fn(OP_MYCOL, nullptr))));
  formula(5, 0, fn(OP_NUMITER, nullptr));
  recalc();
  EXPECT_EQ(204, value(4, 2));
  EXPECT_EQ(10, value(5, 0));  // @numiter changes in every sweep
  EXPECT_EQ("Still changing after 9 iterations", fake_ui_last_message());
}

TEST_F(Recalc, StringFormulasKeepTheirTextInTheLabel) {
  put_text(0, 1, "abc");
  Cell *c = string_formula(0, 0, op(OP_CONCAT, ref(0, 1), s("x")));  // A0 = B0#"x"
  Cell *empty = string_formula(1, 0, op(OP_CONCAT, ref(5, 5), ref(6, 6)));
  recalc();
  EXPECT_STREQ("abcx", c->label);
  EXPECT_EQ(nullptr, empty->label);
  EXPECT_EQ(2, numiter);
  set_label(lookup_cell(0, 1), "de", -1);
  recalc();
  EXPECT_STREQ("dex", c->label);
}

// A string cell in error counts as changed only when its text or its error state
// changes: the first sweep finds it so, the second finds nothing new.
TEST_F(Recalc, StringCellInErrorChangesOnlyWithItsTextOrError) {
  extfun = 1;
  string_formula(0, 0, fn2(OP_EXT, s(""), n(1)));
  recalc();
  EXPECT_EQ(2, numiter);
  EXPECT_EQ("Warning: external function given null command name", fake_ui_last_message());
  EXPECT_EQ(EVAL_ERROR, error(0, 0));
  fake_ui_reset();
  recalc();
  EXPECT_EQ(1, numiter);
  EXPECT_EQ(0, std::count(fake_ui.messages.begin(), fake_ui.messages.end(),
                          std::string("Still changing after 9 iterations")));
  // Coming out of error is a change, though the text stays empty.
  extfun = 0;
  recalc();
  EXPECT_EQ(EVAL_OK, error(0, 0));
  EXPECT_EQ(2, numiter);
}

// Floating-point traps turn @ln(0) into SIGFPE; the fault must mark that one
// cell and let the sweep go on.
class RecalcTrap : public Recalc {
 protected:
  void SetUp() override {
    Recalc::SetUp();
    sigaction(SIGFPE, nullptr, &before);
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_DIVBYZERO);
  }
  void TearDown() override {
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
    struct sigaction after;
    sigaction(SIGFPE, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);  // the handler of before is back
    Recalc::TearDown();
  }
  struct sigaction before;
};

TEST_F(RecalcTrap, FaultMarksOnlyThatCell) {
  struct Case {
    const char *name;
    int order;
  } cases[] = {{"by rows", 2}, {"by columns", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    reset_sheet();
    calc_order = c.order;
    put_value(9, 9, 5);
    formula(0, 0, op(OP_ADD, ref(9, 9), n(1)));
    formula(1, 1, op(OP_ADD, ref(9, 9), fn(OP_LN, n(0))));  // B1 faults
    formula(1, 2, op(OP_ADD, ref(9, 9), n(2)));
    formula(2, 1, op(OP_ADD, ref(1, 1), n(3)));             // B2 refers to it
    lookup_cell(1, 1)->value = 8;
    recalc();
    EXPECT_EQ(6, value(0, 0));
    EXPECT_EQ(0, value(1, 1));
    EXPECT_EQ(EVAL_ERROR, error(1, 1));
    EXPECT_EQ(7, value(1, 2));
    EXPECT_EQ(EVAL_OK, error(1, 2));
    EXPECT_EQ(3, value(2, 1));
    EXPECT_EQ(EVAL_INVALID, error(2, 1));
    ASSERT_FALSE(fake_ui.messages.empty());
    EXPECT_EQ("Floating point exception B1", fake_ui.messages[0]);
  }
}

// The number scanner of @ston sets its own recovery point inside the sweep's: its
// trap ends only the scan, and a later fault of the same formula, or of the next
// one, still comes back to the sweep.
TEST_F(RecalcTrap, ScannerTrapInsideAFormulaStaysTheScannersOwn) {
  feenableexcept(FE_OVERFLOW);
  formula(0, 0, op(OP_ADD, fn(OP_STON, s("1e400")), n(1)));           // A0: 0 + 1
  formula(0, 1, op(OP_ADD, fn(OP_STON, s("1e400")), fn(OP_LN, n(0))));  // B0 faults after
  formula(0, 2, fn(OP_LN, n(0)));                                         // C0 faults
  formula(0, 3, op(OP_ADD, fn(OP_STON, s("12")), n(1)));              // D0
  recalc();
  EXPECT_EQ(1, value(0, 0));
  EXPECT_EQ(EVAL_OK, error(0, 0));
  EXPECT_EQ(EVAL_ERROR, error(0, 1));
  EXPECT_EQ(EVAL_ERROR, error(0, 2));
  EXPECT_EQ(13, value(0, 3));
  ASSERT_GE(fake_ui.messages.size(), 4u);
  EXPECT_EQ((std::vector<std::string>{"Floating point exception\n", "Floating point exception\n",
                                      "Floating point exception B0", "Floating point exception C0"}),
            std::vector<std::string>(fake_ui.messages.begin(), fake_ui.messages.begin() + 4));
}

TEST_F(RecalcTrap, FaultNamesTheCellByItsRangeName) {
  Cell *c = formula(1, 1, fn(OP_LN, op(OP_MUL, n(0), ref(0, 0))));
  autolabel = 0;
  define_range_name(zarnxstrdup("total"), 0, c, 0, c, 0);
  recalc();
  EXPECT_EQ(std::vector<std::string>{"Floating point exception total"}, fake_ui.messages);
}

TEST_F(RecalcTrap, FaultInAStringFormula) {
  Cell *c = string_formula(0, 0, fn2(OP_FMT, s("%f"), fn(OP_LN, n(0))));
  string_formula(0, 1, s("after"))->flags |= CELL_STREXPR;
  recalc();
  EXPECT_STREQ("", c->label);
  EXPECT_EQ(EVAL_ERROR, c->error);
  EXPECT_STREQ("after", lookup_cell(0, 1)->label);
  EXPECT_EQ("Floating point exception A0", fake_ui.messages.at(0));
}

TEST_F(RecalcTrap, EveryFaultOfTheSheetIsCaught) {
  for (int r = 0; r < 5; r++)
    formula(r, 0, fn(OP_LN, op(OP_MUL, n(0), ref(r, 1))));
  recalc();
  for (int r = 0; r < 5; r++)
    EXPECT_EQ(EVAL_ERROR, error(r, 0)) << r;
  EXPECT_EQ(5u, fake_ui.messages.size());
}

TEST_F(RecalcTrap, FaultDuringAssignment) {
  Cell *c = put_value(3, 0, 9);
  assign_formula(c, fn(OP_LN, n(0)));
  EXPECT_EQ(0, c->value);
  EXPECT_EQ(EVAL_ERROR, c->error);
  EXPECT_EQ(std::vector<std::string>{"Floating point exception in cell A3"}, fake_ui.messages);
  fake_ui_reset();
  Cell *d = lookup_cell(4, 0);
  assign_string(d, fn2(OP_FMT, s("%f"), fn(OP_LN, n(0))), -1);
  EXPECT_STREQ(nullptr, d->label);
  EXPECT_EQ(EVAL_ERROR, d->error);
  EXPECT_EQ(std::vector<std::string>{"Floating point exception in cell A4"}, fake_ui.messages);
}

}  // namespace
