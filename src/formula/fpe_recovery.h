// Recovery points for SIGFPE, shared by the lexer, the number scanner and the
// evaluation of formulas. A point is set in the frame that resumes after a fault;
// points chain, so one set inside the region of another (the number scanner of
// @ston inside the evaluation of a formula) takes the faults of its own region
// and hands them back to the outer one when it is cleared. While any point is
// set, SIGFPE goes to a handler that jumps to the newest; clearing the last puts
// back the handler that was in force before the first.
//
//   FpeRecovery point;
//   fpe_push(&point);
//   if (sigsetjmp(point.jump, 1)) {   // 1: the jump brings the signal mask back
//     fpe_recovered(&point);
//     ... the fault's outcome ...
//     fpe_pop(&point);
//   }
//
// Nothing between the sigsetjmp and the fault may own memory through a
// destructor. A local that changes after the sigsetjmp, or that the recovery
// reads, is volatile: the fault comes from an instruction, not from a call, so
// the compiler keeps no copy of it for the way back.
#pragma once
#include <cfenv>
#include <csetjmp>

struct FpeRecovery {
  sigjmp_buf jump;     // set by the owner with sigsetjmp(jump, 1) after fpe_push
  FpeRecovery *outer;  // the point that was newest before this one
  fenv_t env;          // floating-point settings at fpe_push, put back after a fault
};

// Makes point the newest; the first point also takes SIGFPE over.
void fpe_push(FpeRecovery *point);
// Removes point, which must be the newest; the last gives SIGFPE back.
void fpe_pop(FpeRecovery *point);
// First thing at the recovery point after a fault: the settings of fpe_push come
// back (the handler ran with every trap masked) and the exception flags are cleared.
void fpe_recovered(const FpeRecovery *point);
