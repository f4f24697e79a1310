// The lexer: cuts the command line in line_buf into tokens, with the two keyword
// tables, and the number scanner shared with @ston.
#pragma once
#include <cstddef>
#include "formula/expr.h"

// The line editor's limit: a line typed at the keyboard (or given to plexa-batch
// -e) holds at most LINE_BUF_SIZE - 1 characters. It is also line_buf's first size.
enum { LINE_BUF_SIZE = 1024 };
// The one command line: edited by the line editor, read by the lexer, written by
// the expression printer. NUL-terminated, in line_buf_size bytes (never fewer than
// LINE_BUF_SIZE). Text the program builds (a cell's edit line, a line to save) and
// lines read from files make it grow, so a line is never cut; it may move when it
// grows: keep positions into it, not pointers, across anything that may print or load.
extern char *line_buf;
extern int line_buf_size;
// Index of the next unread character; -1 when no line is being edited.
extern int line_pos;

// Makes line_buf hold at least size bytes, keeping its text.
void line_buf_reserve(size_t size);
// The same, but false (line_buf as it was) when the memory cannot be had or size
// passes LINE_BUF_MOST: a file's long line is then refused instead of ending the
// program.
enum : size_t { LINE_BUF_MOST = size_t(1) << 30 };
bool line_buf_try_reserve(size_t size);
// The line and its position kept aside while line_buf serves another use (a load,
// a save, a formula's text for the display); line_buf_restore puts them back and
// frees the copy.
struct LineKept {
  char *text;  // owned copy from zarnxmalloc
  int pos;
};
LineKept line_buf_keep();
void line_buf_restore(LineKept *kept);
// Gives back the storage a long line took; line_buf then holds an empty line. Only
// when no line is in use, as at the end of a load.
void line_buf_release();

// Value of the last token that has one. A TOK_STRING's text is a heap string owned
// by whoever takes the token.
union TokenValue {
  int ival;      // TOK_INTEGER, TOK_COLUMN
  double fval;   // TOK_REAL
  char *sval;    // TOK_STRING
  CellRef cval;  // TOK_CELL_NAME
  RangeRef rval; // TOK_RANGE_NAME
};
extern TokenValue token_value;

// Token kinds: single characters stand for themselves (< 256); end of line is
// TOK_EOL (negative). Keyword tokens follow in the order of the keyword tables.
enum : int {
  TOK_EOL = -1,
  TOK_STRING = 300, TOK_INTEGER, TOK_REAL, TOK_RANGE_NAME, TOK_CELL_NAME, TOK_WORD, TOK_COLUMN,
  // statement keywords (first word of a line) -- ORDER STATEMENT KEYWORDS
  K_FORMAT = 400, K_FMT, K_LABEL, K_LEFTSTRING, K_RIGHTSTRING, K_GET, K_PUT, K_MERGE, K_LET,
  K_WRITE, K_TBL, K_COPY, K_SHOW, K_ERASE, K_FILL, K_LOCK, K_UNLOCK, K_GOTO, K_DEFINE,
  K_UNDEFINE, K_VALUE, K_MDIR, K_HIDE, K_SET, K_SORT, K_FILTER, K_REPLACE,
  // all other keywords -- ORDER OTHER KEYWORDS
  K_ERROR = 500, K_INVALID, K_FIXED, K_SUM, K_PROD, K_AVG, K_STDDEV, K_COUNT, K_ABS, K_ACOS,
  K_ASIN, K_ATAN, K_ATAN2, K_CEIL, K_COS, K_EXP, K_FABS, K_FLOOR, K_HYPOT, K_LN, K_LOG, K_PI,
  K_POW, K_SIN, K_SQRT, K_TAN, K_DTR, K_RTD, K_MAX, K_MIN, K_RND, K_ROUND, K_IF, K_PV, K_FV,
  K_PMT, K_HOUR, K_MINUTE, K_SECOND, K_MONTH, K_DAY, K_YEAR, K_NOW, K_DATE, K_DTS, K_TTS,
  K_FMT_FN, K_SUBSTR, K_UPPER, K_LOWER, K_CAPITAL, K_STON, K_EQS, K_EXT, K_NVAL, K_SVAL,
  K_LOOKUP, K_HLOOKUP, K_VLOOKUP, K_INDEX, K_STINDEX, K_AUTO, K_AUTOCALC, K_BYROWS, K_BYCOLS,
  K_ITERATIONS, K_NUMERIC, K_PRESCALE, K_EXTFUN, K_CELLCUR, K_TOPROW, K_TBLSTYLE, K_TBL_STYLE,
  K_LATEX, K_SLATEX, K_TEX, K_FRAME, K_RNDINFINITY, K_MYROW, K_MYCOL, K_COLTOA, K_CRACTION,
  K_CRROW, K_CRCOL, K_ROWLIMIT, K_COLLIMIT, K_NUMITER, K_MATRIX_ADD, K_MATRIX_SUB,
  K_MATRIX_INV, K_MATRIX_MULT, K_MATRIX_TRANS, K_GRAPH,
  // words of one statement's own places (lex_place_words)
  P_TITLEROWS = 600, P_TITLECOLS, P_FORMULAS, P_OSC52,
};

// Words that one statement reads in its own places only ("titlerows" after "set"):
// no keywords, so a range may still be called so. The parser sets the list for the
// statement it reads; the lexer looks a word up in it after the keyword tables and
// before the range names. Null (no such words) at the start of every line.
struct PlaceWord {
  const char *word;  // lower case; matched ignoring case
  int token;
};
extern const PlaceWord *lex_place_words;  // ended by a null word

// Reads one token at line_pos and leaves line_pos just after it.
int next_token();
// Where in line_buf the last number token began.
extern int lex_number_start;
// Reads the row number of a cell name at text: one or more digits, any number
// of them, not followed by '.', 'e' or 'E' (that is a real number). Returns the
// position after the digits, or null when no row number stands there; *row gets
// the number, or -1 when it is past the table's last row (MAX_TABLE_ROWS - 1).
// A number token keeps its own reading: only where a row is expected is it read
// this way.
const char *scan_row_number(const char *text, int *row);
// The row of a cell name after its column's letters, at line_pos: blanks, an
// optional '$' (then *fixed is 1, else 0), blanks, and a row number as
// scan_row_number reads it. Returns 1 and leaves line_pos after it; -1 (line_pos
// after it too) for a row past the table's last one; 0 when no row number
// stands there, line_pos left alone.
int lex_cell_row(int *row, int *fixed);
// Reads a number the language's way (repeated multiplication, not strtod);
// returns the position just past it.
const char *scan_number(const char *text, double *out);
// scan_number for a caller that has found floating-point traps off (fegetexcept()
// == 0), as the fast lines of a load have: the same value without asking again.
const char *scan_number_untrapped(const char *text, double *out);
// The keyword token of a word of length characters (not NUL-terminated), from the
// statement table when statement is non-zero, else from the other table; 0 if none.
int keyword_token(const char *word, int length, int statement);
// Column number of one or two letters (n is 1 or 2); letters are not checked.
int column_of_letters(const char *letters, int n);
