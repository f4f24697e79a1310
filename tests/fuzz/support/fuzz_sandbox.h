// Shared set-up of the fuzz targets: a fresh sheet per input, a private temporary
// directory (also HOME) for the files they write, and no child processes (popen and fork fail inside the targets, so a
// generated "|command" or @ext never reaches a shell).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Creates the table and the private directory once (removed at exit).
void fuzz_init();
// Absolute path of name in the private directory (a static buffer).
const char *fuzz_path(const char *name);
// Empties the sheet and the options between inputs.
void fuzz_reset_sheet();
// Whether text names a statement that reads or writes files, in any letter case.
bool fuzz_mentions_files(const char *text, size_t length);
// Whether text names cells so far apart that the table would hold more than
// FUZZ_MAX_SLOTS slots. Such a table is valid but every pass over it costs seconds
// under the sanitizers, which the fuzzer would report as hangs; its growth is
// covered by the unit and command-line tests instead.
enum { FUZZ_MAX_SLOTS = 150000 };
bool fuzz_names_huge_table(const char *text, size_t length);
// The largest table (in slots) whose database text a target writes after each
// input: about 10 ms per number that needs the exact-text search, under the
// sanitizers.
enum { FUZZ_SAVE_SLOTS = 1500 };
