// Writing a rectangle of the sheet as comma- or tab-separated text: one field per
// slot, quoting only where needed, and the text in memory for a copy to other
// programs. The number text is exchange_number.cpp's.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "files/block_writer.h"
#include "files/csv.h"
#include "files/export.h"
#include "files/exchange_number.h"
#include "frontend.h"
#include "sheet/sheet.h"

// --- fields and records ---

// A field that starts with the bytes of a byte order mark is quoted too: a
// reader skips them at the start of a text; and so is one that starts or ends
// with a blank, which a reader drops around an unquoted number (" 4").
static bool csv_is_blank(char c) { return c == ' ' || c == '\t'; }

static bool csv_needs_quotes(const char *text, size_t n, int separator) {
  if (strncmp(text, "\xEF\xBB\xBF", 3) == 0 || (n > 0 && (csv_is_blank(text[0]) || csv_is_blank(text[n - 1]))))
    return true;
  for (size_t i = 0; i < n; i++)
    if (text[i] == separator || text[i] == '"' || text[i] == '\n' || text[i] == '\r')
      return true;
  return false;
}

static void csv_write_text(BlockWriter *w, const char *text, int separator) {
  size_t n = strlen(text);
  if (!csv_needs_quotes(text, n, separator)) {
    block_put(w, text, n);
    return;
  }
  block_putc(w, '"');
  for (const char *p = text; *p; p++) {
    if (*p == '"')
      block_putc(w, '"');
    block_putc(w, *p);
  }
  block_putc(w, '"');
}

// The field of a slot: its number (a formula's value), else its label; empty for
// an empty slot, an error and a value that is not finite. A number's text goes
// straight into the block: it never needs quotes.
static void csv_write_cell(BlockWriter *w, const Cell *cell, int separator) {
  if (!cell)
    return;
  if (cell->flags & CELL_VALID) {
    if (cell->error || !std::isfinite(cell->value))
      return;
    char *room = block_room(w, EXCHANGE_NUMBER_SIZE);
    block_commit(w, size_t(exchange_number_text(cell->value, room)));
    return;
  }
  if (cell->label)
    csv_write_text(w, cell->label, separator);
}

// The records go to the stream through one block (no call of the stream per field).
void csv_write_range(FILE *out, int row0, int col0, int row1, int col1, int separator) {
  export_clip(&row0, &col0, &row1, &col1);
  BlockWriter *w = static_cast<BlockWriter *>(zarnxmalloc(sizeof(BlockWriter)));
  block_start(w, out);
  for (int r = row0; r <= row1; r++) {
    for (int c = col0; c <= col1; c++) {
      if (c > col0)
        block_putc(w, char(separator));
      csv_write_cell(w, cell_peek(r, c), separator);
    }
    block_putc(w, '\n');
  }
  block_finish(w);
  zarnxfree(w);
}

char *csv_range_text(int row0, int col0, int row1, int col1, int separator, size_t *length) {
  char *data = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&data, &size);
  if (!out)
    fatal_error("can't make a text in memory");
  csv_write_range(out, row0, col0, row1, col1, separator);
  if (fclose(out) != 0)
    fatal_error("can't make a text in memory");
  char *text = static_cast<char *>(zarnxmalloc(size + 1));
  memcpy(text, data, size);
  text[size] = '\0';
  free(data);
  *length = size;
  return text;
}
