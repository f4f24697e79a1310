// The table export ("tbl"): the cell contents of a rectangle as a table for a
// typesetter in the style of tblstyle: delimited text, tbl, LaTeX, SLaTeX, plain TeX
// or a FrameMaker MIF document. Start at write_table.
#include <cstdio>
#include <cstring>
#include "files/export.h"
#include "files/files.h"
#include "files/table_export.h"
#include "sheet/sheet.h"

// Default extensions by style; the frame style has none. ORDER TBL_*.
static const char *const TABLE_EXTENSIONS[] = {".cln", ".tbl", ".lat", ".tex", ".stx", nullptr};
static_assert(sizeof TABLE_EXTENSIONS / sizeof TABLE_EXTENSIONS[0] == TBL_FRAME + 1);

static int table_style() { return tblstyle >= TBL_NONE && tblstyle <= TBL_FRAME ? tblstyle : TBL_NONE; }

static int table_is_tex_like(int style) { return style == TBL_LATEX || style == TBL_SLATEX || style == TBL_TEX; }

void write_escaped(FILE *out, const char *text, int delimiter) {
  if (text[0] == '\\')
    text++;  // the repeat-label marker
  int escape = table_is_tex_like(table_style());
  for (const char *p = text; *p; p++) {
    if (escape && (*p == delimiter || (*p && strchr("#$%{}[]&", *p))))
      putc('\\', out);
    putc(*p, out);
  }
}

// --- headers and trailers ---

static void table_repeat(FILE *out, const char *text, int n) {
  for (int i = 0; i < n; i++)
    fputs(text, out);
}

static void table_header(FILE *out, int style, const char *title, int col0, int col1) {
  int n = col1 - col0 + 1;
  switch (style) {
  case TBL_TBL:
    fprintf(out, ".\\\" ** %s spreadsheet output \n.TS\n", program_name);
    fprintf(out, "tab(%c);\n", ':');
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
static void table_cell_text(FILE *out, int row, int col, int delimiter) {
  const Cell *cell = cell_peek(row, col);
  if (!cell)
    return;
  if (cell->flags & CELL_VALID) {
    char text[EXPORT_TEXT_SIZE];
    if (export_number_text(cell, col, text))
      write_escaped(out, text, delimiter);
    else
      fprintf(out, "%*s", table.col_width[col], text);
  }
  if (cell->label)
    write_escaped(out, cell->label, delimiter);
}

static void table_cell(FILE *out, int style, int row, int col, int delimiter) {
  if (style == TBL_FRAME) {
    fputs("    <Cell <CellContent <Para\n", out);
    fputs("       <PgfTag `CellBody'> # in Paragraph Format Catalog\n", out);
    fputs("       <ParaLine <String `", out);
  }
  table_cell_text(out, row, col, delimiter);
  if (style == TBL_FRAME) {
    fputs("'>>\n", out);
    fputs("    >>> # end of Cell\n", out);
  }
}

static void table_row(FILE *out, int style, int row, int col0, int col1, int last_row) {
  int delimiter = table_is_tex_like(style) ? '&' : ':';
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

void write_table(const char *name, int row0, int col0, int row1, int col1) {
  int style = table_style();
  ExportOutput exp;
  if (export_open(name, TABLE_EXTENSIONS[style], &exp) != 0)
    return;
  export_clip(&row0, &col0, &row1, &col1);
  table_header(exp.out, style, exp.name, col0, col1);
  for (int r = row0; r <= row1; r++)
    table_row(exp.out, style, r, col0, col1, row1);
  table_trailer(exp.out, style);
  export_close(&exp);
}
