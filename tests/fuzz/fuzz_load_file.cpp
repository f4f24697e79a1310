// An arbitrary file loaded in place of the sheet, saved, and loaded again: the
// second load must give the same database text as the first. Files that name
// other files are skipped (get, merge and the rest would leave the sandbox), and
// so are files naming cells of a huge table (fuzz_sandbox.h).
#include <cstdio>
#include <cstdlib>
#include "files/files.h"
#include "fuzz_sandbox.h"
#include "sheet/sheet.h"

static void write_file(const char *name, const uint8_t *data, size_t size) {
  FILE *f = fopen(name, "wb");
  if (!f)
    abort();
  fwrite(data, 1, size, f);
  fclose(f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_init();
  if (fuzz_mentions_files((const char *)data, size) || fuzz_names_huge_table((const char *)data, size))
    return 0;
  fuzz_reset_sheet();
  write_file(fuzz_path("input.plx"), data, size);
  load_file(fuzz_path("input.plx"), 1);
  std::string first = fuzz_database_text();
  write_file(fuzz_path("saved.plx"), (const uint8_t *)first.data(), first.size());
  fuzz_reset_sheet();
  load_file(fuzz_path("saved.plx"), 1);
  std::string second = fuzz_database_text();
  if (first != second) {
    fprintf(stderr, "round trip differs:\n--- first\n%s--- second\n%s", first.c_str(), second.c_str());
    abort();
  }
  return 0;
}
