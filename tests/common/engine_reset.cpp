// Start-up state for tests and fuzz inputs (see engine_reset.h).
#include "engine_reset.h"
#include "files/files.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"
#include "sheet/cursor.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"

// Only the used rows hold cells: a table can be millions of rows long.
void engine_drop_table() {
  for (int r = 0; r < table.alloc_rows && r <= table.last_row; r++)
    for (int c = 0; c < table.alloc_cols; c++) {
      Cell *cell = cell_peek(r, c);
      if (!cell)
        continue;
      clear_cell(cell);
      cell_recycle(cell);
    }
  table_release();
}

void engine_reset_options() {
  file_seen_forget();  // no file was read
  cursor_row = cursor_col = anchor_row = anchor_col = 0;
  anchor_set = 0;
  numeric_mode = craction = 0;
  rowlimit = collimit = -1;
  cell_cursor = show_top_line = terminal_clipboard = 1;
  title_rows = title_cols = 0;
  autolabel = 1;
  autocalc = 1;
  calc_order = ORDER_BY_ROWS;
  iterations = 10;
  prescale = 1.0;
  extfun = 0;
  rndinfinity = 0;
  tblstyle = 0;
  if (mdir)
    zarnxfree(mdir);
  mdir = nullptr;
  loading_depth = 0;
  eval_error = EVAL_OK;
  message_shown = 0;
  line_buf[0] = '\0';
  line_pos = -1;
}
