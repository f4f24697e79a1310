// Database text in memory for tests and fuzz inputs (see database_text.h).
#include "database_text.h"
#include <cstdio>
#include <cstdlib>
#include "files/files.h"
#include "sheet/sheet.h"

// Hands write_database and load_stream streams that lie in memory, so a caller gets or gives the
// text as a string. The overload without arguments saves from row and column 0 to the table's last
// used ones, while table_layout_text reads the table's arrays directly.
std::string database_text(int row0, int col0, int row1, int col1) {
  char *data = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&data, &size);
  write_database(out, row0, col0, row1, col1);
  // data and size are final only after a flush or close, so the stream is closed before they are
  // read; the buffer is then ours to free.
  fclose(out);
  std::string text(data, size);
  free(data);
  return text;
}

std::string database_text() { return database_text(0, 0, table.last_row, table.last_col); }

void database_load_text(const std::string &text) {
  FILE *in = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  load_stream(in, "saved");
  fclose(in);
}

std::string table_layout_text() {
  std::string s;
  for (int c = 0; c < table.alloc_cols; c++)
    if (table.col_width[c] != DEFAULT_COL_WIDTH || table.col_precision[c] != DEFAULT_COL_PRECISION ||
        table.col_format[c] != 0 || table.col_is_hidden[c])
      s += "col " + std::to_string(c) + " " + std::to_string(table.col_width[c]) + " " +
           std::to_string(table.col_precision[c]) + " " + std::to_string(table.col_format[c]) + " " +
           std::to_string(table.col_is_hidden[c]) + "\n";
  for (int r = 0; r < table.alloc_rows; r++)
    if (table.row_is_hidden[r])
      s += "hidden row " + std::to_string(r) + "\n";
  return s;
}
