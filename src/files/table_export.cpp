// The table export ("tbl"): the cell contents of a rectangle as a table for a
// typesetter in the style of tblstyle: delimited text, tbl, LaTeX, SLaTeX, plain TeX,
// a FrameMaker MIF document, comma- or tab-separated records (csv_write.cpp), or
// a workbook of another spreadsheet (.xlsx or .ods, workbook_xlsx_write.cpp).
// The escapes of each style are in table_escape.cpp. Start at write_table.
#include <cstdio>
#include <cstring>
#include "files/block_writer.h"
#include "files/csv.h"
#include "files/export.h"
#include "files/files.h"
#include "files/table_export.h"
#include "files/workbook.h"
#include "format/format.h"
#include "format/number_chars.h"
#include "frontend.h"
#include "sheet/sheet.h"

// Default extensions by style; the frame style has none. ORDER TBL_*.
static const char *const TABLE_EXTENSIONS[] = {".cln", ".tbl", ".lat", ".tex", ".stx", nullptr,
                                               ".csv", ".tsv", ".xlsx", ".ods"};
static_assert(sizeof TABLE_EXTENSIONS / sizeof TABLE_EXTENSIONS[0] == TBL_ODS + 1);

static int table_style() { return tblstyle >= TBL_NONE && tblstyle <= TBL_ODS ? tblstyle : TBL_NONE; }

static int table_is_tex_like(int style) { return style == TBL_LATEX || style == TBL_SLATEX || style == TBL_TEX; }

// The delimiter between fields is TeX's '&' (escaped in the text) or a tbl
// separator that no field holds, so the text itself needs no delimiter escape.
static void table_write_field_text(FILE *out, int style, const char *text, int field_start) {
  if (text[0] == '\\')
    text++;  // the repeat-label marker
  table_write_text(out, style, text, field_start);
}

void write_escaped(FILE *out, const char *text, [[maybe_unused]] int delimiter) {
  table_write_field_text(out, table_style(), text, 1);
}

// --- headers and trailers ---

static void table_repeat(FILE *out, const char *text, int n) {
  for (int i = 0; i < n; i++)
    fputs(text, out);
}

static void table_header(FILE *out, int style, const char *title, int col0, int col1, int delimiter) {
  int n = col1 - col0 + 1;
  switch (style) {
  case TBL_TBL:
    fprintf(out, ".\\\" ** %s spreadsheet output \n.TS\n", program_name);
    fprintf(out, "tab(%c);\n", delimiter);
    table_repeat(out, " n", n);
    fputs(".\n", out);
    break;
  case TBL_LATEX:
    fprintf(out, "%% ** %s spreadsheet output\n\\begin{tabular}{", program_name);
    table_repeat(out, "c", n);
    fputs("}\n", out);
    break;
  case TBL_SLATEX:
    fprintf(out, "%% ** %s spreadsheet output\n!begin<tabular><", program_name);
    table_repeat(out, "c", n);
    fputs(">\n", out);
    break;
  case TBL_TEX:
    fprintf(out, "{\t%% ** %s spreadsheet output\n\\settabs %d \\columns\n", program_name, n);
    break;
  case TBL_FRAME:
    mif_prologue(out, title, col0, col1);
    break;
  }
}

static void table_trailer(FILE *out, int style) {
  switch (style) {
  case TBL_TBL:
    fprintf(out, ".TE\n.\\\" ** end of %s spreadsheet output\n", program_name);
    break;
  case TBL_LATEX:
    fprintf(out, "\\end{tabular}\n%% ** end of %s spreadsheet output\n", program_name);
    break;
  case TBL_SLATEX:
    fprintf(out, "!end<tabular>\n%% ** end of %s spreadsheet output\n", program_name);
    break;
  case TBL_TEX:
    fprintf(out, "}\n%% ** end of %s spreadsheet output\n", program_name);
    break;
  case TBL_FRAME:
    mif_epilogue(out);
    break;
  }
}

// --- rows ---

// The number (error texts right-aligned in the column width, as they are) and then
// the label of one slot.
static void table_cell_text(FILE *out, int style, const Cell *cell, int col) {
  bool start = true;
  if (cell->flags & CELL_VALID) {
    char text[EXPORT_TEXT_SIZE];
    if (export_number_text(cell, col, text))
      table_write_field_text(out, style, text, 1);
    else
      fprintf(out, "%*s", table.col_width[col], text);
    start = false;
  }
  if (cell->label)
    table_write_field_text(out, style, cell->label, start);
}

// A tbl field holding the separator (only when every candidate occurs in the
// table) goes into a text block, where the separator is plain text.
static bool table_needs_block(int style, const Cell *cell, int delimiter) {
  return style == TBL_TBL && cell->label && strchr(cell->label, delimiter);
}

static void table_cell(FILE *out, int style, int row, int col, int delimiter) {
  if (style == TBL_FRAME) {
    fputs("    <Cell <CellContent <Para\n", out);
    fputs("       <PgfTag `CellBody'> # in Paragraph Format Catalog\n", out);
    fputs("       <ParaLine <String `", out);
  }
  if (const Cell *cell = cell_peek(row, col)) {
    bool block = table_needs_block(style, cell, delimiter);
    if (block)
      fputs("T{\n\\&", out);
    table_cell_text(out, style, cell, col);
    if (block)
      fputs("\nT}", out);
  }
  if (style == TBL_FRAME) {
    fputs("'>>\n", out);
    fputs("    >>> # end of Cell\n", out);
  }
}

static void table_row(FILE *out, int style, int row, int col0, int col1, int last_row, int delimiter) {
  if (style == TBL_TEX)
    fputs("\\+", out);
  else if (style == TBL_FRAME)
    fputs("   <Row # The next body row\n", out);
  for (int c = col0; c <= col1; c++) {
    table_cell(out, style, row, c, delimiter);
    if (style != TBL_FRAME && c < col1)
      putc(delimiter, out);
  }
  if (style == TBL_LATEX && row < last_row)
    fputs("\\\\", out);
  else if (style == TBL_SLATEX && row < last_row)
    fputs("!!", out);
  else if (style == TBL_TEX)
    fputs("\\cr", out);
  else if (style == TBL_FRAME)
    fputs("   > # end of Row\n", out);
  putc('\n', out);
}

// The commonest field of the plain style, a number without error or picture
// format in a column of the fixed kind, written by number_chars straight into the
// block: the text export_number_text makes of it. False, with nothing written,
// for any other cell.
static bool table_plain_fixed(BlockWriter *block, const Cell *cell, int c) {
  if (!(cell->flags & CELL_VALID) || cell->error || cell->has_format || table.col_format[c] != FMT_FIXED)
    return false;
  int width = table.col_width[c], precision = table.col_precision[c];
  if (width < 0 || width >= EXPORT_TEXT_SIZE || precision < 0)
    return false;
  double value = cell->value == 0.0 ? 0.0 : cell->value;  // no "-0.00"
  char *text = block_room(block, EXPORT_TEXT_SIZE);
  int n = number_chars(text, EXPORT_TEXT_SIZE, width, precision, 'f', value);
  block_commit(block, n >= 0 && n < EXPORT_TEXT_SIZE ? size_t(n) : strlen(text));  // cut as the buffer cuts it
  return true;
}

// A label of the plain style: a line break inside it is a blank, as
// table_write_text writes it, or it would end the record.
static void table_plain_label(BlockWriter *block, const char *label) {
  const char *lf;
  while ((lf = strchr(label, '\n')) != nullptr) {
    block_put(block, label, size_t(lf - label));
    block_putc(block, ' ');
    label = lf + 1;
  }
  block_puts(block, label);
}

// The rows of the plain style (none) through the block writer: the same text as
// table_row gives for it (fields as they are, ':' between them), without a call
// on the stream per field.
static void table_plain_rows(FILE *out, int row0, int col0, int row1, int col1) {
  BlockWriter block;
  block_start(&block, out);
  for (int r = row0; r <= row1; r++) {
    for (int c = col0; c <= col1; c++) {
      if (const Cell *cell = cell_peek(r, c)) {
        char text[EXPORT_TEXT_SIZE];
        if (table_plain_fixed(&block, cell, c))
          ;
        else if ((cell->flags & CELL_VALID) && export_number_text(cell, c, text))
          block_puts(&block, text[0] == '\\' ? text + 1 : text);
        else if (cell->flags & CELL_VALID)
          block_printf(&block, "%*s", table.col_width[c], text);
        if (cell->label)
          table_plain_label(&block, cell->label[0] == '\\' ? cell->label + 1 : cell->label);
      }
      if (c < col1)
        block_putc(&block, ':');
    }
    block_putc(&block, '\n');
  }
  block_finish(&block);
}

// The character between fields: TeX's '&'; for tbl one that no field holds (':'
// when it can), else ':' with text blocks; ':' for the plain styles.
static int table_delimiter(int style, int row0, int col0, int row1, int col1) {
  if (table_is_tex_like(style))
    return '&';
  if (style == TBL_TBL)
    if (int separator = tbl_separator(row0, col0, row1, col1))
      return separator;
  return ':';
}

void write_table(const char *name, int row0, int col0, int row1, int col1) {
  int style = table_style();
  ExportOutput exp;
  if (export_open(name, TABLE_EXTENSIONS[style], &exp) != 0)
    return;
  export_clip(&row0, &col0, &row1, &col1);
  if (style == TBL_CSV || style == TBL_TSV) {
    csv_write_range(exp.out, row0, col0, row1, col1, style == TBL_CSV ? ',' : '\t');
    export_close(&exp);
    return;
  }
  if (style == TBL_XLSX || style == TBL_ODS) {
    if (workbook_write(exp.out, style == TBL_XLSX ? WORKBOOK_XLSX : WORKBOOK_ODS, row0, col0, row1, col1,
                       nullptr) != 0)
      output_failures++;
    export_close(&exp);
    return;
  }
  if (style == TBL_NONE && table_fast_plain) {
    table_plain_rows(exp.out, row0, col0, row1, col1);
    export_close(&exp);
    return;
  }
  int delimiter = table_delimiter(style, row0, col0, row1, col1);
  table_header(exp.out, style, exp.name, col0, col1, delimiter);
  for (int r = row0; r <= row1; r++)
    table_row(exp.out, style, r, col0, col1, row1, delimiter);
  table_trailer(exp.out, style);
  export_close(&exp);
}
