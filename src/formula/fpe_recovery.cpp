// The chain of SIGFPE recovery points and the handler that jumps to the newest
// (see fpe_recovery.h).
#include "formula/fpe_recovery.h"
#include <csignal>
#include <cstring>

static FpeRecovery *volatile fpe_newest;  // null while SIGFPE is not ours
static struct sigaction fpe_previous;     // the handler to put back after the last point

// Only jumps: the work after a fault is done at the recovery point. The mask
// saved by sigsetjmp(.., 1) unblocks SIGFPE again on the way back.
static void fpe_handler(int) { siglongjmp(fpe_newest->jump, 1); }

void fpe_push(FpeRecovery *point) {
  fegetenv(&point->env);
  point->outer = fpe_newest;
  if (!point->outer) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = fpe_handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, &fpe_previous);
  }
  fpe_newest = point;
}

void fpe_pop(FpeRecovery *point) {
  fpe_newest = point->outer;
  if (!fpe_newest)
    sigaction(SIGFPE, &fpe_previous, nullptr);
}

// The kernel runs a signal handler with every floating-point trap masked, and
// jumping out of it never puts the caller's settings back: do it here, with the
// exception flags of the fault cleared.
void fpe_recovered(const FpeRecovery *point) {
  fesetenv(&point->env);
  feclearexcept(FE_ALL_EXCEPT);
}
