// The listing export ("write"): the sheet as it looks on the screen, one line per
// visible row, numbers formatted as displayed, labels aligned and spilling into
// empty neighbours. Start at printfile.
#include <cstdio>
#include <cstring>
#include "files/export.h"
#include "files/files.h"
#include "sheet/sheet.h"

char *print_buf;
int print_buf_kb;

// The line being built: print_buf[0..len) is filled; pos is where the current
// column starts.
struct ListingLine {
  int pos;
  int len;
};

// Makes print_buf hold at least size bytes, growing it 1024 bytes at a time.
static void listing_reserve(size_t size) {
  while (static_cast<size_t>(print_buf_kb) * 1024 < size) {
    print_buf_kb++;
    print_buf = static_cast<char *>(zarnxrealloc(print_buf, static_cast<size_t>(print_buf_kb) * 1024));
  }
}

static void listing_blanks(int from, int to) {
  if (to <= from)
    return;
  listing_reserve(static_cast<size_t>(to) + 2);
  memset(print_buf + from, ' ', to - from);
}

static void listing_put(int at, const char *text, int n) {
  listing_reserve(static_cast<size_t>(at) + n + 2);
  memcpy(print_buf + at, text, n);
}

static int listing_col_width(int col) { return table.col_is_hidden[col] ? 0 : table.col_width[col]; }

// The number right-aligned in the column's width; one whose text is longer shows
// as asterisks, as on the screen (its digits running on into the next column
// would read as another number). "ERROR" and "INVALID" run on.
static void listing_number(const Cell *cell, int col, int w, ListingLine *line) {
  char text[EXPORT_TEXT_SIZE];
  int n = export_number_text(cell, col, text) ? static_cast<int>(strlen(text)) : 0;
  if (n > w) {
    memset(text, '*', w);
    text[w] = '\0';
  }
  n = static_cast<int>(strlen(text));
  int pad = w > n ? w - n : 0;
  listing_blanks(line->pos, line->pos + pad);
  listing_put(line->pos + pad, text, n);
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

// Writes n characters of the label at start; a repeat label ("\" and at least one
// character) repeats the characters after its "\".
static void listing_label_text(const char *label, int repeat, int start, int n) {
  listing_reserve(static_cast<size_t>(start) + n + 2);
  if (!repeat) {
    memcpy(print_buf + start, label, n);
    return;
  }
  const char *pattern = label + 1;
  size_t k = strlen(pattern);
  for (int i = 0; i < n; i++)
    print_buf[start + i] = pattern[i % k];
}

// Writes the cell's label; *w grows over the columns it spills into. Returns the
// last column taken over.
static int listing_label(const Cell *cell, int row, int col, int col1, int *w, ListingLine *line) {
  const char *label = cell->label;
  int repeat = label[0] == '\\' && label[1] != '\0';
  int n = repeat ? *w : static_cast<int>(strlen(label));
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

// Builds one row of the listing in print_buf; returns its length.
static int listing_row(int row, int col0, int col1) {
  ListingLine line{0, 0};
  for (int c = col0; c <= col1; c++) {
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

void printfile(const char *name, int row0, int col0, int row1, int col1) {
  ExportOutput exp;
  if (export_open(name, ".asc", &exp) != 0)
    return;
  export_clip(&row0, &col0, &row1, &col1);
  listing_reserve(1);
  for (int r = row0; r <= row1; r++) {
    if (table.row_is_hidden[r])
      continue;
    int len = listing_row(r, col0, col1);
    listing_reserve(static_cast<size_t>(len) + 2);
    print_buf[len] = '\n';
    fwrite(print_buf, 1, len + 1, exp.out);
  }
  export_close(&exp);
}
