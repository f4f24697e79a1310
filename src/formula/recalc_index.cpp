// The index behind the recalculation that evaluates only what changed: for every
// slot of the table the formula cells that read it (through a reference or a
// range; ranges of more than RANGE_LINK_LIMIT cells are noted in the tiles they
// cover instead), and the sets of cells still to be evaluated. The sheet's commands
// report their changes through the recalc_note_* functions of sheet.h: one cell
// changed (its readers become pending), one cell got a formula (its references
// join the index), or the layout changed (the index is built afresh by the first
// sweep of the next recalculation, which evaluates every formula). Rows and
// columns opened or closed, deleted cells and copies are followed in place.
// Start at readers_prepare.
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
static long formulas_at_build, builds;
// No place from here on has a head (readers): the moves of rows and columns stop
// here, short of the table's end.
static long head_end;
ReadersIndex readers;
// Place of the last unlocked numeric formula, -1 for none; when unknown, no
// numeric formula lies after it and it must be looked for from there downwards.
static long last_numeric = -1;
static bool last_numeric_unknown;
// The formulas that read a cell deleted since the last rebind_refs: they alone
// may point at records that left the table. rebind_exact: every such formula is
// in rebind_cells (false after a change the index could not follow).
static std::vector<Cell *> rebind_cells;
static bool rebind_exact;
static bool formula_reads_outside;  // index_expr met a record not in its slot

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
  if (place >= head_end)
    head_end = place + 1;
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

static void index_range(const ExprCorners *range, long reader) {
  CellRect b = rect_sorted(range->first.cell->row, range->first.cell->col, range->second.cell->row,
                           range->second.cell->col);
  if (b.r2 >= readers.rows) b.r2 = readers.rows - 1;
  if (b.c2 >= readers.cols) b.c2 = readers.cols - 1;
  if (b.r1 < 0 || b.c1 < 0 || b.r1 > b.r2 || b.c1 > b.c2)
    return;
  if (!cell_in_index(range->first.cell) || !cell_in_index(range->second.cell))
    index_unmovable = formula_reads_outside = true;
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
    else if (node->e.v.cell) {
      place_set_add(&readers.always, reader);
      if (!cell_in_index(node->e.v.cell))
        formula_reads_outside = true;
    }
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
  index_expr(expr_left(node), reader, string_formula);
  index_expr(expr_right(node), reader, string_formula);
}

static void index_formula(Cell *cell, long place) {
  formula_reads_outside = false;
  index_expr(cell->expr, place, (cell->flags & CELL_STREXPR) != 0);
  if (formula_reads_outside)
    rebind_cells.push_back(cell);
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

// The columns the index numbers in each row: the used ones with room to double, so
// that a tall, narrow sheet does not pay 4 bytes a place for the table's unused
// columns. A cell put past them makes the index stale; it is built again wider,
// which happens a few times at most as a sheet widens.
static int index_width() {
  int used = table.last_col + 1, width = 8;
  while (width < used)
    width *= 2;
  return std::min(width, table.alloc_cols);
}

// Whether the index still numbers every place of the table's used extent.
static bool index_fits_table() {
  return readers.rows == table.alloc_rows && table.last_col < readers.cols && readers.cols <= table.alloc_cols;
}

// An empty index of the table's size, to be filled by the first sweep.
static void index_begin() {
  index_release();
  builds++;
  formulas_at_build = 0;
  readers.rows = table.alloc_rows;
  readers.cols = index_width();
  readers.order = calc_order;
  readers.tile_cols = (readers.cols >> RANGE_TILE_COL_SHIFT) + 1;
  long slots = long(readers.rows) * readers.cols;
  size_t head_bytes = sizeof(int32_t) * size_t(slots > 0 ? slots : 1);
  readers.place_head = static_cast<int32_t *>(zarnxcalloc(head_bytes));
  alloc_advise_huge(readers.place_head, head_bytes);  // fewer faults where the kernel gives them
  place_set_make(&readers.now, slots);
  place_set_make(&readers.next, slots);
  place_set_make(&readers.always, slots);
  place_set_make(&readers.wants_position, slots);
  place_set_make(&readers.reads_position, slots);
  index_unmovable = false;
  last_numeric = -1;
  last_numeric_unknown = false;
  head_end = 0;
}

void readers_index_cell(Cell *cell, long place) {
  index_formula(cell, place);
  formulas_at_build++;
}

void readers_build_end() {
  noted_at_build = noted_count;
  index_stale = false;
}

bool readers_prepare() {
  if (!table.rows)
    return false;
  if (!index_stale && index_fits_table() && readers.order == calc_order)
    return false;
  index_begin();
  return true;
}

void readers_invalidate() { index_stale = true; }

// --- what the index costs ---

// Bytes of the pages of an array that hold anything but zeros.
static long touched_bytes(const void *array, long bytes) {
  const unsigned char *p = static_cast<const unsigned char *>(array);
  long touched = 0;
  for (long at = 0; at < bytes; at += 4096) {
    long n = std::min(bytes - at, 4096L);
    for (long i = 0; i < n; i++)
      if (p[at + i]) {
        touched += n;
        break;
      }
  }
  return touched;
}

static void place_set_size(const PlaceSet *set, ReadersIndexSize *size) {
  long words = set->words + set->summary_words + set->top_words;
  size->bytes += 8 * words;
  size->touched_bytes += touched_bytes(set->bits, 8 * set->words) + touched_bytes(set->summary, 8 * set->summary_words) +
                         touched_bytes(set->top, 8 * set->top_words);
}

ReadersIndexSize readers_index_size() {
  ReadersIndexSize size{formulas_at_build, 0, 0};
  if (!readers.place_head)
    return size;
  long slots = long(readers.rows) * readers.cols;
  size.bytes = 4 * slots + 8 * link_capacity;
  size.touched_bytes = touched_bytes(readers.place_head, 4 * slots) + 8 * link_count;
  if (readers.tile_head) {
    long tiles = 4 * tile_count() + long(sizeof(BigRangeEntry)) * big_capacity;
    size.bytes += tiles;
    size.touched_bytes += tiles;
  }
  for (const PlaceSet *set : {&readers.now, &readers.next, &readers.always, &readers.wants_position,
                              &readers.reads_position})
    place_set_size(set, &size);
  return size;
}

long readers_index_builds() { return builds; }

// --- what the sheet's commands report ---

// The layout changed in a way the index does not follow: it is built afresh, and
// the next rebind_refs visits every formula (a cell may have left its slot).
void recalc_note_layout() {
  index_stale = true;
  rebind_exact = false;
}

void recalc_note_table_grown() { index_stale = true; }

void recalc_note_cell(Cell *cell) {
  if (index_stale)
    return;
  if (recalc_full) {  // the full sweeps keep no index up to date
    index_stale = true;
    return;
  }
  if (!cell_in_index(cell)) {
    if (!index_fits_table())  // a cell past the columns the index numbers
      index_stale = true;
    return;
  }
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
// the index follows place by place. Opened the other way (columns when the sweep
// goes by rows), they move the places from position `at` of every line by n.

static bool open_major;          // the opened lines are lines of the sweep
static long open_from, open_by;  // along the sweep: places from open_from move by open_by
static int open_at, open_n;      // across it: positions from open_at move by open_n
static long open_per_line;       // places in one line of the sweep
static double open_inverse;      // 1 / open_per_line

// Where a place moves; across the sweep, -1 for one pushed past the end of its
// line (none that a formula reads: the table grew first).
static inline long place_moved(long place) {
  if (open_major)
    return place >= open_from ? place + open_by : place;
  long line = long(double(place) * open_inverse);
  long x = place - line * open_per_line;
  if (x < 0)
    x += open_per_line;
  else if (x >= open_per_line)
    x -= open_per_line;
  if (x < open_at)
    return place;
  return x + open_n < open_per_line ? place + open_n : -1;
}

static void place_set_open(PlaceSet *set, long places) {
  long start = open_major ? open_from : open_at;
  std::vector<long> moved;
  for (long w = place_set_next_word(set, start >> 6); w >= 0; w = place_set_next_word(set, w + 1)) {
    uint64_t m = set->bits[w];
    if (w == start >> 6)
      m &= ~uint64_t(0) << (start & 63);
    for (; m; m &= m - 1)
      moved.push_back((w << 6) + __builtin_ctzll(m));
  }
  for (long k : moved)
    place_set_remove(set, k);
  for (long k : moved)
    if (long to = place_moved(k); to >= 0 && to < places)
      place_set_add(set, to);
}

// A reader pushed past the end of its line (none is) no longer reads the place.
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

// Across the sweep, within each line from its end, so that a head is read
// before its place is written.
// Most often a place's one reader is in the same line: its move needs no division.
static inline int32_t head_moved_in_line(int32_t h, long base) {
  if (!head_is_one_reader(h))
    return h;
  long reader = head_one_reader(h), rx = reader - base;
  if (rx >= 0 && rx < open_per_line)
    return rx < open_at ? h : head_for_one_reader(rx + open_n < open_per_line ? reader + open_n : -1);
  return head_for_one_reader(place_moved(reader));
}

static void heads_open_across(long places) {
  long lines = std::min(places / open_per_line, (head_end + open_per_line - 1) / open_per_line);
  for (long l = 0; l < lines; l++) {
    long base = l * open_per_line;
    for (long x = open_per_line - 1; x >= open_at + open_n; x--)
      head_put(base + x, head_moved_in_line(readers_head(base + x - open_n), base));
    for (long x = open_at; x < open_at + open_n && x < open_per_line; x++)
      head_put(base + x, -1);
    for (long x = 0; x < open_at && x < open_per_line; x++)
      head_put(base + x, head_moved_in_line(readers_head(base + x), base));
  }
  head_end = std::min(places, head_end + open_n);
}

// Along the sweep, from the end, so that a head is read before its place is written.
static void heads_open_along(long places) {
  for (long p = 0; p < open_from && p < head_end; p++)
    head_put(p, head_moved(readers_head(p)));
  if (head_end <= open_from)
    return;
  head_end = std::min(places, head_end + open_by);
  for (long p = head_end - 1; p >= open_from + open_by; p--)
    head_put(p, head_moved(readers_head(p - open_by)));
  for (long p = open_from; p < open_from + open_by && p < places; p++)
    head_put(p, -1);
}

static void heads_open(long places) {
  if (open_major)
    heads_open_along(places);
  else
    heads_open_across(places);
  for (long i = 0; i < link_count; i++)
    if (long to = place_moved(readers.link_reader[i]); to >= 0)
      readers.link_reader[i] = int32_t(to);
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
// The place of line i of the opened kind at position j of the other kind.
static inline long opened_place(long i, long j) { return open_major ? i * open_per_line + j : j * open_per_line + i; }

static void gap_link_ranges(long line, long n, long places) {
  if (line == 0 || (!open_major && line + n >= open_per_line))
    return;
  long across = open_major ? open_per_line : std::min(places / open_per_line, head_end / open_per_line + 1);
  std::vector<long> before, after;
  for (long j = 0; j < across; j++) {
    readers_of(opened_place(line - 1, j), &before);
    if (before.empty())
      continue;
    readers_of(opened_place(line + n, j), &after);
    std::sort(before.begin(), before.end());
    for (long reader : after) {
      if (!std::binary_search(before.begin(), before.end(), reader))
        continue;
      for (long i = 0; i < n; i++)
        link_add(opened_place(line + i, j), reader);
      place_set_add(&readers.now, reader);
    }
  }
}

// Takes the large ranges out of the tiles, each once, to be noted again.
static void big_ranges_distinct(std::vector<BigRangeEntry> *ranges) {
  for (long e = 0; e < big_count; e++) {
    BigRangeEntry b = readers.big[e];
    if (!ranges->empty()) {
      const BigRangeEntry &l = ranges->back();
      if (l.r1 == b.r1 && l.c1 == b.c1 && l.r2 == b.r2 && l.c2 == b.c2 && l.reader == b.reader)
        continue;  // the same range in another tile
    }
    ranges->push_back(b);
  }
  big_count = 0;
  memset(readers.tile_head, 0xff, sizeof(int32_t) * size_t(tile_count()));
}

// The large ranges move with their corners and are noted again in their tiles;
// those across the opening are evaluated again.
static void big_ranges_open(bool rows, int at, int n) {
  std::vector<BigRangeEntry> ranges;
  big_ranges_distinct(&ranges);
  for (BigRangeEntry b : ranges) {
    int32_t &lo = rows ? b.r1 : b.c1, &hi = rows ? b.r2 : b.c2;
    long reader = place_moved(b.reader);
    if (reader < 0)
      continue;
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
  if (recalc_full || index_unmovable || readers.in_sweep || !index_fits_table() ||
      n < 1 || at < 0) {
    index_stale = true;
    return;
  }
  open_major = rows == (readers.order == ORDER_BY_ROWS);
  open_per_line = readers.order == ORDER_BY_ROWS ? readers.cols : readers.rows;
  open_inverse = 1.0 / double(open_per_line);
  long places = long(readers.rows) * readers.cols;
  open_from = at * open_per_line;
  open_by = n * open_per_line;
  open_at = at;
  open_n = n;
  heads_open(places);
  place_set_open(&readers.now, places);
  place_set_open(&readers.next, places);
  place_set_open(&readers.always, places);
  place_set_open(&readers.wants_position, places);
  place_set_open(&readers.reads_position, places);
  if (last_numeric >= 0 && place_moved(last_numeric) >= 0)
    last_numeric = place_moved(last_numeric);
  gap_link_ranges(at, n, places);
  if (readers.tile_head)
    big_ranges_open(rows, at, n);
  const PlaceSet *moved = &readers.reads_position;
  for (long w = place_set_next_word(moved, 0); w >= 0; w = place_set_next_word(moved, w + 1))
    place_set_put_word(&readers.now, w, moved->bits[w]);
}

void recalc_note_rows_opened(int row, int n) { index_open_lines(true, row, n); }

void recalc_note_cols_opened(int col, int n) { index_open_lines(false, col, n); }

// --- cells leaving the table ---

// The formula at place reader reads a cell that leaves the table: it is to be
// re-resolved by the next rebind_refs.
static void rebind_note_reader(long reader) {
  int row, col;
  readers_place_cell(reader, &row, &col);
  Cell *cell = cell_peek(row, col);
  if (cell && cell->expr)
    rebind_cells.push_back(cell);
}

void recalc_note_deleted(Cell *cell) {
  if (index_stale || recalc_full || !cell_in_index(cell)) {
    index_stale = true;
    rebind_exact = false;
    return;
  }
  long place = place_of(cell->row, cell->col);
  int32_t h = readers_head(place);
  if (head_is_one_reader(h))
    rebind_note_reader(head_one_reader(h));
  for (; h >= 0; h = readers.link_next[h])
    rebind_note_reader(readers.link_reader[h]);
  if (readers.tile_head) {
    int tile = (cell->row >> RANGE_TILE_ROW_SHIFT) * readers.tile_cols + (cell->col >> RANGE_TILE_COL_SHIFT);
    for (int32_t e = readers.tile_head[tile]; e >= 0; e = readers.big[e].next) {
      const BigRangeEntry *b = &readers.big[e];
      if (cell->row >= b->r1 && cell->row <= b->r2 && cell->col >= b->c1 && cell->col <= b->c2)
        rebind_note_reader(b->reader);
    }
  }
  recalc_note_cell_leaving(cell);
}

// The list handed to rebind_refs, apart from rebind_cells, which may grow while
// the formulas are indexed again.
static std::vector<Cell *> rebind_taken;
static Cell *no_cells[1];

Cell *const *recalc_rebind_targets(long *count) {
  if (!rebind_exact)
    return nullptr;
  rebind_taken.swap(rebind_cells);
  rebind_cells.clear();
  std::sort(rebind_taken.begin(), rebind_taken.end());
  rebind_taken.erase(std::unique(rebind_taken.begin(), rebind_taken.end()), rebind_taken.end());
  std::erase_if(rebind_taken, [](const Cell *cell) {
    return !cell->expr || cell_peek(cell->row, cell->col) != cell;
  });
  *count = long(rebind_taken.size());
  return rebind_taken.empty() ? no_cells : rebind_taken.data();
}

void recalc_rebind_done() {
  rebind_cells.clear();
  rebind_taken.clear();
  rebind_exact = true;
}

// --- rows or columns closed ---

// Closing n lines (rows or columns) at `at`: those before stay, the closed ones
// go, the later ones move back by n. The lines of the sweep (rows when it goes by
// rows) are runs of places, which move as a block; closed the other way, places
// move within each line of the sweep.
static bool close_rows;      // rows were closed, else columns
static bool close_major;     // the closed lines are lines of the sweep
static int close_at, close_n;
static long close_per_line;  // places in one line of the sweep
static double close_inverse; // 1 / close_per_line

static inline int line_closed(int x) { return x < close_at ? x : x < close_at + close_n ? -1 : x - close_n; }

// Where a range's corner in a closed line is found again: rebind_refs gives it
// the cell that came to its coordinates.
static inline int corner_closed(int x) { return x >= close_at + close_n ? x - close_n : x; }

// The place a place moves to; -1 for one of the closed lines.
static inline long place_closed(long p) {
  if (close_major) {
    long from = long(close_at) * close_per_line, by = long(close_n) * close_per_line;
    return p < from ? p : p < from + by ? -1 : p - by;
  }
  long line = long(double(p) * close_inverse);
  long x = p - line * close_per_line;
  if (x < 0) {
    line--;
    x += close_per_line;
  } else if (x >= close_per_line) {
    line++;
    x -= close_per_line;
  }
  int y = line_closed(int(x));
  return y < 0 ? -1 : line * close_per_line + y;
}

// A head after the close: readers in the closed lines drop out, the others
// follow their places.
static int32_t head_closed(int32_t h) {
  if (head_is_one_reader(h)) {
    long r = place_closed(head_one_reader(h));
    return r < 0 ? -1 : head_for_one_reader(r);
  }
  int32_t first = -1, *tail = &first;
  for (; h >= 0; h = readers.link_next[h]) {
    long r = place_closed(readers.link_reader[h]);
    if (r < 0)
      continue;
    readers.link_reader[h] = int32_t(r);
    *tail = h;
    tail = &readers.link_next[h];
  }
  *tail = -1;
  return first;
}

// Each place takes the head of the place that moves to it, in increasing order
// (a place only moves back); the lines that come in at the end are read by none.
// A head of a place read by one formula, as place_head keeps it (head plus one),
// when the lines move as blocks: the commonest head, taken without a call.
static inline int32_t one_reader_moved(int32_t stored, long from, long by) {
  long reader = head_one_reader(stored - 1);
  if (reader < from)
    return stored;
  return reader < from + by ? 0 : head_for_one_reader(reader - by) + 1;
}

static void heads_close(long places) {
  if (close_major) {
    long from = long(close_at) * close_per_line, by = long(close_n) * close_per_line;
    int32_t *heads = readers.place_head;
    long end = std::min(places, head_end);
    for (long p = 0; p + (p < from ? 0 : by) < end; p++) {
      int32_t stored = heads[p < from ? p : p + by];
      if (stored < 0)
        stored = one_reader_moved(stored, from, by);
      else if (stored > 0)
        stored = head_closed(stored - 1) + 1;
      if (heads[p] != stored)
        heads[p] = stored;
    }
    for (long p = std::max(from, end - by); p < end; p++)
      head_put(p, -1);
    head_end = end > from + by ? end - by : std::min(end, from);
    return;
  }
  long lines = std::min(places / close_per_line, (head_end + close_per_line - 1) / close_per_line);
  int32_t *heads = readers.place_head;
  for (long l = 0; l < lines; l++) {
    long base = l * close_per_line;
    for (long x = 0; x < close_per_line; x++) {
      int y = line_closed(int(x));
      if (y < 0)
        continue;
      int32_t stored = heads[base + x];
      if (stored < 0) {  // most often the reader is in the same line
        long reader = head_one_reader(stored - 1), rx = reader - base;
        long to = rx >= 0 && rx < close_per_line ? (line_closed(int(rx)) < 0 ? -1 : base + line_closed(int(rx)))
                                                 : place_closed(reader);
        stored = to < 0 ? 0 : head_for_one_reader(to) + 1;
      } else if (stored > 0) {
        stored = head_closed(stored - 1) + 1;
      }
      if (heads[base + y] != stored)
        heads[base + y] = stored;
    }
    for (long y = close_per_line - close_n; y < close_per_line; y++)
      head_put(base + y, -1);
  }
}

static void readers_of_append(long place, std::vector<long> *out) {
  int32_t h = readers_head(place);
  if (head_is_one_reader(h))
    out->push_back(head_one_reader(h));
  for (; h >= 0; h = readers.link_next[h])
    out->push_back(readers.link_reader[h]);
}

// The readers of the closed places: a range across them reads other cells now.
static void readers_of_closed(std::vector<long> *out) {
  if (close_major) {
    long from = long(close_at) * close_per_line, by = long(close_n) * close_per_line;
    for (long p = from; p < from + by; p++)
      readers_of_append(p, out);
    return;
  }
  long lines = long(readers.rows) * readers.cols / close_per_line;
  for (long l = 0; l < lines; l++)
    for (int x = close_at; x < close_at + close_n; x++)
      readers_of_append(l * close_per_line + x, out);
}

static void place_set_close(PlaceSet *set) {
  long start = close_major ? long(close_at) * close_per_line : 0;
  std::vector<long> members;
  for (long w = place_set_next_word(set, start >> 6); w >= 0; w = place_set_next_word(set, w + 1)) {
    uint64_t m = set->bits[w];
    if (w == start >> 6)
      m &= ~uint64_t(0) << (start & 63);
    for (; m; m &= m - 1)
      members.push_back((w << 6) + __builtin_ctzll(m));
  }
  for (long k : members)
    place_set_remove(set, k);
  for (long k : members)
    if (long to = place_closed(k); to >= 0)
      place_set_add(set, to);
}

// The large ranges of formulas that stay are noted again where their corners
// are now; those that met the closed lines read other cells and are evaluated again.
static void big_ranges_close() {
  std::vector<BigRangeEntry> ranges;
  big_ranges_distinct(&ranges);
  for (BigRangeEntry b : ranges) {
    long reader = place_closed(b.reader);
    if (reader < 0)
      continue;
    int32_t &lo = close_rows ? b.r1 : b.c1, &hi = close_rows ? b.r2 : b.c2;
    if (lo < close_at + close_n && hi >= close_at)
      place_set_add(&readers.now, reader);
    int a = corner_closed(lo), z = corner_closed(hi);
    lo = std::min(a, z);
    hi = std::max(a, z);
    if (!big_range_add(CellRect{b.r1, b.c1, b.r2, b.c2}, reader))
      place_set_add(&readers.always, reader);
  }
}

// Where the last numeric formula is after the close: where it moved, else (it was
// closed) a place no numeric formula lies after, from which it is looked for.
static void last_numeric_close() {
  if (last_numeric < 0)
    return;
  long to = place_closed(last_numeric);
  if (to >= 0) {
    last_numeric = to;
    return;
  }
  last_numeric = close_major ? long(close_at) * close_per_line - 1
                             : (last_numeric / close_per_line + 1) * close_per_line - 1;
  last_numeric_unknown = true;
}

static void index_close_lines(bool rows, int at, int n) {
  if (index_stale)
    return;
  int size = rows ? readers.rows : readers.cols;
  if (recalc_full || index_unmovable || readers.in_sweep || !index_fits_table() ||
      n < 1 || at < 0 || at + n > size) {
    index_stale = true;
    return;
  }
  close_rows = rows;
  close_major = rows == (readers.order == ORDER_BY_ROWS);
  close_per_line = readers.order == ORDER_BY_ROWS ? readers.cols : readers.rows;
  close_inverse = 1.0 / double(close_per_line);
  close_at = at;
  close_n = n;
  long places = long(readers.rows) * readers.cols;
  std::vector<long> touched;
  readers_of_closed(&touched);
  heads_close(places);
  place_set_close(&readers.now);
  place_set_close(&readers.next);
  place_set_close(&readers.always);
  place_set_close(&readers.wants_position);
  place_set_close(&readers.reads_position);
  for (long r : touched)
    if (long to = place_closed(r); to >= 0)
      place_set_add(&readers.now, to);
  last_numeric_close();
  if (readers.tile_head)
    big_ranges_close();
  const PlaceSet *moved = &readers.reads_position;
  for (long w = place_set_next_word(moved, 0); w >= 0; w = place_set_next_word(moved, w + 1))
    place_set_put_word(&readers.now, w, moved->bits[w]);
}

void recalc_note_rows_closed(int row, int n) { index_close_lines(true, row, n); }

void recalc_note_cols_closed(int col, int n) { index_close_lines(false, col, n); }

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
