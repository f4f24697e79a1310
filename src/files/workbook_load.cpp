// Loading .xlsx and .ods workbooks for get and merge: which names are workbooks
// (a sheet named after a colon), putting a sheet's cells into ours with the
// formulas translated, and after the recalculation the check of each
// translated formula against the value the file had cached for it. load_file
// hands these files here; start at workbook_load_file.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <unordered_map>
#include "files/files.h"
#include "files/workbook.h"
#include "files/workbook_formula.h"
#include "formula/formula.h"
#include "frontend.h"
#include "sheet/cursor.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"

static_assert(WB_KEPT_COUNT <= int(sizeof WorkbookResult::kept / sizeof(int)));

// A file bigger than this is refused rather than read into memory.
static const size_t WORKBOOK_MAX_FILE = size_t(1) << 30;

// --- names ---

static int kind_of_extension(const char *name, size_t n) {
  if (n >= 5 && strncasecmp(name + n - 5, ".xlsx", 5) == 0)
    return WORKBOOK_XLSX;
  if (n >= 4 && strncasecmp(name + n - 4, ".ods", 4) == 0)
    return WORKBOOK_ODS;
  return WORKBOOK_NONE;
}

int workbook_file_kind(const char *name, char *path, char *sheet) {
  size_t n = strlen(name);
  if (int kind = kind_of_extension(name, n)) {
    snprintf(path, FILE_NAME_SIZE, "%s", name);
    sheet[0] = '\0';
    return kind;
  }
  // "book.xlsx:Budget": the last colon that follows a workbook's name
  for (size_t m = n; m-- > 0;) {
    if (name[m] != ':')
      continue;
    if (int kind = kind_of_extension(name, m)) {
      if (m >= FILE_NAME_SIZE || name[m + 1] == '\0')
        return WORKBOOK_NONE;
      snprintf(path, FILE_NAME_SIZE, "%.*s", int(m), name);
      snprintf(sheet, FILE_NAME_SIZE, "%s", name + m + 1);
      return kind;
    }
  }
  return WORKBOOK_NONE;
}

// --- into the cells ---

struct PutState {
  const WorkbookSheet *sheet;
  int row0, col0;
  WorkbookResult *result;
  std::vector<size_t> translated;  // indices of the cells whose formula was translated
  // the first cell of each shared formula group (xlsx): its index, its tree
  // (null: no translation) and the reason it has none
  struct Shared {
    size_t index;
    ExprNode *tree;
    int reason;
  };
  std::unordered_map<int, Shared> shared;
};

static std::vector<size_t> *translated_list;  // of the last workbook_put, for workbook_check

static bool place_of(const PutState &s, const WorkbookCell &c, int *row, int *col) {
  long r = long(c.row) + s.row0, k = long(c.col) + s.col0;
  if (c.row < 0 || c.col < 0 || r >= MAX_TABLE_ROWS || k >= MAX_TABLE_COLS)
    return false;
  *row = int(r);
  *col = int(k);
  return true;
}

// The cell, emptied, or null when it is locked (counted).
static Cell *put_target(PutState *s, int row, int col) {
  Cell *cell = lookup_cell(row, col);
  if (cell->flags & CELL_LOCKED) {
    s->result->locked++;
    return nullptr;
  }
  clear_cell(cell);
  return cell;
}

// Texts are left-aligned unless the file says otherwise, as the peers show them.
static int label_align(const WorkbookCell &c) {
  return c.format == WB_ALIGN_CENTRE ? 0 : c.format == WB_ALIGN_RIGHT ? 1 : -1;
}

// The value of c (or its formula's cached result) as a constant.
static void put_value(Cell *cell, const WorkbookCell &c) {
  switch (c.kind) {
  case WB_NUMBER:
  case WB_BOOL:
    cell->value = c.number;
    cell->flags |= CELL_VALID | CELL_CHANGED;
    break;
  case WB_STRING:
    if (c.format == WB_ALIGN_FILL && !c.text.empty())
      set_label(cell, ("\\" + c.text).c_str(), -1);  // a repeat label
    else
      set_label(cell, c.text.c_str(), label_align(c));
    break;
  case WB_ERROR:
    cell->value = 0;
    cell->error = EVAL_ERROR;
    cell->flags |= CELL_VALID | CELL_CHANGED;
    break;
  default:
    return;
  }
  recalc_note_cell(cell);
}

// Whether every reference of the tree moved by (dr, dc) stays inside the table
// (copy_expr would clamp it to the edge: another cell).
static bool refs_fit(const ExprNode *e, int dr, int dc) {
  if (!e)
    return true;
  auto fits = [dr, dc](const CellRef &ref) {
    long r = ref.cell->row + ((ref.flags & FIXED_ROW) ? 0 : dr), c = ref.cell->col + ((ref.flags & FIXED_COL) ? 0 : dc);
    return r >= 0 && c >= 0 && r < MAX_TABLE_ROWS && c < MAX_TABLE_COLS;
  };
  if (e->op == OP_REF)
    return fits(expr_ref(e));
  if (is_range_op(e->op))
    return fits(expr_range(e).first) && fits(expr_range(e).second);
  if (e->op == OP_NUMBER || e->op == OP_STRING)
    return true;
  return refs_fit(expr_left(e), dr, dc) && refs_fit(expr_right(e), dr, dc);
}

// The tree of c's formula, or null with the reason.
static ExprNode *formula_tree(PutState *s, size_t i, int *reason) {
  const WorkbookCell &c = s->sheet->cells[i];
  bool ods = s->sheet->kind == WORKBOOK_ODS;
  if (c.shared < 0 || !c.formula.empty()) {
    ExprNode *e = workbook_formula_in(c.formula.data(), c.formula.size(), ods, s->row0, s->col0, reason,
                                      s->sheet->name.c_str());
    if (c.shared >= 0 && !s->shared.count(c.shared))
      s->shared[c.shared] = PutState::Shared{i, e ? copy_expr(e, 0, 0) : nullptr, *reason};
    return e;
  }
  auto it = s->shared.find(c.shared);
  if (it == s->shared.end()) {
    *reason = WB_KEPT_SYNTAX;
    return nullptr;
  }
  const WorkbookCell &first = s->sheet->cells[it->second.index];
  if (!it->second.tree) {
    *reason = it->second.reason;
    return nullptr;
  }
  if (!refs_fit(it->second.tree, c.row - first.row, c.col - first.col)) {
    *reason = WB_KEPT_OUTSIDE;
    return nullptr;
  }
  return copy_expr(it->second.tree, c.row - first.row, c.col - first.col);
}

static void put_formula(PutState *s, size_t i, Cell *cell) {
  const WorkbookCell &c = s->sheet->cells[i];
  int reason = WB_KEPT_SYNTAX;
  ExprNode *e = c.array ? nullptr : formula_tree(s, i, &reason);
  if (c.array)
    reason = WB_KEPT_ARRAY;
  if (!e) {
    s->result->kept[reason]++;
    put_value(cell, c);
    return;
  }
  s->result->formulas++;
  s->translated.push_back(i);
  if (expr_type(e) == 2)
    assign_string(cell, e, label_align(c));
  else
    assign_formula(cell, e);
}

static bool is_formula(const WorkbookCell &c) { return !c.formula.empty() || c.shared >= 0 || c.array; }

// Constants first, so that a formula reading a text knows it is one.
static void put_cells(PutState *s, bool formulas) {
  const std::vector<WorkbookCell> &cells = s->sheet->cells;
  for (size_t i = 0; i < cells.size(); i++) {
    const WorkbookCell &c = cells[i];
    if (is_formula(c) != formulas || (!formulas && c.kind == WB_EMPTY))
      continue;
    int row, col;
    if (!place_of(*s, c, &row, &col)) {
      s->result->outside++;
      continue;
    }
    Cell *cell = put_target(s, row, col);
    if (!cell)
      continue;
    s->result->cells++;
    if (formulas)
      put_formula(s, i, cell);
    else
      put_value(cell, c);
  }
}

// Widths and hidden rows and columns, within the cells' extent.
static void put_layout(const PutState &s) {
  int rows = 0, cols = 0;
  for (const WorkbookCell &c : s.sheet->cells) {
    rows = std::max(rows, c.row + 1);
    cols = std::max(cols, c.col + 1);
  }
  int widest = std::max(1, std::min(screen_cols - 6, 200));
  for (int c = 0; c < cols && c < int(s.sheet->col_width.size()); c++) {
    int col = s.col0 + c;
    double w = s.sheet->col_width[size_t(c)];
    if (col < table.alloc_cols && w > 0)
      table.col_width[col] = std::clamp(int(std::lround(w)), 1, widest);
  }
  for (int c = 0; c < cols && c < int(s.sheet->col_hidden.size()); c++)
    if (s.sheet->col_hidden[size_t(c)] && s.col0 + c < table.alloc_cols)
      table.col_is_hidden[s.col0 + c] = 1;
  for (int r = 0; r < rows && r < int(s.sheet->row_hidden.size()); r++)
    if (s.sheet->row_hidden[size_t(r)] && s.row0 + r < table.alloc_rows)
      table.row_is_hidden[s.row0 + r] = 1;
}

void workbook_put(const WorkbookSheet &sheet, int row, int col, WorkbookResult *result) {
  *result = WorkbookResult{};
  PutState s{&sheet, row, col, result, {}, {}};
  result->outside = int(std::min(sheet.beyond, long(1) << 30));
  loading_depth++;  // numbers as they are (no prescale), formulas for the recalculation
  put_cells(&s, false);
  put_cells(&s, true);
  loading_depth--;
  put_layout(s);
  for (auto &[index, shared] : s.shared)
    free_expr(shared.tree);
  static std::vector<size_t> last;
  last = std::move(s.translated);
  translated_list = &last;
  changed_count++;
  modified++;
  redraw_all++;
}

// --- the check after the recalculation ---

static bool close_to(double a, double b) {
  return a == b || std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

static bool agrees(const Cell *cell, const WorkbookCell &c) {
  switch (c.kind) {
  case WB_NUMBER:
  case WB_BOOL:
    return (cell->flags & CELL_VALID) && !cell->error && close_to(cell->value, c.number);
  case WB_STRING:
    return !cell->error && cell->label && c.text == cell->label;
  case WB_ERROR:
    return cell->error != 0;
  default:
    return true;
  }
}

int workbook_check(const WorkbookSheet &sheet, int row, int col, char *names, size_t size) {
  int differ = 0;
  size_t used = 0;
  names[0] = '\0';
  if (!translated_list)
    return 0;
  for (size_t i : *translated_list) {
    const WorkbookCell &c = sheet.cells[i];
    const Cell *cell = cell_peek(row + c.row, col + c.col);
    if (!cell || agrees(cell, c))
      continue;
    if (differ++ < 5 && used + 16 < size)
      used += size_t(snprintf(names + used, size - used, "%s%s", used ? ", " : "", cell_name(cell->row, cell->col)));
  }
  if (differ > 5 && used + 5 < size)
    snprintf(names + used, size - used, ", ...");
  return differ;
}

// --- the file ---

// The whole file into bytes, or false with errno set.
static bool read_all(FILE *in, std::string *bytes) {
  char buf[1 << 16];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, in)) > 0) {
    if (bytes->size() + got > WORKBOOK_MAX_FILE) {
      errno = EFBIG;
      return false;
    }
    bytes->append(buf, got);
  }
  if (ferror(in)) {
    errno = errno ? errno : EIO;
    return false;
  }
  return true;
}

static void report_kept(const WorkbookResult &r) {
  int total = 0;
  char why[512] = "";
  size_t used = 0;
  for (int k = 0; k < WB_KEPT_COUNT; k++) {
    if (!r.kept[k])
      continue;
    total += r.kept[k];
    used += size_t(snprintf(why + used, sizeof why - used, "%s%s (%d)", used ? ", " : "", workbook_kept_words(k), r.kept[k]));
  }
  if (total)
    show_error("%d formula%s kept as value%s: %s", total, total == 1 ? "" : "s", total == 1 ? "" : "s", why);
}

static void report(const WorkbookResult &r, const WorkbookSheet &sheet, int row, int col, const char *name) {
  if (r.outside)
    show_error("%d cell%s of \"%s\" beyond the table's last row or column not read", r.outside,
               r.outside == 1 ? "" : "s", name);
  if (r.locked)
    show_error("%d locked cell%s left as %s", r.locked, r.locked == 1 ? "" : "s", r.locked == 1 ? "it was" : "they were");
  report_kept(r);
  char names[128];
  if (int differ = workbook_check(sheet, row, col, names, sizeof names))
    show_error("%d formula%s recalculated to other values than the file's: %s", differ, differ == 1 ? "" : "s", names);
}

// Reads the file's sheet before the sheet changes; false when it will not go in
// (the reason shown, the failure counted).
static bool read_sheet(FILE *in, const char *expanded, int kind, const char *sheet_name, WorkbookSheet *sheet) {
  std::string bytes, error;
  errno = 0;
  if (!read_all(in, &bytes)) {
    load_failures++;
    show_error("Can't read file \"%s\": %s", expanded, strerror(errno));
    return false;
  }
  if (!workbook_read(bytes.data(), bytes.size(), kind, sheet_name, sheet, &error)) {
    load_failures++;
    show_error("Can't read workbook \"%s\": %s", expanded, error.c_str());
    return false;
  }
  return true;
}

bool workbook_load_file(const char *name, int replace) {
  char path[FILE_NAME_SIZE], sheet_name[FILE_NAME_SIZE], expanded[FILE_NAME_SIZE];
  int kind = workbook_file_kind(name, path, sheet_name);
  FILE *in = load_begin_plain(path, replace, expanded);
  if (!in)
    return false;
  int row = replace ? 0 : cursor_row, col = replace ? 0 : cursor_col;
  WorkbookSheet sheet;
  bool read = read_sheet(in, expanded, kind, sheet_name, &sheet);
  fclose(in);
  if (!read) {
    load_leave();
    return false;
  }
  load_erase(replace);
  WorkbookResult r;
  workbook_put(sheet, row, col, &r);
  load_leave();
  recalc();
  report(r, sheet, row, col, expanded);
  if (loading_depth > 0)
    return true;
  // as for a .csv file: never the current database
  if (replace || strcmp(cur_file, name) == 0 || strcmp(cur_file, path) == 0 || strcmp(cur_file, expanded) == 0)
    cur_file[0] = '\0';
  if (replace)
    modified = 0;
  return true;
}
