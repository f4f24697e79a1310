// Matrix operations over cell ranges: transpose, add, subtract, multiply and
// invert. Each asks for its ranges with prompt_string and writes one cell per
// result element; reached from the matrix menu.
#pragma once
#include "sheet/sheet.h"

// A cell position as typed in a range answer.
struct MatrixPos {
  int row, col;
};
static_assert(holds_rows<decltype(MatrixPos::row)> && holds_rows<decltype(CellRect::r1)>);

enum {
  MULTIPLY_LIMIT = 25,      // rows and columns of each operand of a multiply
  INVERT_LIMIT = 12,        // rows and columns of a matrix to invert
};

// The operations of the matrix menu: each asks for its ranges (prompt_string).
void matrix_transpose();
void matrix_add();
void matrix_subtract();
void matrix_multiply();
void matrix_invert();

// "dest_range src_range": up to four cell names separated by one ':' or blank.
// 0 with the positions stored (names not typed stay A0), -1 on a syntax error.
int parse_range_pair(const char *text, MatrixPos pos[4]);
// One range "A1:B2" (':' only): 0 with two positions, -1 on a syntax error.
int parse_range(const char *text, MatrixPos pos[2]);

// The rectangle spanned by two positions, corners sorted.
CellRect matrix_rect(MatrixPos a, MatrixPos b);
inline int matrix_rows(const CellRect &r) { return r.r2 - r.r1 + 1; }
inline int matrix_cols(const CellRect &r) { return r.c2 - r.c1 + 1; }
