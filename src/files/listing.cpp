// The listing export ("write"): the sheet as it looks on the screen, one line per
// visible row, numbers formatted as displayed, labels aligned and spilling into
// empty neighbours. Widths and positions count display columns of UTF-8 text; a
// row of ASCII text only is written straight into its bytes. Start at printfile.
#include <cstdio>
#include <cstring>
#include "files/export.h"
#include "files/files.h"
#include "text/utf8.h"
#include "sheet/sheet.h"

char *print_buf;
int print_buf_kb;
int listing_ascii_runs = 1;

// The line being built, in display columns: columns [0, len) are filled; pos is
// where the current column starts.
struct ListingLine {
  int pos;
  int len;
};

// A row is first built straight into print_buf, one byte per column, as the
// listing was before it knew of display columns; the first text that is not all
// ASCII stops that (row_failed) and the row is built again in display columns.
static bool row_direct;  // the row goes straight into print_buf
static bool row_failed;  // a text that is not ASCII came: build the row again

// Makes print_buf hold at least size bytes, growing it 1024 bytes at a time.
static void listing_reserve(size_t size) {
  while (static_cast<size_t>(print_buf_kb) * 1024 < size) {
    print_buf_kb++;
    print_buf = static_cast<char *>(zarnxrealloc(print_buf, static_cast<size_t>(print_buf_kb) * 1024));
  }
}

// ---- the row as display columns ----

// One display column of the row being built: the bytes of the character shown
// there (with the zero-width characters that join it) at row_text[at], or a blank
// when at is -1. The second column of a wide character is marked second and holds
// nothing of its own. Both buffers are kept between rows.
struct ListingSlot {
  int at;
  int len;
  bool second;
};

static ListingSlot *row_slots;  // zarnxmalloc; row_slots_size entries
static int row_slots_size;
static int row_slots_used;      // columns set since the last row was emitted
static char *row_text;          // zarnxmalloc; the bytes the slots point into
static size_t row_text_size, row_text_len;

static const ListingSlot SLOT_BLANK = {-1, 1, false};

static void listing_reserve_slots(int cols) {
  if (cols <= row_slots_size)
    return;
  int size = row_slots_size ? row_slots_size : 256;
  while (size < cols)
    size *= 2;
  row_slots = static_cast<ListingSlot *>(zarnxrealloc(row_slots, sizeof(ListingSlot) * size));
  for (int i = row_slots_size; i < size; i++)
    row_slots[i] = SLOT_BLANK;
  row_slots_size = size;
}

static void listing_text_room(size_t n) {
  if (row_text_len + n <= row_text_size)
    return;
  size_t size = row_text_size ? row_text_size : 1024;
  while (size < row_text_len + n)
    size *= 2;
  row_text = static_cast<char *>(zarnxrealloc(row_text, size));
  row_text_size = size;
}

// Appends n bytes (not from row_text) to row_text; returns where they start.
static int listing_add_text(const char *bytes, size_t n) {
  listing_text_room(n);
  memcpy(row_text + row_text_len, bytes, n);
  row_text_len += n;
  return static_cast<int>(row_text_len - n);
}

// Sets column i; a wide character it cuts in half leaves a blank in its other half.
static void listing_set_slot(int i, ListingSlot slot) {
  if (row_slots[i].second && i > 0)
    row_slots[i - 1] = SLOT_BLANK;
  if (!row_slots[i].second && i + 1 < row_slots_size && row_slots[i + 1].second)
    row_slots[i + 1] = SLOT_BLANK;
  row_slots[i] = slot;
  if (i + 2 > row_slots_used)
    row_slots_used = i + 2 < row_slots_size ? i + 2 : row_slots_size;
}

// Joins the zero-width character at row_text[off], n bytes, to the character shown
// in column i: in place when its bytes come right after that character's.
static void listing_join(int i, int off, int n) {
  ListingSlot *slot = &row_slots[i];
  if (slot->second && i > 0)
    slot = &row_slots[i - 1];
  if (slot->at >= 0 && slot->at + slot->len == off) {
    slot->len += n;
    return;
  }
  int old_at = slot->at, old_len = slot->at < 0 ? 0 : slot->len;
  listing_text_room(static_cast<size_t>(old_len) + n + 1);
  int at = static_cast<int>(row_text_len);
  if (old_at < 0)
    row_text[row_text_len++] = ' ';
  else
    memcpy(row_text + at, row_text + old_at, old_len), row_text_len += old_len;
  memcpy(row_text + row_text_len, row_text + off, n);
  row_text_len += n;
  *slot = ListingSlot{at, static_cast<int>(row_text_len) - at, false};
}

// Puts the character at row_text[off] (len bytes, w columns) at column at;
// returns w.
static int listing_put_char(int at, int off, int len, int w) {
  if (w == 0) {
    if (at > 0)
      listing_join(at - 1, off, len);
    return 0;
  }
  listing_reserve_slots(at + w + 1);
  listing_set_slot(at, ListingSlot{off, len, false});
  if (w == 2)
    listing_set_slot(at + 1, ListingSlot{-1, 0, true});
  return w;
}

// Sets columns [from, from + k) to single-column characters: consecutive bytes of
// row_text from off, or blanks when off is -1. The same as setting them one by one
// with listing_set_slot: only the wide characters at the two ends can be cut.
static void listing_fill(int from, int k, int off) {
  if (k <= 0)
    return;
  listing_reserve_slots(from + k + 1);
  if (row_slots[from].second && from > 0)
    row_slots[from - 1] = SLOT_BLANK;
  if (row_slots[from + k].second)
    row_slots[from + k] = SLOT_BLANK;
  for (int j = 0; j < k; j++)
    row_slots[from + j] = off < 0 ? SLOT_BLANK : ListingSlot{off + j, 1, false};
  if (from + k + 1 > row_slots_used)
    row_slots_used = from + k + 1;
}

static void listing_blanks(int from, int to) {
  if (!row_direct) {
    listing_fill(from, to - from, -1);
  } else if (to > from) {
    listing_reserve(static_cast<size_t>(to) + 2);
    memset(print_buf + from, ' ', to - from);
  }
}

static bool listing_is_ascii(const char *text, size_t n) {
  unsigned char any = 0;
  for (size_t i = 0; i < n; i++)
    any |= static_cast<unsigned char>(text[i]);
  return any < 0x80;
}

// Display columns of text[0..n). Every text is measured before it is put (its
// width decides where it goes, or whether a number shows as asterisks): for a row
// going straight into print_buf this is where a text that is not ASCII stops it.
static int listing_width(const char *text, size_t n) {
  if (!row_direct)
    return utf8_width(text, n);
  if (!listing_is_ascii(text, n))
    row_failed = true;
  return static_cast<int>(n);
}

// listing_put for a row going straight into print_buf: the text was measured, so
// it is ASCII unless the row is to be built again.
static int listing_put_direct(int at, const char *text, size_t n, int cols) {
  if (row_failed)
    return cols;
  int k = n < static_cast<size_t>(cols) ? static_cast<int>(n) : cols;
  listing_reserve(static_cast<size_t>(at) + k + 2);
  memcpy(print_buf + at, text, k);
  return k;
}

// Writes text[0..n) at column at, at most cols columns of it; when a wide
// character does not fit in what is left, a blank fills that column. Returns the
// columns filled.
static int listing_put(int at, const char *text, size_t n, int cols) {
  if (row_direct)
    return listing_put_direct(at, text, n, cols);
  int col = at;
  int base = listing_add_text(text, n);  // the slots point into this copy
  size_t i = 0;
  while (i < n) {
    size_t ascii = 0;  // a run of ASCII characters goes in at once
    while (i + ascii < n && static_cast<unsigned char>(text[i + ascii]) < 0x80 &&
           col + static_cast<int>(ascii) < at + cols)
      ascii++;
    if (listing_ascii_runs && (ascii > 1 || (ascii == 1 && i + 1 == n))) {
      listing_fill(col, static_cast<int>(ascii), base + static_cast<int>(i));
      col += static_cast<int>(ascii);
      i += ascii;
      continue;
    }
    unsigned cp;
    int len = utf8_decode(text + i, n - i, &cp);
    int w = utf8_char_width(cp);
    if (col + w > at + cols)
      break;
    col += listing_put_char(col, base + static_cast<int>(i), len, w);
    i += len;
  }
  if (i < n && col < at + cols) {
    listing_blanks(col, at + cols);
    col = at + cols;
  }
  return col - at;
}

// Copies columns [0, len) of the row into print_buf and starts the next row;
// returns the row's length in bytes.
static size_t listing_emit(int len) {
  size_t bytes = 0;
  for (int i = 0; i < len; i++)
    bytes += row_slots[i].second ? 0 : row_slots[i].len;
  listing_reserve(bytes + 2);
  size_t o = 0;
  for (int i = 0; i < len; i++) {
    const ListingSlot &slot = row_slots[i];
    if (slot.second)
      continue;
    if (slot.at < 0)
      print_buf[o++] = ' ';
    else
      memcpy(print_buf + o, row_text + slot.at, slot.len), o += slot.len;
  }
  for (int i = 0; i < row_slots_used; i++)
    row_slots[i] = SLOT_BLANK;
  row_slots_used = 0;
  row_text_len = 0;
  return o;
}

static int listing_col_width(int col) { return table.col_is_hidden[col] ? 0 : table.col_width[col]; }

// The number right-aligned in the column's width; one whose text is longer shows
// as asterisks, as on the screen (its digits running on into the next column
// would read as another number). "ERROR" and "INVALID" run on.
static void listing_number(const Cell *cell, int col, int w, ListingLine *line) {
  char text[EXPORT_TEXT_SIZE];
  int is_number = export_number_text(cell, col, text);
  size_t bytes = strlen(text);
  if (is_number && w > 0 && listing_width(text, bytes) > w) {  // w < bytes < the buffer
    memset(text, '*', w);
    text[w] = '\0';
    bytes = w;
  }
  int n = listing_width(text, bytes);
  int pad = w > n ? w - n : 0;
  listing_blanks(line->pos, line->pos + pad);
  listing_put(line->pos + pad, text, bytes, n);
  line->len = line->pos + pad + n;
}

static int listing_slot_taken(int row, int col) {
  const Cell *next = cell_peek(row, col);
  return next && ((next->flags & CELL_VALID) || next->label);
}

// Widens *w over the empty columns to the right until the label of n characters
// fits; returns the last column taken over (col when none) and cuts *n to the
// field when a taken slot or the end of the range stops it.
static int listing_spill(int row, int col, int col1, int *w, int *n) {
  int last = col;
  while (*n > *w) {
    if (last + 1 > col1 || listing_slot_taken(row, last + 1)) {
      *n = *w;
      break;
    }
    last++;
    *w += listing_col_width(last);
  }
  return last;
}

static int listing_label_start(const Cell *cell, int col, int pos, int w, int n) {
  if (cell->flags & CELL_LEFT)
    return pos;
  if (cell->flags & CELL_CENTRE) {
    int own = table.col_width[col];
    return n < own ? pos + (own - n) / 2 : pos;
  }
  return pos + w - n;
}

// Writes n columns of the label at start; a repeat label ("\" and at least one
// character) repeats the characters after its "\".
static void listing_label_text(const char *label, int repeat, int start, int n) {
  if (!repeat) {
    listing_put(start, label, strlen(label), n);
    return;
  }
  const char *pattern = label + 1;
  size_t k = strlen(pattern);
  if (listing_width(pattern, k) == 0) {  // nothing that takes a column to repeat
    listing_blanks(start, start + n);
    return;
  }
  for (int done = 0; done < n;)
    done += listing_put(start + done, pattern, k, n - done);
}

// Writes the cell's label; *w grows over the columns it spills into. Returns the
// last column taken over.
// A line break of a label shows as UTF8_BREAK_MARK, in this copy.
static const char *listing_shown_label(const char *label) {
  static char *shown;
  static size_t shown_size;
  size_t n = strlen(label), m = utf8_marked_size(label, n);
  if (m == n)
    return label;
  if (m + 1 > shown_size) {
    shown_size = m + 1;
    shown = static_cast<char *>(zarnxrealloc(shown, shown_size));
  }
  shown[utf8_mark_breaks(label, n, shown)] = '\0';
  return shown;
}

static int listing_label(const Cell *cell, int row, int col, int col1, int *w, ListingLine *line) {
  const char *label = listing_shown_label(cell->label);
  int repeat = label[0] == '\\' && label[1] != '\0';
  int n = repeat ? *w : listing_width(label, strlen(label));
  int last = listing_spill(row, col, col1, w, &n);
  int start = listing_label_start(cell, col, line->pos, *w, n);
  listing_blanks(line->pos, start);
  listing_label_text(label, repeat, start, n);
  int end = start + n;
  if (!(cell->flags & CELL_VALID) || last != col) {
    listing_blanks(end, line->pos + *w);
    end = line->pos + *w;
  }
  if (end > line->len)
    line->len = end;
  return last;
}

// Lays out the cells of one row; returns its length in columns.
static int listing_row_layout(int row, int col0, int col1) {
  ListingLine line{0, 0};
  for (int c = col0; c <= col1 && !row_failed; c++) {
    int w = listing_col_width(c);
    const Cell *cell = w ? cell_peek(row, c) : nullptr;
    if (cell && ((cell->flags & CELL_VALID) || cell->label)) {
      listing_blanks(line.len, line.pos);
      line.len = line.pos;
      if (cell->flags & CELL_VALID)
        listing_number(cell, c, w, &line);
      if (cell->label)
        c = listing_label(cell, row, c, col1, &w, &line);
    }
    line.pos += w;
  }
  return line.len;
}

// Builds one row of the listing in print_buf; returns its length in bytes.
static size_t listing_row(int row, int col0, int col1) {
  if (listing_ascii_runs) {
    row_direct = true;
    row_failed = false;
    int len = listing_row_layout(row, col0, col1);
    row_direct = false;
    if (!row_failed)
      return static_cast<size_t>(len);
    row_failed = false;
  }
  return listing_emit(listing_row_layout(row, col0, col1));
}

void printfile(const char *name, int row0, int col0, int row1, int col1) {
  ExportOutput exp;
  if (export_open(name, ".asc", &exp) != 0)
    return;
  export_clip(&row0, &col0, &row1, &col1);
  listing_reserve(1);
  for (int r = row0; r <= row1; r++) {
    if (table.row_is_hidden[r])
      continue;
    size_t len = listing_row(r, col0, col1);
    listing_reserve(len + 2);
    print_buf[len] = '\n';
    fwrite(print_buf, 1, len + 1, exp.out);
  }
  export_close(&exp);
}
