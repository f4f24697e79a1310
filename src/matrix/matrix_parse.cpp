// Reading the range answers of the matrix prompts: cell names of one or two
// letters and a row number of the table (any number of digits), separated by ':'
// (and blanks for a pair).
#include <cctype>
#include "formula/lexer.h"
#include "matrix/matrix.h"

// One cell name at *text; advances it. -1 when it is not one.
static int matrix_read_name(const char **text, MatrixPos *pos) {
  const char *p = *text;
  int letters = 0, col = 0;
  for (; isalpha((unsigned char)*p); p++, letters++)
    col = col * 26 + (toupper((unsigned char)*p) - 'A' + 1);
  if (letters == 0 || letters > 2)
    return -1;
  int row;
  const char *end = scan_row_number(p, &row);
  if (!end || row < 0)
    return -1;
  p = end;
  pos->row = row;
  pos->col = col - 1;
  *text = p;
  return 0;
}

// Up to max names split by the separators; more names, or none, are an error.
static int matrix_read_names(const char *text, const char *separators, MatrixPos *pos, int max) {
  for (int i = 0; i < max; i++)
    pos[i] = MatrixPos{0, 0};
  int n = 0;
  while (*text) {
    for (const char *s = separators; *s; s++)
      if (*text == *s) {
        text++;
        break;
      }
    if (n == max || matrix_read_name(&text, &pos[n]) < 0)
      return -1;
    n++;
  }
  return n > 0 ? 0 : -1;
}

int parse_range_pair(const char *text, MatrixPos pos[4]) { return matrix_read_names(text, ": ", pos, 4); }

int parse_range(const char *text, MatrixPos pos[2]) { return matrix_read_names(text, ":", pos, 2); }

CellRect matrix_rect(MatrixPos a, MatrixPos b) { return rect_sorted(a.row, a.col, b.row, b.col); }
