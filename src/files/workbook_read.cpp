// Reading one sheet of an .xlsx or .ods workbook into a WorkbookSheet: the zip
// archive opened and checked by libzip (no part may unpack to more than
// workbook_max_part), then the sheet read by workbook_xlsx_cells.cpp or
// workbook_ods_cells.cpp with liborcus's XML parser, its cells put in row order.
// Start at workbook_read.
#include <algorithm>
#include <exception>
#include <zip.h>
#include "files/workbook.h"
#include "files/workbook_cells.h"
#include "sheet/sheet.h"

long workbook_max_cells = long(MAX_TABLE_SLOTS);  // the most cells the table can hold
size_t workbook_max_part = size_t(512) << 20;

// --- the archive ---

// The bytes as a zip archive (libzip), or null with the reason.
static zip_t *archive_open(const char *bytes, size_t size, std::string *error) {
  zip_error_t e;
  zip_error_init(&e);
  zip_source_t *src = zip_source_buffer_create(bytes, size, 0, &e);
  zip_t *zip = src ? zip_open_from_source(src, ZIP_RDONLY, &e) : nullptr;
  if (!zip) {
    *error = std::string("not a workbook (") + zip_error_strerror(&e) + ")";
    if (src)
      zip_source_free(src);
  }
  zip_error_fini(&e);
  return zip;
}

// Whether the archive's parts all fit workbook_max_part as its directory states
// them (before any is unpacked); false with the reason.
static bool parts_fit(zip_t *zip, std::string *error) {
  bool fit = true;
  zip_int64_t n = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < n && fit; i++) {
    zip_stat_t st;
    if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > workbook_max_part) {
      *error = std::string("its part ") + (st.valid & ZIP_STAT_NAME ? st.name : "?") + " is larger than " +
               std::to_string(workbook_max_part >> 20) + " MB unpacked";
      fit = false;
    }
  }
  return fit;
}

std::string workbook_no_sheet(const std::string &sheet, const std::vector<std::string> &names) {
  if (names.empty())
    return "no sheet in it";
  if (sheet.empty() || std::find(names.begin(), names.end(), sheet) != names.end())
    return "the part of sheet \"" + (sheet.empty() ? names[0] : sheet) + "\" is missing";
  std::string list;
  for (const std::string &n : names)
    list += (list.empty() ? "" : ", ") + n;
  return "no sheet \"" + sheet + "\" (it has " + list + ")";
}

// --- the cells ---

static uint64_t key_of(const WorkbookCell &c) { return (uint64_t(uint32_t(c.row)) << 32) | uint32_t(c.col); }

// In row order, each cell once (the last of a cell the file names twice).
static void cells_in_order(std::vector<WorkbookCell> *cells) {
  auto before = [](const WorkbookCell &a, const WorkbookCell &b) { return key_of(a) < key_of(b); };
  auto not_after = [](const WorkbookCell &a, const WorkbookCell &b) { return key_of(a) >= key_of(b); };
  if (std::adjacent_find(cells->begin(), cells->end(), not_after) == cells->end())
    return;  // the usual case: the file's order is the order
  std::stable_sort(cells->begin(), cells->end(), before);
  size_t out = 0;
  for (size_t i = 0; i < cells->size(); i++) {
    if (i + 1 < cells->size() && key_of((*cells)[i + 1]) == key_of((*cells)[i]))
      continue;
    (*cells)[out++] = std::move((*cells)[i]);
  }
  cells->resize(out);
}

// An error's name, which Gnumeric (and we) cache as a formula's text result.
static bool is_error_name(const std::string &s) {
  static const char *const names[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
  for (const char *n : names)
    if (s == n)
      return true;
  return false;
}

// An error's name cached for a formula is its error.
static void cells_errors(WorkbookSheet *out) {
  for (WorkbookCell &c : out->cells)
    if ((!c.formula.empty() || c.shared >= 0) && c.kind == WB_STRING && is_error_name(c.text))
      c.kind = WB_ERROR;
}

bool workbook_read(const char *bytes, size_t size, int kind, const char *sheet, WorkbookSheet *out,
                   std::string *error) {
  *out = WorkbookSheet{};
  out->kind = kind;
  zip_t *zip = archive_open(bytes, size, error);
  if (!zip)
    return false;
  bool read = parts_fit(zip, error);
  try {
    read = read && (kind == WORKBOOK_XLSX ? xlsx_read_cells(zip, sheet, out, error)
                                          : ods_read_cells(zip, sheet, out, error));
  } catch (const std::exception &e) {
    *error = e.what();
    read = false;
  } catch (...) {
    *error = "not a workbook";
    read = false;
  }
  zip_discard(zip);  // frees the source too
  if (!read)
    return false;
  cells_in_order(&out->cells);
  cells_errors(out);
  return true;
}
