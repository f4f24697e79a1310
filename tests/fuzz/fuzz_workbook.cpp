// Arbitrary bytes read as a workbook, or as a workbook formula. The first byte:
// bit 0 picks .ods over .xlsx; bit 1 reads the rest as one formula's text
// instead of a file. A file that reads is put into an empty sheet, recalculated
// and checked against its cached values, and the table must stay consistent; a
// formula that translates must be written back and read again to the same tree
// (the same text of ours).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "files/workbook.h"
#include "files/workbook_formula.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "fuzz_sandbox.h"
#include "sheet/sheet.h"

static std::string our_text(ExprNode *e) {
  line_pos = 0;
  expr_to_text(e, 0);
  line_buf[line_pos] = '\0';
  std::string s = line_buf;
  line_pos = -1;
  return s;
}

static void fuzz_formula(const char *text, size_t n, bool ods) {
  if (fuzz_names_huge_table(text, n))
    return;  // references far apart grow the table to seconds per pass
  int reason;
  ExprNode *e = workbook_formula_in(text, n, ods, 2, 3, &reason);
  if (!e) {
    if (reason < 0 || reason >= WB_KEPT_COUNT)
      abort();
    return;
  }
  std::string first = our_text(e), out;
  if (workbook_formula_out(e, ods, WorkbookRange{2, 3, MAX_TABLE_ROWS - 1, MAX_TABLE_COLS - 1}, &out)) {
    ExprNode *back = workbook_formula_in(out.data(), out.size(), ods, 2, 3, &reason);
    if (!back) {
      fprintf(stderr, "written formula [%s] not read back (%d)\n", out.c_str(), reason);
      abort();
    }
    std::string second = our_text(back);
    free_expr(back);
    // a text of ours may come back in another form (--x, the ROUND we build)
    if (second != first && out.find("INT(") == std::string::npos && out.find("--") == std::string::npos &&
        first.find("--") == std::string::npos) {
      fprintf(stderr, "[%s] -> [%s] -> [%s]\n", first.c_str(), out.c_str(), second.c_str());
      abort();
    }
  }
  free_expr(e);
}

static void fuzz_file(const char *bytes, size_t n, int kind) {
  WorkbookSheet sheet;
  std::string error;
  if (!workbook_read(bytes, n, kind, "", &sheet, &error))
    return;
  long rows = 0, cols = 0;
  for (const WorkbookCell &c : sheet.cells) {
    rows = std::max(rows, long(c.row) + 1);
    cols = std::max(cols, long(c.col) + 1);
    if (fuzz_names_huge_table(c.formula.data(), c.formula.size()))
      return;  // references far apart, as in fuzz_formula
  }
  if (double(rows) * double(cols) > double(FUZZ_MAX_SLOTS))
    return;  // a valid but huge table: its growth is tested elsewhere
  fuzz_reset_sheet();
  WorkbookResult r;
  workbook_put(sheet, 0, 0, &r);
  recalc();
  char names[128];
  workbook_check(sheet, 0, 0, names, sizeof names);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_init();
  workbook_max_cells = FUZZ_MAX_SLOTS;
  workbook_max_part = size_t(8) << 20;
  if (size < 1)
    return 0;
  int kind = data[0] & 1 ? WORKBOOK_ODS : WORKBOOK_XLSX;
  const char *rest = reinterpret_cast<const char *>(data + 1);
  if (data[0] & 2) {
    fuzz_reset_sheet();
    fuzz_formula(rest, size - 1, kind == WORKBOOK_ODS);
  } else {
    fuzz_file(rest, size - 1, kind);
  }
  return 0;
}
