// Sorting the rows of a range by key columns (see data_tools.h). Start at
// sort_range: the keys of every row are read once into a table, the rows are
// ordered by a stable sort of their numbers, and the contents then move along the
// cycles of that order, one row kept aside per cycle.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>
#include "text/utf8.h"
#include "formula/expr.h"
#include "frontend.h"
#include "sheet/data_tools.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// --- the keys as text ---

static const char *keys_skip_blanks(const char *p) {
  while (*p == ' ' || *p == '\t')
    p++;
  return p;
}

static bool keys_is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether the word at p is word (lower case), in any case, and ends there.
static bool keys_word_is(const char *p, const char *word) {
  size_t n = strlen(word);
  for (size_t i = 0; i < n; i++)
    if ((p[i] | 0x20) != word[i])
      return false;
  return !keys_is_letter(p[n]);
}

// One key at *p: letters, then "asc" or "desc"; advances *p. 0 with *problem set.
static int keys_read_one(const char **p, SortKey *key, const char **problem) {
  const char *s = keys_skip_blanks(*p);
  int letters = 0;
  while (keys_is_letter(s[letters]))
    letters++;
  if (letters == 0 || letters > 2) {
    *problem = "a key is a column's letters";
    return 0;
  }
  int first = (s[0] & 0x5f) - 'A';
  key->col = letters == 1 ? first : (first + 1) * 26 + (s[1] & 0x5f) - 'A';
  key->descending = false;
  s = keys_skip_blanks(s + letters);
  if (keys_word_is(s, "desc")) {
    key->descending = true;
    s += 4;
  } else if (keys_word_is(s, "asc")) {
    s += 3;
  }
  *p = keys_skip_blanks(s);
  return 1;
}

int sort_keys_read(const char *text, SortKey keys[SORT_MAX_KEYS], const char **problem) {
  const char *p = text;
  int n = 0;
  for (;;) {
    if (n == SORT_MAX_KEYS) {
      *problem = "too many keys";
      return 0;
    }
    if (!keys_read_one(&p, &keys[n], problem))
      return 0;
    n++;
    if (*p == '\0')
      return n;
    if (*p != ',') {
      *problem = "keys are separated by commas";
      return 0;
    }
    p++;
  }
}

const char *sort_keys_text(const SortKey keys[], int n) {
  static std::string text;
  text.clear();
  for (int i = 0; i < n; i++) {
    if (i > 0)
      text += ", ";
    text += column_name(keys[i].col);
    if (keys[i].descending)
      text += " desc";
  }
  return text.c_str();
}

// --- the key of each row ---

// The order of the kinds of key, ascending; empty keys come last either way.
enum KeyKind : uint8_t { KEY_NUMBER, KEY_LABEL, KEY_ERROR, KEY_EMPTY };

struct RowKey {
  double number;
  uint32_t text_at, text_len;  // the folded label in SortTable::text
  uint8_t kind;
};

// Everything the comparison reads: nkeys keys per row, row after row.
struct SortTable {
  std::vector<RowKey> keys;
  std::string text;  // labels with their case folded, one after another
  const SortKey *order;
  int nkeys;
};

// The label's characters in lower case, appended to out. Bytes that start no
// character are kept as they are, so equal labels still fold to equal texts.
static void key_fold(const char *label, std::string *out) {
  size_t n = strlen(label);
  for (size_t i = 0; i < n;) {
    unsigned char b = label[i];
    if (b < 0x80) {
      out->push_back(b >= 'A' && b <= 'Z' ? char(b + 32) : char(b));
      i++;
      continue;
    }
    unsigned cp;
    bool valid = true;
    int len = utf8_decode(label + i, n - i, &cp, &valid);
    if (valid) {
      char buf[UTF8_MAX_BYTES];
      out->append(buf, utf8_encode(utf8_lower(cp), buf));
    } else {
      out->append(label + i, len);
    }
    i += len;
  }
}

static RowKey key_of_cell(const Cell *cell, std::string *text) {
  RowKey k = {0.0, 0, 0, KEY_EMPTY};
  if (!cell)
    return k;
  bool has_label = cell->label && cell->label[0];
  if (cell->error != EVAL_OK) {
    k.kind = KEY_ERROR;
  } else if ((cell->flags & CELL_VALID) && !(cell->flags & CELL_STREXPR)) {
    k.kind = KEY_NUMBER;
    k.number = cell->value;
  } else if (has_label) {
    k.kind = KEY_LABEL;
    k.text_at = uint32_t(text->size());
    key_fold(cell->label, text);
    k.text_len = uint32_t(text->size() - k.text_at);
  }
  return k;
}

// Negative when a comes first in ascending order, 0 when they are equal.
static int key_compare(const SortTable &t, const RowKey &a, const RowKey &b) {
  if (a.kind != b.kind)
    return a.kind < b.kind ? -1 : 1;
  switch (a.kind) {
    case KEY_NUMBER: return a.number < b.number ? -1 : b.number < a.number ? 1 : 0;
    case KEY_LABEL: {
      int c = memcmp(t.text.data() + a.text_at, t.text.data() + b.text_at,
                     std::min(a.text_len, b.text_len));
      if (c != 0)
        return c;
      return a.text_len < b.text_len ? -1 : a.text_len > b.text_len ? 1 : 0;
    }
    default: return 0;
  }
}

// Whether row a goes before row b: key by key, empty keys last, a descending key
// reversing everything else.
static bool rows_before(const SortTable &t, int a, int b) {
  const RowKey *ka = &t.keys[size_t(a) * t.nkeys], *kb = &t.keys[size_t(b) * t.nkeys];
  for (int k = 0; k < t.nkeys; k++) {
    bool ea = ka[k].kind == KEY_EMPTY, eb = kb[k].kind == KEY_EMPTY;
    if (ea != eb)
      return eb;
    int c = key_compare(t, ka[k], kb[k]);
    if (c != 0)
      return t.order[k].descending ? c > 0 : c < 0;
  }
  return false;
}

// The new order: order[i] is the row (from 0) that goes to row i.
static std::vector<int> sort_order(int r1, int nrows, const SortKey keys[], int nkeys) {
  SortTable t;
  t.order = keys;
  t.nkeys = nkeys;
  t.keys.resize(size_t(nrows) * nkeys);
  for (int i = 0; i < nrows; i++)
    for (int k = 0; k < nkeys; k++)
      t.keys[size_t(i) * nkeys + k] = key_of_cell(cell_peek(r1 + i, keys[k].col), &t.text);
  std::vector<int> order(nrows);
  std::iota(order.begin(), order.end(), 0);
  if (nkeys == 1 && !keys[0].descending) {
    // The common case compares one key without the loop.
    const RowKey *k = t.keys.data();
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      if ((k[a].kind == KEY_EMPTY) != (k[b].kind == KEY_EMPTY))
        return k[b].kind == KEY_EMPTY;
      return key_compare(t, k[a], k[b]) < 0;
    });
  } else {
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rows_before(t, a, b); });
  }
  return order;
}

// --- moving the contents ---

// What a cell holds, taken out of its record while its row moves.
struct Contents {
  double value;
  char *label;
  ExprNode *expr;
  char *format;
  uint16_t flags;
  uint8_t error;
  bool present;
};

// The rows and columns that move, and the row a moving formula comes from.
struct SortMove {
  int r1, c1, c2;
  int from_row, to_row;  // sheet rows
};

static Contents contents_take(Cell *cell) {
  if (!cell)
    return Contents{0.0, nullptr, nullptr, nullptr, 0, 0, false};
  Contents c = {cell->value, cell->label, cell->expr, cell_take_format(cell), cell->flags, uint8_t(cell->error), true};
  cell->value = 0.0;
  cell->label = nullptr;
  cell->expr = nullptr;
  cell->flags = CELL_LEFT | CELL_CHANGED;  // as clear_cell leaves a cell
  cell->error = EVAL_OK;
  return c;
}

static void ref_follow_row(ExprCell *ref, const SortMove &m) {
  Cell *cell = ref->cell;
  if (cell->row == m.from_row && cell->col >= m.c1 && cell->col <= m.c2)
    ref->cell = lookup_cell(m.to_row, cell->col);
}

// References to the formula's own row inside the range follow it to its new row.
static void expr_follow_row(ExprNode *node, const SortMove &m) {
  for (; node; node = expr_right(node)) {
    if (is_range_op(node->op)) {
      ExprCorners &r = node->e.r;
      if (r.first.cell->row == m.from_row && r.second.cell->row == m.from_row) {
        ref_follow_row(&r.first, m);
        ref_follow_row(&r.second, m);
      }
      return;
    }
    switch (node->op) {
      case OP_REF: ref_follow_row(&node->e.v, m); return;
      case OP_NUMBER:
      case OP_STRING: return;
      default: expr_follow_row(expr_left(node), m);
    }
  }
}

static void contents_put(int row, int col, const Contents &c, const SortMove &m) {
  if (!c.present)
    return;  // the record the row leaves behind is already empty
  Cell *cell = lookup_cell(row, col);
  cell->value = c.value;
  cell->label = c.label;
  cell->expr = c.expr;
  cell_set_format(cell, c.format);
  cell->flags = uint16_t(c.flags | CELL_CHANGED);
  cell->error = c.error;
  if (cell->expr) {
    expr_follow_row(cell->expr, m);
    undo_note_refs(cell->expr);
  }
}

// Row `from` of the range (counted from 0) into row `to`, or from the row kept aside.
static void row_move(SortMove m, int from, int to, std::vector<Contents> *kept) {
  m.from_row = m.r1 + from;
  m.to_row = m.r1 + to;
  for (int col = m.c1; col <= m.c2; col++) {
    Contents c = kept ? (*kept)[col - m.c1] : contents_take(cell_peek(m.from_row, col));
    contents_put(m.to_row, col, c, m);
  }
}

// Each cycle of the order moves its rows one after the other, the first one kept
// aside until the last place of the cycle is free.
static void rows_permute(const SortMove &m, const std::vector<int> &order) {
  int n = int(order.size());
  std::vector<char> done(n, 0);
  std::vector<Contents> kept(m.c2 - m.c1 + 1);
  for (int start = 0; start < n; start++) {
    if (done[start] || order[start] == start)
      continue;
    for (int col = m.c1; col <= m.c2; col++)
      kept[col - m.c1] = contents_take(cell_peek(m.r1 + start, col));
    int i = start;
    for (; order[i] != start; i = order[i]) {
      row_move(m, order[i], i, nullptr);
      done[i] = 1;
    }
    row_move(m, start, i, &kept);
    done[i] = 1;
  }
}

// The before-image of every cell of the rows that move.
static void rows_note_undo(const SortMove &m, const std::vector<int> &order) {
  if (!undo_recording)
    return;
  for (int i = 0; i < int(order.size()); i++)
    if (order[i] != i)
      for (int col = m.c1; col <= m.c2; col++)
        undo_note_cell(cell_peek(m.r1 + i, col));
}

// --- the command ---

static const char *rect_name(const CellRect &r) {
  static char text[48];
  char first[24];
  snprintf(first, sizeof first, "%s%d", column_name(r.c1), r.r1);
  snprintf(text, sizeof text, "%s:%s%d", first, column_name(r.c2), r.r2);
  return text;
}

void sort_range(Cell *c1, Cell *c2, const SortKey keys[], int n) {
  CellRect r = table_rect(c1->row, c1->col, c2->row, c2->col);
  for (int k = 0; k < n; k++)
    if (keys[k].col < r.c1 || keys[k].col > r.c2) {
      show_error("Sort key %s is not a column of %s", column_name(keys[k].col), rect_name(r));
      return;
    }
  if (check_locked_range(r.r1, r.c1, r.r2, r.c2)) {
    show_error("Locked cells encountered. Nothing changed");
    return;
  }
  int nrows = r.r2 - r.r1 + 1;
  // Rows past the used extent are empty: they stay last, where they are.
  SortMove m = {r.r1, r.c1, std::min(r.c2, table.last_col), 0, 0};
  int used = std::min(r.r2, table.last_row) - r.r1 + 1;
  if (used > 1 && m.c1 <= m.c2) {
    std::vector<int> order = sort_order(r.r1, used, keys, n);
    rows_note_undo(m, order);
    rows_permute(m, order);
    recalc_note_layout();  // formulas moved and read other cells now
    changed_count++;
    redraw_all++;
    modified++;
  }
  char range[48];
  snprintf(range, sizeof range, "%s", rect_name(r));
  show_error("Sorted %s row%s of %s by %s", count_text(nrows), nrows == 1 ? "" : "s", range,
             sort_keys_text(keys, n));
}
