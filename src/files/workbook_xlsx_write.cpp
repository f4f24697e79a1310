// Writing a range as an .xlsx workbook through libxlsxwriter: numbers, labels
// with their alignment (a repeat label as a fill), formulas translated with
// their values, column widths, hidden rows and columns. libxlsxwriter writes to
// a file name, so the workbook is made in a private temporary folder and then
// copied to the output stream (a file being replaced, or a pipe). The ods
// writer is workbook_ods_write.cpp; start at workbook_write.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include <xlsxwriter.h>
#include <zip.h>
#include "files/workbook.h"
#include "files/workbook_formula.h"
#include "files/workbook_write.h"
#include "frontend.h"
#include "sheet/sheet.h"

// --- the private folder ---

bool workbook_temp_start(WorkbookTemp *t) {
  const char *base = getenv("TMPDIR");
  snprintf(t->dir, sizeof t->dir, "%s/plexa-book-XXXXXX", base && base[0] ? base : "/tmp");
  if (!mkdtemp(t->dir)) {
    show_error("Can't make a temporary folder in %s: %s", base && base[0] ? base : "/tmp", strerror(errno));
    return false;
  }
  snprintf(t->file, sizeof t->file, "%s/book", t->dir);
  return true;
}

// Copies the made file to out; false with the reason shown.
bool workbook_temp_copy(const WorkbookTemp *t, FILE *out) {
  FILE *in = fopen(t->file, "rbe");
  if (!in) {
    show_error("Can't read back the workbook made in %s: %s", t->dir, strerror(errno));
    return false;
  }
  char buf[1 << 16];
  size_t n;
  bool ok = true;
  while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0)
    ok = fwrite(buf, 1, n, out) == n;
  ok = ok && !ferror(in);
  fclose(in);
  if (!ok)
    show_error("Can't write the workbook: %s", strerror(errno ? errno : EIO));
  return ok;
}

// Removes the folder and what is left in it.
void workbook_temp_end(const WorkbookTemp *t) {
  unlink(t->file);
  rmdir(t->dir);
}

// --- the cells ---

struct XlsxFormats {
  lxw_format *left, *centre, *right, *fill;
};

static lxw_format *label_format(const XlsxFormats &f, const Cell *cell) {
  if (cell->label[0] == '\\' && cell->label[1])
    return f.fill;
  if (cell->flags & CELL_LEFT)
    return f.left;
  if (cell->flags & CELL_CENTRE)
    return f.centre;
  return f.right;
}

static const char *label_text(const Cell *cell) {
  return cell->label[0] == '\\' && cell->label[1] ? cell->label + 1 : cell->label;
}

// libxlsxwriter writes a number with 16 digits, which may be another double: such
// numbers are noted (in the order written) and their text put right afterwards.
struct LossyNumber {
  int row, col;
  double value;
};

static void note_if_lossy(std::vector<LossyNumber> *lossy, int r, int c, double v) {
  char text[64];
  snprintf(text, sizeof text, "%.16G", v);
  double back;
  auto [end, ec] = std::from_chars(text, text + strlen(text), back);
  if (ec != std::errc() || back != v)
    lossy->push_back(LossyNumber{r, c, v});
}

static bool xlsx_number(lxw_worksheet *ws, int r, int c, double v, std::vector<LossyNumber> *lossy) {
  note_if_lossy(lossy, r, c, v);
  return worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v, nullptr) == LXW_NO_ERROR;
}

// The sheet's XML with the noted numbers' <v> texts made exact: each noted cell's
// <c r="A1"...> is found after the one before, and its <v> rewritten.
static bool exact_numbers_in(std::string *xml, const std::vector<LossyNumber> &lossy) {
  std::string out;
  out.reserve(xml->size() + lossy.size() * 4);
  size_t pos = 0;
  for (const LossyNumber &n : lossy) {
    std::string start = std::string("<c r=\"") + column_name(n.col) + std::to_string(n.row + 1) + "\"";
    size_t c = xml->find(start, pos);
    size_t v = c == std::string::npos ? c : xml->find("<v>", c);
    size_t end = v == std::string::npos ? v : xml->find("</v>", v);
    if (end == std::string::npos || xml->find("</c>", c) < v)
      return false;
    out.append(*xml, pos, v + 3 - pos);
    char text[64];
    auto [stop, ec] = std::to_chars(text, text + sizeof text, n.value);
    out.append(text, stop);
    pos = end;
  }
  out.append(*xml, pos, std::string::npos);
  xml->swap(out);
  return true;
}

static const char XLSX_SHEET_PART[] = "xl/worksheets/sheet1.xml";

// Rewrites the made workbook's sheet with the exact numbers.
static bool xlsx_exact_numbers(const char *file, const std::vector<LossyNumber> &lossy) {
  int error = 0;
  zip_t *zip = zip_open(file, 0, &error);
  if (!zip)
    return false;
  zip_stat_t st;
  zip_file_t *part = zip_stat(zip, XLSX_SHEET_PART, 0, &st) == 0 ? zip_fopen(zip, XLSX_SHEET_PART, 0) : nullptr;
  std::string xml(part ? size_t(st.size) : 0, '\0');
  bool ok = part && zip_fread(part, xml.data(), st.size) == zip_int64_t(st.size);
  if (part)
    zip_fclose(part);
  ok = ok && exact_numbers_in(&xml, lossy);
  zip_source_t *src = ok ? zip_source_buffer(zip, xml.data(), xml.size(), 0) : nullptr;
  zip_int64_t index = zip_name_locate(zip, XLSX_SHEET_PART, 0);
  ok = src && index >= 0 && zip_file_replace(zip, zip_uint64_t(index), src, 0) == 0;
  // the fastest deflate: the sheet is most of the file, and compressed a second time
  ok = ok && zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) == 0;
  if (src && !ok)
    zip_source_free(src);
  if (!ok) {
    zip_discard(zip);
    return false;
  }
  return zip_close(zip) == 0;
}

static lxw_error xlsx_formula(lxw_worksheet *ws, int r, int c, const Cell *cell, const std::string &f,
                              const XlsxFormats &formats) {
  std::string text = "=" + f;
  if (cell->flags & CELL_STREXPR)
    return worksheet_write_formula_str(ws, lxw_row_t(r), lxw_col_t(c), text.c_str(),
                                       cell->label ? label_format(formats, cell) : nullptr,
                                       cell->label ? cell->label : "");
  if (cell->error)  // no error value can be cached: its name as a text, as Gnumeric does in .ods
    return worksheet_write_formula_str(ws, lxw_row_t(r), lxw_col_t(c), text.c_str(), nullptr, "#VALUE!");
  // a formula's cached value in 16 digits: every reader recalculates it or shows
  // it to the last digit but one, and the sheet need not be made again for it
  return worksheet_write_formula_num(ws, lxw_row_t(r), lxw_col_t(c), text.c_str(), nullptr, cell->value);
}

// One cell at (r, c) of the sheet; false when libxlsxwriter refused it.
static bool xlsx_cell(lxw_worksheet *ws, int r, int c, const Cell *cell, const WorkbookWriteState &s,
                      const XlsxFormats &formats, int *kept, std::vector<LossyNumber> *lossy) {
  std::string f;
  if (cell->expr && workbook_formula_out(cell->expr, false, WorkbookRange{s.row0, s.col0, s.row1, s.col1}, &f))
    return xlsx_formula(ws, r, c, cell, f, formats) == LXW_NO_ERROR;
  if (cell->expr)
    ++*kept;
  // An error without a formula (read from a workbook) has no value to write: the
  // formula 1/0 shows an error in every peer and reads back as one.
  if ((cell->flags & CELL_VALID) && cell->error)
    return worksheet_write_formula_str(ws, lxw_row_t(r), lxw_col_t(c), "=1/0", nullptr, "#DIV/0!") == LXW_NO_ERROR;
  if (cell->flags & CELL_VALID)
    return xlsx_number(ws, r, c, cell->value, lossy);
  if (cell->label)
    return worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), label_text(cell), label_format(formats, cell)) ==
           LXW_NO_ERROR;
  return true;
}

static XlsxFormats xlsx_formats(lxw_workbook *wb) {
  XlsxFormats f{workbook_add_format(wb), workbook_add_format(wb), workbook_add_format(wb), workbook_add_format(wb)};
  format_set_align(f.left, LXW_ALIGN_LEFT);
  format_set_align(f.centre, LXW_ALIGN_CENTER);
  format_set_align(f.right, LXW_ALIGN_RIGHT);
  format_set_align(f.fill, LXW_ALIGN_FILL);
  return f;
}

static void xlsx_columns(lxw_worksheet *ws, const WorkbookWriteState &s) {
  for (int c = s.col0; c <= s.col1; c++) {
    lxw_row_col_options hidden{1, 0, 0};
    worksheet_set_column_opt(ws, lxw_col_t(c - s.col0), lxw_col_t(c - s.col0), table.col_width[c], nullptr,
                             table.col_is_hidden[c] ? &hidden : nullptr);
  }
}

static bool xlsx_rows(lxw_worksheet *ws, const WorkbookWriteState &s, const XlsxFormats &formats, int *kept,
                      std::vector<LossyNumber> *lossy) {
  for (int r = s.row0; r <= s.row1; r++) {
    if (table.row_is_hidden[r]) {
      lxw_row_col_options hidden{1, 0, 0};
      worksheet_set_row_opt(ws, lxw_row_t(r - s.row0), LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
    }
    for (int c = s.col0, end = std::min(s.col1, table_row_cols(r) - 1); c <= end; c++)
      if (const Cell *cell = table.rows[r][c])
        if (!xlsx_cell(ws, r - s.row0, c - s.col0, cell, s, formats, kept, lossy))
          return false;
  }
  return true;
}

static bool xlsx_make(const WorkbookTemp &t, const WorkbookWriteState &s, int *kept) {
  lxw_workbook_options options{1, const_cast<char *>(t.dir), 1};  // rows streamed, zip64 for big sheets
  lxw_workbook *wb = workbook_new_opt(t.file, &options);
  if (!wb) {
    show_error("Can't start a workbook in %s", t.dir);
    return false;
  }
  lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
  XlsxFormats formats = xlsx_formats(wb);
  xlsx_columns(ws, s);
  std::vector<LossyNumber> lossy;
  bool cells = xlsx_rows(ws, s, formats, kept, &lossy);
  lxw_error closed = workbook_close(wb);
  if (!cells || closed != LXW_NO_ERROR) {
    show_error("Can't make the workbook: %s", lxw_strerror(closed != LXW_NO_ERROR ? closed : LXW_ERROR_MEMORY_MALLOC_FAILED));
    return false;
  }
  if (!lossy.empty() && !xlsx_exact_numbers(t.file, lossy)) {
    show_error("Can't make the workbook: its numbers could not be written exactly");
    return false;
  }
  return true;
}

int workbook_write(FILE *out, int kind, int row0, int col0, int row1, int col1, int *kept) {
  int dummy = 0;
  if (!kept)
    kept = &dummy;
  *kept = 0;
  WorkbookWriteState s{row0, col0, row1, col1};
  WorkbookTemp t;
  if (!workbook_temp_start(&t))
    return -1;
  bool made = kind == WORKBOOK_ODS ? ods_make(t, s, kept) : xlsx_make(t, s, kept);
  bool copied = made && workbook_temp_copy(&t, out);
  workbook_temp_end(&t);
  if (copied && *kept)
    show_error("%d formula%s written as value%s: no workbook form", *kept, *kept == 1 ? "" : "s", *kept == 1 ? "" : "s");
  return copied ? 0 : -1;
}
