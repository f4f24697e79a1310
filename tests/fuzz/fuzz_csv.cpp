// An arbitrary text read as comma- or tab-separated fields (the first byte picks
// the separator, and whether the text is first read as a file's, ISO 8859-1
// converted) into an empty sheet, written back as such text and read again:
// the check must agree with the put, and the second sheet must hold the same
// cells as the first, numbers exactly. The separator found for a file's text is
// one of the three, or none.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "files/csv.h"
#include "text/utf8.h"
#include "fuzz_sandbox.h"
#include "sheet/sheet.h"

// One non-empty cell as the reader leaves it.
struct FuzzCell {
  int row, col;
  bool number;
  double value;
  std::string label;
};

static std::vector<FuzzCell> fuzz_cells() {
  std::vector<FuzzCell> out;
  for (int r = 0; r <= table.last_row && r < table.alloc_rows; r++)
    for (int c = 0; c <= table.last_col && c < table.alloc_cols; c++) {
      const Cell *cell = cell_peek(r, c);
      if (!cell || (!(cell->flags & CELL_VALID) && !cell->label))
        continue;
      out.push_back({r, c, (cell->flags & CELL_VALID) != 0, cell->value,
                     cell->label ? cell->label : ""});
    }
  return out;
}

// Written with to_chars and read with from_chars: the same double.
static bool numbers_agree(double x, double y) { return x == y; }

static bool cells_agree(const std::vector<FuzzCell> &a, const std::vector<FuzzCell> &b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i].row != b[i].row || a[i].col != b[i].col || a[i].number != b[i].number ||
        a[i].label != b[i].label || (a[i].number && !numbers_agree(a[i].value, b[i].value)))
      return false;
  return true;
}

static void put_or_abort(const char *text, size_t n, int separator) {
  CsvResult r;
  if (csv_put_text(text, n, separator, 0, 0, &r) != 0) {
    fprintf(stderr, "written text refused: error %d line %d\n", r.error, r.line);
    abort();
  }
}

// The text as a file load reads it: in UTF-8 afterwards (or kept whole behind a
// byte order mark), with the same line breaks, separators and quotes.
static char *file_text(const char *data, size_t n, size_t *length) {
  char *text = static_cast<char *>(zarnxmalloc(n + 1));
  memcpy(text, data, n);
  text[n] = '\0';
  *length = n;
  text = csv_text_to_utf8(text, length);
  bool bom = csv_bom_length(text, *length) > 0;
  if ((!bom && !utf8_valid(text, *length)) || (*length != n && (bom || utf8_valid(data, n))) ||
      text[*length] != '\0') {
    fprintf(stderr, "file text not converted as it should be\n");
    abort();
  }
  return text;
}

static int fuzz_one(const char *text, size_t n, int separator) {
  CsvResult checked, put;
  int check = csv_check_text(text, n, separator, 0, 0, &checked);
  if (check == 0 && double(checked.rows) * checked.cols > double(FUZZ_MAX_SLOTS))
    return 0;
  fuzz_reset_sheet();
  if (csv_put_text(text, n, separator, 0, 0, &put) != check || put.error != checked.error ||
      put.line != checked.line)
    abort();
  if (check != 0)
    return 0;
  std::vector<FuzzCell> first = fuzz_cells();
  size_t length;
  char *written = csv_range_text(0, 0, table.last_row, table.last_col, separator, &length);
  fuzz_reset_sheet();
  put_or_abort(written, length, separator);
  zarnxfree(written);
  if (!cells_agree(first, fuzz_cells())) {
    fprintf(stderr, "cells differ after writing and reading back\n");
    abort();
  }
  return 0;
}

// The first byte: bit 0 picks the separator (bit 2 a semicolon), bit 1 reads
// the rest as a file's text (converted from ISO 8859-1 when it is not UTF-8).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_init();
  if (size < 1)
    return 0;
  int separator = data[0] & 4 ? ';' : data[0] & 1 ? '\t' : ',';
  const char *text = reinterpret_cast<const char *>(data + 1);
  size_t n = size - 1;
  int first = 0, second = 0;
  int found = csv_detect_separator(text, n, &first, &second);
  if (found != ',' && found != ';' && found != '\t' && !(found == 0 && first && second && first != second))
    abort();
  if (!(data[0] & 2))
    return fuzz_one(text, n, separator);
  size_t length;
  char *converted = file_text(text, n, &length);
  fuzz_one(converted, length, separator);
  zarnxfree(converted);
  return 0;
}
