// An arbitrary file loaded in place of the sheet, saved, and loaded again: the
// second load must give the same database text as the first, up to the last digit
// of numbers (a value that no text reads back exactly is saved as the one that
// reads back nearest, whose own shortest text may differ). Files that name
// other files are skipped (get, merge and the rest would leave the sandbox), and
// so are files naming cells of a huge table (fuzz_sandbox.h).
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "database_text.h"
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

// Length of the number starting at s[i] (not a row number of a cell name), or 0.
static size_t number_at(const std::string &s, size_t i, double *value) {
  if (!isdigit((unsigned char)s[i]))
    return 0;
  if (i > 0 && (isalnum((unsigned char)s[i - 1]) || strchr("._$", s[i - 1])))
    return 0;
  char *end;
  *value = strtod(s.c_str() + i, &end);
  return size_t(end - (s.c_str() + i));
}

// Relative agreement; near the subnormal range, where the scanner's steps of 0.1
// lose most bits, any two tiny numbers agree.
static bool numbers_agree(double x, double y) {
  if (x == y)
    return true;
  return std::fabs(x - y) <= 1e-12 * std::fmax(std::fabs(x), std::fabs(y)) + 1e-290;
}

// Equal texts, except that numbers may differ in their last digits.
static bool database_texts_agree(const std::string &a, const std::string &b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    double x, y;
    size_t n = number_at(a, i, &x), m = number_at(b, j, &y);
    if (n && m) {
      if (!numbers_agree(x, y))
        return false;
      i += n, j += m;
    } else if (a[i++] != b[j++]) {
      return false;
    }
  }
  return i == a.size() && j == b.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_init();
  if (fuzz_mentions_files((const char *)data, size) || fuzz_names_huge_table((const char *)data, size))
    return 0;
  fuzz_reset_sheet();
  write_file(fuzz_path("input.plx"), data, size);
  load_file(fuzz_path("input.plx"), 1);
  if (long(table.last_row + 1) * (table.last_col + 1) > FUZZ_SAVE_SLOTS)
    return 0;  // loaded, but too big to save in the time of one input (fuzz_sandbox.h)
  std::string first = database_text();
  write_file(fuzz_path("saved.plx"), (const uint8_t *)first.data(), first.size());
  fuzz_reset_sheet();
  load_file(fuzz_path("saved.plx"), 1);
  std::string second = database_text();
  if (!database_texts_agree(first, second)) {
    fprintf(stderr, "round trip differs:\n--- first\n%s--- second\n%s", first.c_str(), second.c_str());
    abort();
  }
  return 0;
}
