// The lexer: next_token reads one token of the command line in line_buf at
// line_pos and leaves line_pos just after it. Words, numbers and string literals
// each have a reader below; the keyword tables are in keywords.cpp.
#include <cfenv>
#include <cstdint>
#include <cstring>
#include "formula/formula.h"
#include "formula/fpe_recovery.h"
#include "formula/lexer.h"
#include "frontend.h"
#include "sheet/range_names.h"

// --- character classes (ASCII only; other bytes are tokens by themselves) ---

static constexpr bool lex_is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static constexpr bool lex_is_digit(char c) { return c >= '0' && c <= '9'; }
static constexpr bool lex_is_word_char(char c) { return lex_is_letter(c) || lex_is_digit(c) || c == '_'; }
static constexpr bool lex_is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int column_of_letters(const char *letters, int n) {
  if (n == 2)
    return ((letters[0] & 0x5f) - 64) * 26 + (letters[1] & 0x5f) - 65;
  return (letters[0] & 0x5f) - 65;
}

// --- words ---

// The lower-case two-letter words that are keywords rather than column names.
static int lex_short_keyword(const char *w, int n) {
  if (n != 2)
    return 0;
  static const struct { char word[3]; int token; } short_words[] = {
      {"pi", K_PI}, {"ln", K_LN}, {"fv", K_FV}, {"pv", K_PV}, {"if", K_IF}};
  for (const auto &s : short_words)
    if (w[0] == s.word[0] && w[1] == s.word[1])
      return s.token;
  return 0;
}

// The end of the word starting at start: up to two letters stop at a digit or '_'
// (a column name before a row number); a longer word runs on over them.
static int lex_word_end(int start) {
  int i = start;
  while (lex_is_letter(line_buf[i]))
    i++;
  if (i - start > 2)
    while (lex_is_word_char(line_buf[i]))
      i++;
  return i;
}

// A range name's token: TOK_RANGE_NAME or TOK_CELL_NAME; 0 when none is called so.
static int lex_range_name(const char *w, int n) {
  RangeName *name = find_range_name(w, n, nullptr, nullptr);
  if (!name)
    return 0;
  if (name->is_range) {
    token_value.rval = name->range;
    return TOK_RANGE_NAME;
  }
  token_value.cval = name->range.first;
  return TOK_CELL_NAME;
}

const PlaceWord *lex_place_words;

// The token of a word of the current statement's own places, 0 when none.
static int lex_place_word(const char *w, int n) {
  for (const PlaceWord *p = lex_place_words; p && p->word; p++) {
    int i = 0;
    while (i < n && p->word[i] && (w[i] | 0x20) == p->word[i])
      i++;
    if (i == n && !p->word[n])
      return p->token;
  }
  return 0;
}

static int lex_word(int first) {
  int start = line_pos, end = lex_word_end(start), n = end - start;
  const char *w = line_buf + start;
  line_pos = end;
  if (n <= 2) {
    if (int token = lex_short_keyword(w, n))
      return token;
    token_value.ival = column_of_letters(w, n);
    return TOK_COLUMN;
  }
  if (int token = keyword_token(w, n, first))
    return token;
  if (int token = lex_place_word(w, n))
    return token;
  if (int token = lex_range_name(w, n))
    return token;
  parse_error("Unintelligible word");
  return TOK_WORD;
}

// --- numbers ---

int lex_number_start = -1;

static volatile double lex_partial;  // the integer part read so far, for a trap

// Accumulates the digits at line_pos into lex_partial; returns the end position.
static int lex_integer_digits(int i) {
  double v = 0.0;
  for (; lex_is_digit(line_buf[i]); i++) {
    v = v * 10.0 + (line_buf[i] - '0');
    lex_partial = v;
  }
  return i;
}

static int lex_integer_or_real(double v) {
  if (v >= -32768.0 && v <= 32767.0 && v == double(int(v))) {
    token_value.ival = int(v);
    return TOK_INTEGER;
  }
  token_value.fval = v;
  return TOK_REAL;
}

// The digits at start read under a SIGFPE recovery point; -1 after a trap.
static int lex_guarded_digits(int start) {
  FpeRecovery point;
  fpe_push(&point);
  if (sigsetjmp(point.jump, 1)) {
    fpe_recovered(&point);
    fpe_pop(&point);
    return -1;
  }
  int end = lex_integer_digits(start);
  fpe_pop(&point);
  return end;
}

// After a trap: the value read so far, as a real, and the position past the digits.
static int lex_after_trap(int start) {
  show_error("Floating point exception\n");
  token_value.fval = lex_partial;
  for (line_pos = start; lex_is_digit(line_buf[line_pos]);)
    line_pos++;
  return TOK_REAL;
}

// A number with a fraction or an exponent, read by scan_number from start.
static int lex_real(int start) {
  double v;
  line_pos = int(scan_number(line_buf + start, &v) - line_buf);
  token_value.fval = v;
  return TOK_REAL;
}

// Arithmetic can raise SIGFPE only while floating-point traps are enabled, so the
// recovery point (system calls for the handler and the signal mask) is set only then.
static int lex_number_in_doubles(int start) {
  int end;
  lex_partial = 0.0;
  if (fegetexcept() == 0)
    end = lex_integer_digits(start);
  else if ((end = lex_guarded_digits(start)) < 0)
    return lex_after_trap(start);
  char c = line_buf[end];
  if (c == '.' || c == 'e' || c == 'E')
    return lex_real(start);
  line_pos = end;
  return lex_integer_or_real(lex_partial);
}

// While the sum of the digits stays below 2^53 the doubles of lex_integer_digits
// are exact, so summing in integers gives the same value with no floating point,
// hence no trap to catch. Below this bound one more digit keeps it so.
static const uint64_t LEX_EXACT_LIMIT = ((uint64_t(1) << 53) - 9) / 10;

// The digits at i summed while they stay exact; returns the position after them.
static int lex_exact_digits(int i, uint64_t *out) {
  uint64_t n = 0;
  for (; lex_is_digit(line_buf[i]) && n < LEX_EXACT_LIMIT; i++)
    n = n * 10 + uint64_t(line_buf[i] - '0');
  *out = n;
  return i;
}

// The common integer part, short enough to stay exact, is read without floating
// point; longer ones are read again the double way.
static int lex_number() {
  int start = line_pos;
  uint64_t n;
  int end = lex_exact_digits(start, &n);
  char c = line_buf[end];
  if (lex_is_digit(c))
    return lex_number_in_doubles(start);
  if (c == '.' || c == 'e' || c == 'E')
    return lex_real(start);
  line_pos = end;
  if (n <= 32767) {
    token_value.ival = int(n);
    return TOK_INTEGER;
  }
  token_value.fval = double(n);
  return TOK_REAL;
}

int lex_cell_row(int *row, int *fixed) {
  line_buf[line_buf_size - 1] = '\0';  // as in next_token
  if (line_pos < 0 || line_pos >= line_buf_size - 1)
    return 0;
  int i = line_pos;
  while (lex_is_space(line_buf[i]))
    i++;
  *fixed = line_buf[i] == '$';
  if (*fixed)
    for (i++; lex_is_space(line_buf[i]);)
      i++;
  const char *end = scan_row_number(line_buf + i, row);
  if (!end)
    return 0;
  line_pos = int(end - line_buf);
  return *row < 0 ? -1 : 1;
}

// --- string literals ---

// The literal ends at the next '"' not directly after a backslash, or at the end of
// the line; its characters are kept as they stand, backslashes included. Two
// quotes in a row inside it stand for one quote character: before, they ended the
// literal and began a second one directly after it, which no statement accepts, so
// no line that was read before reads differently.
//
// A text holding line breaks (a label read from a CSV file) is written as closed
// literals joined by a run of k >= 1 backslashes and an "n": the run stands for
// k - 1 backslashes and a line break ("two"\n"lines"; "C:\"\\n"x" is C:\,
// a break, x). A literal cannot end in a backslash, so those of the text move into
// the run. After a closed literal such a run was a syntax error: no line that was
// read before reads differently.

// The length of a join run at p ("\\n" followed by the next literal's quote), or
// 0; *backslashes gets the text's backslashes in it.
static int lex_string_join(const char *p, int *backslashes) {
  int k = 0;
  while (p[k] == '\\')
    k++;
  if (k == 0 || p[k] != 'n' || p[k + 1] != '"')
    return 0;
  *backslashes = k - 1;
  return k + 1;
}

static int lex_string() {
  int start = line_pos + 1, end = start, length = 0;
  char *text = static_cast<char *>(zarnxmalloc(strlen(line_buf + start) + 1));
  for (;;) {
    for (; line_buf[end]; end++) {
      if (line_buf[end] == '"' && line_buf[end - 1] != '\\') {
        if (line_buf[end + 1] != '"')
          break;
        end++;  // the second quote of the pair
      }
      text[length++] = line_buf[end];
    }
    int backslashes = 0;
    int run = line_buf[end] == '"' ? lex_string_join(line_buf + end + 1, &backslashes) : 0;
    if (!run)
      break;
    while (backslashes-- > 0)
      text[length++] = '\\';
    text[length++] = '\n';
    end += run + 2;  // the closing quote, the run, the next opening quote
  }
  text[length] = '\0';
  token_value.sval = text;
  line_pos = line_buf[end] == '"' ? end + 1 : end;
  return TOK_STRING;
}

// --- the token loop ---

// Steps past a "[...]" hint, or to the end of the line when it is not closed.
static void lex_skip_hint() {
  const char *close = strchr(line_buf + line_pos, ']');
  line_pos = close ? int(close - line_buf) + 1 : int(strlen(line_buf));
}

// The classes of the characters that start a token, for the dispatch below.
enum : unsigned char { LEX_SINGLE, LEX_SPACE, LEX_END, LEX_LETTER, LEX_NUMBER, LEX_QUOTE, LEX_HINT };

static constexpr struct LexClasses {
  unsigned char of[256];
  constexpr LexClasses() : of() {
    for (int c = 0; c < 256; c++) {
      char ch = char(c);
      of[c] = c == 0                              ? LEX_END
              : lex_is_space(ch)                  ? LEX_SPACE
              : lex_is_letter(ch)                 ? LEX_LETTER
              : lex_is_digit(ch) || ch == '.'     ? LEX_NUMBER
              : ch == '"'                         ? LEX_QUOTE
              : ch == '['                         ? LEX_HINT
                                                  : LEX_SINGLE;
    }
  }
} lex_classes;

// The token at i, after blanks and hints (first: the token is read from the start
// of the line, for the statement keywords): the loop behind next_token, kept out
// of line so that next_token's own path for a single character saves no registers.
static __attribute__((noinline)) int lex_token_at(int i, int first) {
  for (;;) {
    unsigned char c = static_cast<unsigned char>(line_buf[i]);
    switch (lex_classes.of[c]) {
      case LEX_SPACE: i++; continue;
      case LEX_END: line_pos = i; return TOK_EOL;
      case LEX_LETTER: line_pos = i; return lex_word(first);
      case LEX_NUMBER: line_pos = lex_number_start = i; return lex_number();
      case LEX_QUOTE: line_pos = i; return lex_string();
      case LEX_HINT:
        line_pos = i;
        lex_skip_hint();
        i = line_pos;
        first = 0;
        continue;
      default: line_pos = i + 1; return c;
    }
  }
}

// A character that is a token by itself (the most common kind) is returned at
// once; everything else goes through the loop.
int next_token() {
  line_buf[line_buf_size - 1] = '\0';  // a line never runs past the buffer
  int i = line_pos;
  if (i < 0 || i >= line_buf_size)
    return TOK_EOL;
  unsigned char c = static_cast<unsigned char>(line_buf[i]);
  if (c == ' ')
    c = static_cast<unsigned char>(line_buf[++i]);  // the one blank between tokens
  if (lex_classes.of[c] == LEX_SINGLE) {
    line_pos = i + 1;
    return c;
  }
  return lex_token_at(i, line_pos == 0);
}
