// The table export's pieces: the styles' headers and trailers and the MIF frame
// (table_mif.cpp) around the rows written by table_export.cpp.
#pragma once
#include <cstdio>

// Values of tblstyle.
enum {
  TBL_NONE = 0, TBL_TBL = 1, TBL_LATEX = 2, TBL_TEX = 3, TBL_SLATEX = 4, TBL_FRAME = 5,
  TBL_CSV = 6, TBL_TSV = 7, TBL_XLSX = 8, TBL_ODS = 9,
};

// --- escapes (table_escape.cpp) ---
// Writes a cell text for the style so that its typesetter shows it as it is:
// TeX's special characters, tbl's requests, rules and escape character, MIF's
// string quotes. field_start: the text begins its field (tbl guards it then).
void table_write_text(FILE *out, int style, const char *text, int field_start);
// The tbl column separator for the rectangle: the first of ':' and a list of
// others that no field holds; 0 when every one of them occurs.
int tbl_separator(int row0, int col0, int row1, int col1);
// A text inside a MIF <String `...'>.
void mif_write_string(FILE *out, const char *text);
// The FrameRoman code of a code point beyond ASCII, 0 when the set has none
// (mif_frameroman.cpp).
int mif_frameroman(unsigned cp);

void mif_prologue(FILE *out, const char *title, int col0, int col1);
void mif_epilogue(FILE *out);
