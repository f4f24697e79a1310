// SIGFPE recovery points: the newest point takes a fault, clearing it hands faults
// back to the one it was set inside, the traps are armed again after each fault,
// and the last point cleared gives SIGFPE back to the handler from before.
#include <gtest/gtest.h>
#include <cfenv>
#include <csignal>
#include "formula/fpe_recovery.h"

namespace {

// A division by zero, which traps while FE_DIVBYZERO is enabled.
__attribute__((noinline)) void divide_by_zero() {
  volatile double zero = 0.0;
  volatile double r = 1.0 / zero;
  (void)r;
}

struct FpeTrap : ::testing::Test {
  void SetUp() override {
    sigaction(SIGFPE, nullptr, &before);
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_DIVBYZERO);
  }
  void TearDown() override {
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
  }
  void expect_handler_back() {
    struct sigaction now;
    sigaction(SIGFPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, before.sa_handler) << "the handler from before is back";
  }
  struct sigaction before;
};

TEST_F(FpeTrap, TheNewestPointTakesTheFaultAndClearingItHandsBack) {
  volatile int outer_faults = 0, inner_faults = 0, armed_after_inner = 0;
  FpeRecovery outer, inner;
  fpe_push(&outer);
  if (sigsetjmp(outer.jump, 1)) {
    fpe_recovered(&outer);
    outer_faults = outer_faults + 1;
  } else {
    fpe_push(&inner);
    if (sigsetjmp(inner.jump, 1) == 0) {
      divide_by_zero();
    } else {
      fpe_recovered(&inner);
      inner_faults = inner_faults + 1;
      armed_after_inner = fegetexcept();
    }
    fpe_pop(&inner);
    divide_by_zero();  // the inner point is gone: this one goes to the outer
  }
  fpe_pop(&outer);
  int armed = fegetexcept();
  EXPECT_EQ(inner_faults, 1);
  EXPECT_EQ(outer_faults, 1);
  EXPECT_EQ(armed_after_inner, FE_DIVBYZERO) << "the traps are armed again after a fault";
  EXPECT_EQ(armed, FE_DIVBYZERO);
  EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), 0) << "the fault's flags are cleared";
  expect_handler_back();
}

// One point around one fault: 1 when the fault came back to it.
int fault_under_one_point() {
  FpeRecovery point;
  fpe_push(&point);
  if (sigsetjmp(point.jump, 1) == 0) {
    divide_by_zero();
    fpe_pop(&point);
    return 0;
  }
  fpe_recovered(&point);
  fpe_pop(&point);
  return 1;
}

// A point set and cleared again and again (one per scanned number) leaves nothing
// behind, and each fault goes to the point of its own turn.
TEST_F(FpeTrap, PointsSetOneAfterAnotherEachTakeTheirOwnFault) {
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(fault_under_one_point(), 1) << i;
    expect_handler_back();
  }
}

}  // namespace
