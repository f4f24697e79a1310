// The table export's pieces: the styles' headers and trailers and the MIF frame
// (table_mif.cpp) around the rows written by table_export.cpp.
#pragma once
#include <cstdio>

// Values of tblstyle.
enum { TBL_NONE = 0, TBL_TBL = 1, TBL_LATEX = 2, TBL_TEX = 3, TBL_SLATEX = 4, TBL_FRAME = 5 };

void mif_prologue(FILE *out, const char *title, int col0, int col1);
void mif_epilogue(FILE *out);
