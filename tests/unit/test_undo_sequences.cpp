// Random sequences of work with undo and redo among them (the keys' way, inside
// the key's own step), cells made by reads, pulls with counts, removes and matrix
// results: after each sequence, undoing everything gives the start and redoing
// everything the end, as every attribute and as database text. The fuzz target
// fuzz_undo_sequence runs the same sequences from the fuzzer's bytes.
#include <gtest/gtest.h>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include "fake_ui.h"
#include "sheet/undo.h"
#include "sheet_fixture.h"
#include "undo_sequence.h"

namespace {

// Sequences per seed; PLEXA_UNDO_ROUNDS=N runs more (3000 per seed: 80 s).
int rounds() {
  const char *n = getenv("PLEXA_UNDO_ROUNDS");
  return n ? atoi(n) : 60;
}

struct UndoSequences : ::testing::TestWithParam<unsigned> {
  void SetUp() override { reset_sheet(); }
  void TearDown() override { undo_enable(0); }
};

// Runs the bytes as a sequence from a fresh sheet and checks both ends.
void run_sequence(const std::vector<uint8_t> &bytes, int steps, const std::string &label) {
  reset_sheet();
  fake_ui_reset();
  UndoSequence seq = {bytes.data(), bytes.size(), 0, ""};
  undo_sequence_sheet(&seq);
  undo_enable(1);
  std::string start = undo_sequence_state(), start_text = undo_sequence_text();
  std::string trail;
  for (int i = 0; i < steps; i++) {
    undo_sequence_step(&seq);
    trail += seq.what + "\n";
    ASSERT_EQ(check_table_invariants(), "") << label << " after:\n" << trail;
  }
  undo_sequence_all(1);  // the sequence may have ended with undos
  std::string end = undo_sequence_state(), end_text = undo_sequence_text();
  undo_sequence_all(0);
  ASSERT_EQ(check_table_invariants(), "") << label;
  EXPECT_EQ(undo_sequence_state(), start) << label << " undo all after:\n" << trail;
  EXPECT_EQ(undo_sequence_text(), start_text) << label;
  undo_sequence_all(1);
  ASSERT_EQ(check_table_invariants(), "") << label;
  EXPECT_EQ(undo_sequence_state(), end) << label << " redo all after:\n" << trail;
  EXPECT_EQ(undo_sequence_text(), end_text) << label;
  undo_enable(0);
}

TEST_P(UndoSequences, UndoAllGivesTheStartAndRedoAllTheEnd) {
  std::mt19937 rng(GetParam());
  for (int round = 0; round < rounds(); round++) {
    std::vector<uint8_t> bytes(4000);
    for (uint8_t &b : bytes)
      b = uint8_t(rng());
    run_sequence(bytes, 120, "seed " + std::to_string(GetParam()) + " round " + std::to_string(round));
    if (HasFailure())
      return;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoSequences, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
