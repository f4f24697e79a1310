// A sequence of work with undo and redo among them (undo_sequence.h) from the
// fuzzer's bytes, then everything undone and redone: the start and the end must come
// back exactly, as every attribute and as database text.
#include <cstdio>
#include <cstdlib>
#include <string>
#include "fuzz_sandbox.h"
#include "sheet/undo.h"
#include "undo_sequence.h"

static void fuzz_require(bool ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "%s\n", what);
    abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_init();
  fuzz_reset_sheet();
  UndoSequence seq = {data, size, 0, ""};
  undo_sequence_sheet(&seq);
  undo_enable(1);
  std::string start = undo_sequence_state(), start_text = undo_sequence_text();
  while (seq.at < size)
    undo_sequence_step(&seq);
  undo_sequence_all(1);
  std::string end = undo_sequence_state(), end_text = undo_sequence_text();
  undo_sequence_all(0);
  fuzz_require(undo_sequence_state() == start && undo_sequence_text() == start_text,
               "undoing everything did not give the start");
  undo_sequence_all(1);
  fuzz_require(undo_sequence_state() == end && undo_sequence_text() == end_text,
               "redoing everything did not give the end");
  undo_enable(0);
  return 0;
}
