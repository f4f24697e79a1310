// Range names: defining and removing them, finding them by name or by corners,
// re-resolving their corners, writing and listing them, and the helpers that turn
// a cell or a rectangle into text, preferring a name that covers it exactly.
#include <cstdio>
#include <cstring>
#include "frontend.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// --- defining ---

// The corners put in order, top-left first; each coordinate keeps the fixed flag
// of the corner it came from (on a tie, the second given corner's).
static RangeRef range_ordered(int f1, Cell *c1, int f2, Cell *c2) {
  int top = c1->row < c2->row ? c1->row : c2->row;
  int bottom = c1->row < c2->row ? c2->row : c1->row;
  int left = c1->col < c2->col ? c1->col : c2->col;
  int right = c1->col < c2->col ? c2->col : c1->col;
  int first_row_flag = (c1->row < c2->row ? f1 : f2) & FIXED_ROW;
  int second_row_flag = (c1->row < c2->row ? f2 : f1) & FIXED_ROW;
  int first_col_flag = (c1->col < c2->col ? f1 : f2) & FIXED_COL;
  int second_col_flag = (c1->col < c2->col ? f2 : f1) & FIXED_COL;
  RangeRef r;
  r.first = CellRef{first_row_flag | first_col_flag, lookup_cell(top, left)};
  r.second = CellRef{second_row_flag | second_col_flag, lookup_cell(bottom, right)};
  return r;
}

static bool range_is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The message for a name that breaks the naming rules, or null when it is good.
static const char *range_name_fault(const char *name) {
  if (find_range_name(name, int(strlen(name)), nullptr, nullptr))
    return "Error: range name already defined";
  if (strlen(name) < 3)
    return "Invalid range name - too short";
  for (int i = 0; name[i]; i++) {
    char c = name[i];
    bool ok = i < 3 ? range_is_letter(c) : (range_is_letter(c) || (c >= '0' && c <= '9') || c == '_');
    if (!ok)
      return "Invalid range name - illegal combination";
  }
  return nullptr;
}

// Puts the name as a centred label into the empty cell left of a one-cell name.
static void range_autolabel(const char *name, Cell *cell) {
  if (cell->col == 0)
    return;
  Cell *left = lookup_cell(cell->row, cell->col - 1);
  if (!left->label && !left->expr && left->value == 0.0)
    set_label(left, name, 0);
}

void define_range_name(char *name, int flags1, Cell *c1, int flags2, Cell *c2, int is_range) {
  if (!name)
    return;
  RangeRef range = range_ordered(flags1, c1, flags2, c2);
  if (const char *fault = range_name_fault(name)) {
    show_error("%s", fault);
    zarnxfree(name);
    return;
  }
  if (autolabel && !is_range)
    range_autolabel(name, range.first.cell);
  RangeName *r = static_cast<RangeName *>(zarnxmalloc(sizeof(RangeName)));
  r->range = range;
  r->name = name;
  r->is_range = is_range;
  r->prev = nullptr;
  r->next = range_names;
  if (range_names)
    range_names->prev = r;
  range_names = r;
  range_index_add(r);
  modified++;
  if (undo_recording) {
    undo_adopt(range.first.cell);
    undo_adopt(range.second.cell);
    undo_record_name_add(r);
  }
}

// --- removing ---

static void range_unlink(RangeName *r) {
  range_index_remove(r);
  if (r->prev)
    r->prev->next = r->next;
  else
    range_names = r->next;
  if (r->next)
    r->next->prev = r->prev;
  zarnxfree(r->name);
  zarnxfree(r);
}

void undefine_range_name(Cell *a, Cell *b) {
  int top = a->row < b->row ? a->row : b->row, bottom = a->row < b->row ? b->row : a->row;
  int left = a->col < b->col ? a->col : b->col, right = a->col < b->col ? b->col : a->col;
  Cell *c1 = lookup_cell(top, left);
  Cell *c2 = lookup_cell(bottom, right);
  RangeName *r = find_range_name(nullptr, 0, c1, c2);
  if (r)
    modified++;
  if (r && !undo_take_name(r))
    range_unlink(r);
}

void clear_range_names() {
  range_index_clear();
  while (RangeName *r = range_names) {
    range_names = r->next;
    zarnxfree(r->name);
    zarnxfree(r);
  }
}

// --- finding ---

RangeName *find_range_name(const char *text, int length, Cell *c1, Cell *c2) {
  if (text && length < 0)
    return nullptr;
  return text ? range_index_by_name(text, size_t(length)) : range_index_by_corners(c1, c2);
}

bool any_range_names() { return range_names != nullptr; }

void rebind_range_names() {
  for (RangeName *r = range_names; r; r = r->next) {
    Cell *first = lookup_cell(r->range.first.cell->row, r->range.first.cell->col);
    Cell *second = lookup_cell(r->range.second.cell->row, r->range.second.cell->col);
    if (undo_recording && (first != r->range.first.cell || second != r->range.second.cell)) {
      undo_record_name_corners(r);
      undo_adopt(first);
      undo_adopt(second);
    }
    r->range.first.cell = first;
    r->range.second.cell = second;
  }
  range_index_rebuild();
}

// --- writing and listing ---

// One corner as "$B$10": "$" before the letters for FIXED_COL, before the row for
// FIXED_ROW.
static void range_write_corner(FILE *out, const char *format, CellRef ref) {
  fprintf(out, format, (ref.flags & FIXED_COL) ? "$" : "", column_name(ref.cell->col),
          (ref.flags & FIXED_ROW) ? "$" : "", ref.cell->row);
}

static void range_write_definition(FILE *out, const RangeName *r) {
  range_write_corner(out, "%s%s%s%d", r->range.first);
  if (r->is_range)
    range_write_corner(out, ":%s%s%s%d\n", r->range.second);
  else
    fputc('\n', out);
}

void write_range_names(FILE *out) {
  for (RangeName *r = range_names; r; r = r->next) {
    fprintf(out, "define \"%s\" ", r->name);
    range_write_definition(out, r);
  }
}

void list_range_names(FILE *out) {
  fprintf(out, "%-30s %s\n\n", "Name", "Definition");
  for (RangeName *r = range_names; r; r = r->next) {
    fprintf(out, "%-30s ", r->name);
    range_write_definition(out, r);
  }
}

// --- cells and rectangles as text ---

const char *cell_name(int row, int col) {
  static char text[16];
  Cell *cell = lookup_cell(row, col);
  if (RangeName *r = find_range_name(nullptr, 0, cell, cell))
    return r->name;
  snprintf(text, sizeof text, "%s%d", column_name(cell->col), cell->row);
  return text;
}

// The result buffer grows to hold two names of any length and the colon.
const char *range_text(int row1, int col1, int row2, int col2) {
  static char *text;
  static size_t capacity;
  if (RangeName *r = find_range_name(nullptr, 0, lookup_cell(row1, col1), lookup_cell(row2, col2)))
    return r->name;
  const char *first = cell_name(row1, col1);
  size_t n1 = strlen(first);
  if (capacity < n1 + 2) {
    capacity = 2 * (n1 + 2) + 32;
    text = static_cast<char *>(zarnxrealloc(text, capacity));
  }
  memcpy(text, first, n1);
  text[n1] = ':';
  const char *second = cell_name(row2, col2);
  size_t n2 = strlen(second);
  if (capacity < n1 + n2 + 2) {
    capacity = n1 + n2 + 2 + 32;
    text = static_cast<char *>(zarnxrealloc(text, capacity));
  }
  memcpy(text + n1 + 1, second, n2 + 1);
  return text;
}
