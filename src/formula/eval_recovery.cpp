// The recovery point of evaluation: while recalculation or assignment runs,
// SIGFPE jumps back to it instead of ending the program, and the floating-point
// settings are put back afterwards.
#include <cfenv>
#include <csignal>
#include <cstring>
#include "formula/eval_functions.h"

sigjmp_buf eval_recovery;
static int fpe_depth;                   // nesting of eval_trap_fpe
static struct sigaction fpe_previous;   // the handler to put back afterwards
static fenv_t fpe_env;                  // the floating-point environment to resume with

// Only jumps: the work after a fault is done at the recovery point. The mask
// saved by sigsetjmp(.., 1) unblocks SIGFPE again on the way back.
static void eval_fpe_handler(int) { siglongjmp(eval_recovery, 1); }

void eval_trap_fpe() {
  if (fpe_depth++ > 0)
    return;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = eval_fpe_handler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, &fpe_previous);
  fegetenv(&fpe_env);
}

// The kernel runs a signal handler with every floating-point trap masked, and
// jumping out of it never puts the caller's settings back: do it here, with the
// exception flags of the fault cleared.
void eval_fpe_recovered() {
  fesetenv(&fpe_env);
  feclearexcept(FE_ALL_EXCEPT);
}

void eval_release_fpe() {
  if (--fpe_depth > 0)
    return;
  sigaction(SIGFPE, &fpe_previous, nullptr);
}
