// Sequences of work for the undo history's tests and its fuzz target: statements,
// row and column commands with counts (pulls and removes among them), matrix
// results, cells made by reads, and undo and redo as the keys run them (inside
// the key's own step), each chosen by the next byte of a source. Shared by the unit
// test (bytes from a seeded generator) and the fuzz target (the fuzzer's bytes).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct UndoSequence {
  const uint8_t *data;
  size_t size, at;  // bytes past the end read as 0
  std::string what;  // the last action, for messages
};

// The answer of the next prompt_string: the unit tests' fake and the quiet front
// end each define it.
void test_answer_next_prompt(const char *text);

// A small sheet of numbers, formulas with "$", a sum over a name, labels, a hidden
// row and a wide column, chosen by the source; the cursor at A0.
void undo_sequence_sheet(UndoSequence *seq);
// One action at a cursor the source places. The table stays small: inserts and
// pulls give way to deletes beyond 60 rows or 18 columns.
void undo_sequence_step(UndoSequence *seq);
// Everything a saved sheet holds, exactly (numbers in hexadecimal, flags as bits,
// every column's attributes and every hidden row), the range names with their
// corners and the pull buffer; cells that hold nothing are left out.
std::string undo_sequence_state();
// The database text of the whole table without its last line (the cursor's: every
// action places the cursor first). The whole table, not the used part: a cell that
// a read made widens that part, and undo drops such cells where a move needs their
// slots, so the hidden rows and columns beyond the used part would come and go.
std::string undo_sequence_text();
// Undoes (forward 0) or redoes (1) every step there is, as the keys do; the count.
int undo_sequence_all(int forward);
