// One arbitrary command line in a fresh sheet, then a recalculation and a save of
// the database text. Lines that would read or write files are skipped (the loader
// has its own target), and so are lines naming cells of a huge table
// (fuzz_sandbox.h).
#include <cstring>
#include "database_text.h"
#include "files/files.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "fuzz_sandbox.h"
#include "sheet/sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_init();
  size_t n = size < LINE_BUF_SIZE - 1 ? size : LINE_BUF_SIZE - 1;
  if (fuzz_mentions_files((const char *)data, n) || fuzz_names_huge_table((const char *)data, n))
    return 0;
  fuzz_reset_sheet();
  memcpy(line_buf, data, n);
  line_buf[n] = '\0';
  line_pos = 0;
  parse_line();
  recalc();
  // A number that no short text reads back exactly costs milliseconds to write
  // under the sanitizers; a line that fills a large area with them is saved only
  // in part of the runs' time budget, so big sheets are not saved here.
  if (long(table.last_row + 1) * (table.last_col + 1) <= FUZZ_SAVE_SLOTS)
    database_text();
  return 0;
}
