// The common start and end of the listing and the table export: the default name,
// the question before overwriting the current database, opening and closing the
// output; and the text of a cell's number.
#include <cstring>
#include "files/export.h"
#include "files/files.h"
#include "format/format.h"
#include "frontend.h"
#include "sheet/sheet.h"

int export_open(const char *name, const char *extension, ExportOutput *exp) {
  *exp = ExportOutput{};
  if (!name)
    name = "";
  if (!name[0] && extension)
    name = exp->derived = change_extension(cur_file, extension);
  exp->name = name;
  if (cur_file[0] && strcmp(name, cur_file) == 0 &&
      ask_yes_no("Confirm that you want to destroy the data base: (y,n)") != 1) {
    output_failures++;
    export_close(exp);
    return -1;
  }
  // An empty name (the frame style has no default) names no file at all.
  exp->out = name[0] ? open_output(name, &exp->child) : nullptr;
  if (!exp->out) {
    if (!name[0]) {  // open_output counts and explains the others
      output_failures++;
      output_refusal = 0;
    }
    output_report_open_failure(name);
    export_close(exp);
    return -1;
  }
  return 0;
}

void export_close(ExportOutput *exp) {
  if (exp->out)
    close_output(exp->out, exp->child);  // shows its own message on failure
  if (exp->derived)
    zarnxfree(exp->derived);
  *exp = ExportOutput{};
}

int export_number_text(const Cell *cell, int col, char *buf) {
  if (cell->error) {
    strcpy(buf, cell->error == EVAL_ERROR ? "ERROR" : "INVALID");
    return 0;
  }
  int width = table.col_width[col];
  buf[0] = '\0';
  const char *format = cell_format(cell);
  int made = format ? format_picture(format, cell->value, buf, EXPORT_TEXT_SIZE)
                          : format_column_value(table.col_format[col], width, table.col_precision[col],
                                                cell->value, buf, EXPORT_TEXT_SIZE);
  if (!made) {
    int n = width < EXPORT_TEXT_SIZE ? width : EXPORT_TEXT_SIZE - 1;
    memset(buf, '*', n);
    buf[n] = '\0';
  }
  return 1;
}

void export_clip(int *row0, int *col0, int *row1, int *col1) {
  CellRect r = table_clip(*row0, *col0, *row1, *col1);
  *row0 = r.r1, *col0 = r.c1, *row1 = r.r2, *col1 = r.c2;
}
