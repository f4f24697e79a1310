// The index behind the recalculation that evaluates only what changed: for every
// slot of the table the formula cells that read it (through a reference or a
// range; ranges of more than RANGE_LINK_LIMIT cells are noted in the tiles they
// cover instead), and the sets of cells still to be evaluated. The sheet's commands
// report their changes through the recalc_note_* functions of sheet.h: one cell
// changed (its readers become pending), one cell got a formula (its references
// join the index), or the layout changed (the index is built afresh at the next
// recalculation, every formula pending). Start at readers_prepare.
#include <algorithm>
#include <cstring>
#include <vector>
#include "formula/formula.h"
#include "formula/recalc_index.h"

// --- sets of places ---

// The arrays are zeroed by the kernel (zarnxcalloc): the words of places no
// formula is pending at are never touched.
static void place_set_make(PlaceSet *set, long places) {
  set->words = places / 64 + 1;
  set->summary_words = set->words / 64 + 1;
  set->top_words = set->summary_words / 64 + 1;
  set->bits = static_cast<uint64_t *>(zarnxcalloc(sizeof(uint64_t) * size_t(set->words)));
  set->summary = static_cast<uint64_t *>(zarnxcalloc(sizeof(uint64_t) * size_t(set->summary_words)));
  set->top = static_cast<uint64_t *>(zarnxcalloc(sizeof(uint64_t) * size_t(set->top_words)));
}

static void place_set_remove(PlaceSet *set, long k) {
  long w = k >> 6;
  set->bits[w] &= ~(uint64_t(1) << (k & 63));
  if (!set->bits[w])
    place_set_clear_summary(set, w);
}

static void place_set_release(PlaceSet *set) {
  if (set->bits) {
    zarnxfree(set->bits);
    zarnxfree(set->summary);
    zarnxfree(set->top);
  }
  *set = PlaceSet{};
}

// --- the index ---

// Ranges of more cells than this are not linked cell by cell but noted in the
// tiles they cover; past BIG_ENTRY_LIMIT tile entries their readers are
// evaluated in every sweep, as a full sweep would.
enum { RANGE_LINK_LIMIT = 1024, BIG_ENTRY_LIMIT = 1 << 20 };
// Links are only added (a replaced formula leaves its old ones, which at worst
// make a cell pending that needs nothing); past this many since the last build
// the index is built afresh.
enum { LINK_SLACK = 1 << 16 };

static bool index_stale = true;     // built from nothing at the next readers_prepare
// A range with a corner outside the table was indexed: where it lies after rows
// or columns move cannot be told from the index, which is then built afresh.
static bool index_unmovable;
static long link_count, link_capacity;
static long big_count, big_capacity;
static long noted_count, noted_at_build;  // readers noted (links, single readers, tile entries)
ReadersIndex readers;
// Place of the last unlocked numeric formula, -1 for none; when unknown, no
// numeric formula lies after it and it must be looked for from there downwards.
static long last_numeric = -1;
static bool last_numeric_unknown;

static inline long place_of(int row, int col) {
  return readers.order == ORDER_BY_COLS ? long(col) * readers.rows + row : long(row) * readers.cols + col;
}


// Whether the record sits in the table at the slot its coordinates name.
static bool cell_in_index(const Cell *cell) {
  return cell && unsigned(cell->row) < unsigned(readers.rows) && unsigned(cell->col) < unsigned(readers.cols) &&
         cell_peek(cell->row, cell->col) == cell;
}

static bool cell_is_numeric_formula(const Cell *cell) {
  return cell && cell->expr && !(cell->flags & (CELL_STREXPR | CELL_LOCKED));
}

static int32_t link_new(int32_t reader, int32_t next) {
  if (link_count == link_capacity) {
    link_capacity = link_capacity ? link_capacity * 2 : 4096;
    readers.link_next = static_cast<int32_t *>(zarnxrealloc(readers.link_next, sizeof(int32_t) * size_t(link_capacity)));
    readers.link_reader = static_cast<int32_t *>(zarnxrealloc(readers.link_reader, sizeof(int32_t) * size_t(link_capacity)));
  }
  readers.link_next[link_count] = next;
  readers.link_reader[link_count] = reader;
  return int32_t(link_count++);
}

// The formula at place reader reads the slot at place; a place read by one
// formula keeps it without a link.
static void link_add(long place, long reader) {
  int32_t h = readers_head(place);
  noted_count++;
  if (h == -1) {
    readers_set_head(place, head_for_one_reader(reader));
    return;
  }
  if (head_is_one_reader(h))
    h = link_new(int32_t(head_one_reader(h)), -1);
  readers_set_head(place, link_new(int32_t(reader), h));
}

static long tile_count() {
  long tile_rows = (long(readers.rows) >> RANGE_TILE_ROW_SHIFT) + 1;
  return tile_rows * readers.tile_cols;
}

static void big_entry_add(const CellRect &b, int tile, long reader) {
  if (big_count == big_capacity) {
    big_capacity = big_capacity ? big_capacity * 2 : 256;
    readers.big = static_cast<BigRangeEntry *>(zarnxrealloc(readers.big, sizeof(BigRangeEntry) * size_t(big_capacity)));
  }
  readers.big[big_count] = BigRangeEntry{b.r1, b.c1, b.r2, b.c2, int32_t(reader), readers.tile_head[tile]};
  readers.tile_head[tile] = int32_t(big_count++);
  noted_count++;
}

// A large range joins every tile it covers; false when there would be too many
// entries.
static bool big_range_add(const CellRect &b, long reader) {
  int t_r1 = b.r1 >> RANGE_TILE_ROW_SHIFT, t_r2 = b.r2 >> RANGE_TILE_ROW_SHIFT;
  int t_c1 = b.c1 >> RANGE_TILE_COL_SHIFT, t_c2 = b.c2 >> RANGE_TILE_COL_SHIFT;
  long tiles = long(t_r2 - t_r1 + 1) * (t_c2 - t_c1 + 1);
  if (big_count + tiles > BIG_ENTRY_LIMIT)
    return false;
  if (!readers.tile_head) {
    long n = tile_count();
    readers.tile_head = static_cast<int32_t *>(zarnxmalloc(sizeof(int32_t) * size_t(n)));
    memset(readers.tile_head, 0xff, sizeof(int32_t) * size_t(n));
  }
  for (int tr = t_r1; tr <= t_r2; tr++)
    for (int tc = t_c1; tc <= t_c2; tc++)
      big_entry_add(b, tr * readers.tile_cols + tc, reader);
  return true;
}

uint64_t readers_mark_big(int row, int col, long at, long word) {
  uint64_t left = 0;
  int tile = (row >> RANGE_TILE_ROW_SHIFT) * readers.tile_cols + (col >> RANGE_TILE_COL_SHIFT);
  for (int32_t e = readers.tile_head[tile]; e >= 0; e = readers.big[e].next) {
    const BigRangeEntry *b = &readers.big[e];
    if (row >= b->r1 && row <= b->r2 && col >= b->c1 && col <= b->c2)
      readers_mark_one(b->reader, at, word, &left);
  }
  return left;
}

static void index_range(const RangeRef *range, long reader) {
  CellRect b = rect_sorted(range->first.cell->row, range->first.cell->col, range->second.cell->row,
                           range->second.cell->col);
  if (b.r2 >= readers.rows) b.r2 = readers.rows - 1;
  if (b.c2 >= readers.cols) b.c2 = readers.cols - 1;
  if (b.r1 < 0 || b.c1 < 0 || b.r1 > b.r2 || b.c1 > b.c2)
    return;
  if (!cell_in_index(range->first.cell) || !cell_in_index(range->second.cell))
    index_unmovable = true;
  long area = long(b.r2 - b.r1 + 1) * (b.c2 - b.c1 + 1);
  if (area > RANGE_LINK_LIMIT || link_count + 2 * area >= INT32_MAX) {
    if (!big_range_add(b, reader))
      place_set_add(&readers.always, reader);
    return;
  }
  for (int r = b.r1; r <= b.r2; r++)
    for (int c = b.c1; c <= b.c2; c++)
      link_add(place_of(r, c), reader);
}

// Adds the links of one formula, and notes what makes it evaluated every sweep.
static void index_expr(const ExprNode *node, long reader, bool string_formula) {
  if (!node)
    return;
  if (is_range_op(node->op)) {
    index_range(&node->e.r, reader);
    return;
  }
  switch (node->op) {
  case OP_NUMBER: case OP_STRING:
    return;
  case OP_REF:
    if (cell_in_index(node->e.v.cell) && link_count + 2 < INT32_MAX)
      link_add(place_of(node->e.v.cell->row, node->e.v.cell->col), reader);
    else if (node->e.v.cell)
      place_set_add(&readers.always, reader);
    return;
  // The time, the outside world, the sweep number, and cells found by a key
  // or by a computed name.
  case OP_NOW: case OP_EXT: case OP_NUMITER: case OP_LOOKUP: case OP_HLOOKUP: case OP_VLOOKUP:
  case OP_NVAL: case OP_SVAL:
    place_set_add(&readers.always, reader);
    break;
  case OP_MYROW: case OP_MYCOL:
    if (string_formula) {
      place_set_add(&readers.always, reader);
      place_set_add(&readers.wants_position, reader);
    } else {
      place_set_add(&readers.reads_position, reader);
    }
    break;
  default:
    break;
  }
  index_expr(node->e.o.left, reader, string_formula);
  index_expr(node->e.o.right, reader, string_formula);
}

static void index_formula(const Cell *cell, long place) {
  index_expr(cell->expr, place, (cell->flags & CELL_STREXPR) != 0);
  if (cell_is_numeric_formula(cell) && place > last_numeric)
    last_numeric = place;
}

static void index_release() {
  if (readers.place_head)
    zarnxfree(readers.place_head);
  readers.place_head = nullptr;
  if (readers.tile_head)
    zarnxfree(readers.tile_head);
  readers.tile_head = nullptr;
  place_set_release(&readers.now);
  place_set_release(&readers.next);
  place_set_release(&readers.always);
  place_set_release(&readers.wants_position);
  place_set_release(&readers.reads_position);
  link_count = 0;
  big_count = 0;
  noted_count = 0;
}

// Every formula cell is indexed and pending.
static void index_build() {
  index_release();
  readers.rows = table.alloc_rows;
  readers.cols = table.alloc_cols;
  readers.order = calc_order;
  readers.tile_cols = (readers.cols >> RANGE_TILE_COL_SHIFT) + 1;
  long slots = long(readers.rows) * readers.cols;
  readers.place_head = static_cast<int32_t *>(zarnxcalloc(sizeof(int32_t) * size_t(slots > 0 ? slots : 1)));
  place_set_make(&readers.now, slots);
  place_set_make(&readers.next, slots);
  place_set_make(&readers.always, slots);
  place_set_make(&readers.wants_position, slots);
  place_set_make(&readers.reads_position, slots);
  index_unmovable = false;
  last_numeric = -1;
  last_numeric_unknown = false;
  for (int r = 0; r <= table.last_row && r < readers.rows; r++)
    for (int c = 0; c <= table.last_col && c < table_row_cols(r); c++) {
      const Cell *cell = table.rows[r][c];
      if (!cell || !cell->expr)
        continue;
      long place = place_of(r, c);
      index_formula(cell, place);
      place_set_add(&readers.now, place);
    }
  noted_at_build = noted_count;
  index_stale = false;
}

void readers_prepare() {
  if (!table.rows)
    return;
  if (index_stale || readers.rows != table.alloc_rows || readers.cols != table.alloc_cols ||
      readers.order != calc_order)
    index_build();
}

void readers_invalidate() { index_stale = true; }

// --- what the sheet's commands report ---

void recalc_note_layout() { index_stale = true; }

void recalc_note_cell(Cell *cell) {
  if (index_stale)
    return;
  if (recalc_full) {  // the full sweeps keep no index up to date
    index_stale = true;
    return;
  }
  if (!cell_in_index(cell))
    return;
  long place = place_of(cell->row, cell->col);
  uint64_t none = 0;
  readers_mark(place, cell->row, cell->col, readers.in_sweep ? readers.sweep_at : -1, -1, &none);
  place_set_add(&readers.now, place);
  if (place == last_numeric && !cell_is_numeric_formula(cell))
    last_numeric_unknown = true;
}

void recalc_note_cell_leaving(Cell *cell) {
  recalc_note_cell(cell);
  if (!index_stale && cell_in_index(cell) && place_of(cell->row, cell->col) == last_numeric)
    last_numeric_unknown = true;
}

void recalc_note_formula(Cell *cell) {
  recalc_note_cell(cell);
  if (index_stale || !cell->expr || !cell_in_index(cell))
    return;
  index_formula(cell, place_of(cell->row, cell->col));
  if (noted_count > 2 * noted_at_build + LINK_SLACK)
    index_stale = true;
}

// --- rows or columns opened ---

// Lines are rows when the sweep goes by rows, columns when it goes by columns:
// opening n of them at line `at` moves every place from there by n lines, which
// the index follows place by place. Opened the other way, they move places
// within each line, and the index is built afresh.

static long open_from, open_by;  // places from open_from move by open_by

static inline long place_moved(long place) { return place >= open_from ? place + open_by : place; }

static void place_set_open(PlaceSet *set, long places) {
  std::vector<long> moved;
  for (long w = place_set_next_word(set, open_from >> 6); w >= 0; w = place_set_next_word(set, w + 1)) {
    uint64_t m = set->bits[w];
    if (w == open_from >> 6)
      m &= ~uint64_t(0) << (open_from & 63);
    for (; m; m &= m - 1)
      moved.push_back((w << 6) + __builtin_ctzll(m));
  }
  for (long k : moved)
    place_set_remove(set, k);
  for (long k : moved)
    if (k + open_by < places)
      place_set_add(set, k + open_by);
}

static inline int32_t head_moved(int32_t h) {
  return head_is_one_reader(h) ? head_for_one_reader(place_moved(head_one_reader(h))) : h;
}

// The heads of the places from open_from move by open_by (the last lines of the
// table, which hold nothing, drop out), every reader's place follows, and the
// opened places have no readers yet.
// A head is written only when it changes: the places no formula reads stay
// untouched zero pages.
static void head_put(long p, int32_t h) {
  if (readers_head(p) != h)
    readers_set_head(p, h);
}

static void heads_open(long places) {
  for (long p = 0; p < open_from; p++)
    head_put(p, head_moved(readers_head(p)));
  for (long p = places - 1; p >= open_from + open_by; p--)
    head_put(p, head_moved(readers_head(p - open_by)));
  for (long p = open_from; p < open_from + open_by && p < places; p++)
    head_put(p, -1);
  for (long i = 0; i < link_count; i++)
    readers.link_reader[i] = int32_t(place_moved(readers.link_reader[i]));
}

static void readers_of(long place, std::vector<long> *out) {
  out->clear();
  int32_t h = readers_head(place);
  if (head_is_one_reader(h)) {
    out->push_back(head_one_reader(h));
    return;
  }
  for (; h >= 0; h = readers.link_next[h])
    out->push_back(readers.link_reader[h]);
}

// A range across the opening reads both the place before it and the one after
// it in the same position of the line: it now reads the opened places too, and
// it reads a different shape, so it is evaluated again. (A formula that reads
// both places through two references gets links it does not need: harmless.)
static void gap_link_ranges(long line, long n, long per_line) {
  if (line == 0)
    return;
  std::vector<long> before, after;
  for (long j = 0; j < per_line; j++) {
    readers_of((line - 1) * per_line + j, &before);
    if (before.empty())
      continue;
    readers_of((line + n) * per_line + j, &after);
    std::sort(before.begin(), before.end());
    for (long reader : after) {
      if (!std::binary_search(before.begin(), before.end(), reader))
        continue;
      for (long i = 0; i < n; i++)
        link_add((line + i) * per_line + j, reader);
      place_set_add(&readers.now, reader);
    }
  }
}

// The large ranges move with their corners and are noted again in their tiles;
// those across the opening are evaluated again.
static void big_ranges_open(bool rows, int at, int n) {
  std::vector<BigRangeEntry> ranges;
  for (long e = 0; e < big_count; e++) {
    BigRangeEntry b = readers.big[e];
    if (!ranges.empty()) {
      const BigRangeEntry &l = ranges.back();
      if (l.r1 == b.r1 && l.c1 == b.c1 && l.r2 == b.r2 && l.c2 == b.c2 && l.reader == b.reader)
        continue;  // the same range in another tile
    }
    ranges.push_back(b);
  }
  big_count = 0;
  memset(readers.tile_head, 0xff, sizeof(int32_t) * size_t(tile_count()));
  for (BigRangeEntry b : ranges) {
    int32_t &lo = rows ? b.r1 : b.c1, &hi = rows ? b.r2 : b.c2;
    long reader = place_moved(b.reader);
    if (lo < at && hi >= at)
      place_set_add(&readers.now, reader);
    if (lo >= at)
      lo += n;
    if (hi >= at)
      hi += n;
    if (!big_range_add(CellRect{b.r1, b.c1, b.r2, b.c2}, reader))
      place_set_add(&readers.always, reader);
  }
}

static void index_open_lines(bool rows, int at, int n) {
  if (index_stale)
    return;
  if (recalc_full || index_unmovable || readers.in_sweep || rows != (readers.order == ORDER_BY_ROWS) ||
      table.alloc_rows != readers.rows || table.alloc_cols != readers.cols) {
    index_stale = true;
    return;
  }
  long per_line = rows ? readers.cols : readers.rows;
  long places = long(readers.rows) * readers.cols;
  open_from = at * per_line;
  open_by = n * per_line;
  heads_open(places);
  place_set_open(&readers.now, places);
  place_set_open(&readers.next, places);
  place_set_open(&readers.always, places);
  place_set_open(&readers.wants_position, places);
  place_set_open(&readers.reads_position, places);
  if (last_numeric >= 0)
    last_numeric = place_moved(last_numeric);
  gap_link_ranges(at, n, per_line);
  if (readers.tile_head)
    big_ranges_open(rows, at, n);
  const PlaceSet *moved = &readers.reads_position;
  for (long w = place_set_next_word(moved, 0); w >= 0; w = place_set_next_word(moved, w + 1))
    place_set_put_word(&readers.now, w, moved->bits[w]);
}

void recalc_note_rows_opened(int row, int n) { index_open_lines(true, row, n); }

void recalc_note_cols_opened(int col, int n) { index_open_lines(false, col, n); }

// --- one sweep ---

void readers_sweep_begin() {
  readers.in_sweep = true;
  readers.sweep_at = -1;
}

// What is left pending now was met in this sweep: the next sweep's set takes over.
void readers_sweep_end() {
  readers.in_sweep = false;
  PlaceSet done = readers.now;
  readers.now = readers.next;
  readers.next = done;
}

// --- @myrow and @mycol in string formulas ---

static bool place_is_numeric_formula(long place) {
  int row, col;
  readers_place_cell(place, &row, &col);
  return cell_is_numeric_formula(cell_peek(row, col));
}

static long last_numeric_place() {
  if (last_numeric_unknown) {
    while (last_numeric >= 0 && !place_is_numeric_formula(last_numeric))
      last_numeric--;
    last_numeric_unknown = false;
  }
  return last_numeric;
}

static void position_take(long place) {
  int row, col;
  readers_place_cell(place, &row, &col);
  my_row = row;
  my_col = col;
}

void readers_position_before(long key) {
  for (long k = key - 1; k >= 0; k--)
    if (place_is_numeric_formula(k)) {
      position_take(k);
      return;
    }
  if (numiter > 1 && last_numeric_place() >= 0)
    position_take(last_numeric_place());
}

void readers_position_at_end() {
  if (last_numeric_place() >= 0)
    position_take(last_numeric_place());
}
