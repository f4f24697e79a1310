// Writing a rectangle of the sheet as comma- or tab-separated text: one field per
// slot, quoting only where needed, and the text in memory for a copy to other
// programs. The number text is exchange_number.cpp's.
#include <cmath>
#include <cstdlib>
#include <cstring>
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

static void csv_write_field(FILE *out, const char *text, int separator) {
  size_t n = strlen(text);
  bool quote = strncmp(text, "\xEF\xBB\xBF", 3) == 0 ||
               (n > 0 && (csv_is_blank(text[0]) || csv_is_blank(text[n - 1])));
  for (const char *p = text; *p && !quote; p++)
    quote = *p == separator || *p == '"' || *p == '\n' || *p == '\r';
  if (!quote) {
    fputs(text, out);
    return;
  }
  putc('"', out);
  for (const char *p = text; *p; p++) {
    if (*p == '"')
      putc('"', out);
    putc(*p, out);
  }
  putc('"', out);
}

// The field of a slot: its number (a formula's value), else its label; empty for
// an empty slot, an error and a value that is not finite.
static const char *csv_cell_text(const Cell *cell, char *buf) {
  if (!cell)
    return "";
  if (cell->flags & CELL_VALID) {
    if (cell->error || !std::isfinite(cell->value))
      return "";
    exchange_number_text(cell->value, buf);
    return buf;
  }
  return cell->label ? cell->label : "";
}

void csv_write_range(FILE *out, int row0, int col0, int row1, int col1, int separator) {
  export_clip(&row0, &col0, &row1, &col1);
  char number[EXCHANGE_NUMBER_SIZE];
  for (int r = row0; r <= row1; r++) {
    for (int c = col0; c <= col1; c++) {
      if (c > col0)
        putc(separator, out);
      csv_write_field(out, csv_cell_text(cell_peek(r, c), number), separator);
    }
    putc('\n', out);
  }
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
