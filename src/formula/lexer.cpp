// The lexer: next_token reads one token of the command line in line_buf at
// line_pos and leaves line_pos just after it. Words, numbers and string literals
// each have a reader below; the keyword tables are in keywords.cpp.
#include <cfenv>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"
#include "sheet/range_names.h"

// --- character classes (ASCII only; other bytes are tokens by themselves) ---

static bool lex_is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static bool lex_is_digit(char c) { return c >= '0' && c <= '9'; }
static bool lex_is_word_char(char c) { return lex_is_letter(c) || lex_is_digit(c) || c == '_'; }
static bool lex_is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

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
  if (int token = lex_range_name(w, n))
    return token;
  parse_error("Unintelligible word");
  return TOK_WORD;
}

// --- numbers ---

static sigjmp_buf lex_recovery;
static volatile double lex_partial;  // the integer part read so far, for a trap

static void lex_on_fpe(int) { siglongjmp(lex_recovery, 1); }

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

// The digits at start read with SIGFPE redirected to lex_recovery; -1 after a trap.
static int lex_guarded_digits(int start) {
  struct sigaction sa = {}, old;
  fenv_t env;  // the handler runs with traps masked: they are put back after a jump
  fegetenv(&env);
  sa.sa_handler = lex_on_fpe;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGFPE, &sa, &old);
  if (sigsetjmp(lex_recovery, 1)) {
    sigaction(SIGFPE, &old, nullptr);
    fesetenv(&env);
    feclearexcept(FE_ALL_EXCEPT);
    return -1;
  }
  int end = lex_integer_digits(start);
  sigaction(SIGFPE, &old, nullptr);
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

// Arithmetic can raise SIGFPE only while floating-point traps are enabled, so the
// redirection (three system calls) is made only then.
static int lex_number() {
  int start = line_pos, end;
  lex_partial = 0.0;
  if (fegetexcept() == 0)
    end = lex_integer_digits(start);
  else if ((end = lex_guarded_digits(start)) < 0)
    return lex_after_trap(start);
  char c = line_buf[end];
  if (c == '.' || c == 'e' || c == 'E') {
    double v;
    line_pos = int(scan_number(line_buf + start, &v) - line_buf);
    token_value.fval = v;
    return TOK_REAL;
  }
  line_pos = end;
  return lex_integer_or_real(lex_partial);
}

// --- string literals ---

// The literal ends at the next '"' not directly after a backslash, or at the end of
// the line; its characters are kept as they stand, backslashes included.
static int lex_string() {
  int start = line_pos + 1, end = start;
  while (line_buf[end] && !(line_buf[end] == '"' && line_buf[end - 1] != '\\'))
    end++;
  char *text = static_cast<char *>(zarnxmalloc(end - start + 1));
  memcpy(text, line_buf + start, end - start);
  text[end - start] = '\0';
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

int next_token() {
  line_buf[LINE_BUF_SIZE - 1] = '\0';  // a line never runs past the buffer
  if (line_pos < 0 || line_pos >= LINE_BUF_SIZE)
    return TOK_EOL;
  int first = line_pos == 0;
  for (;;) {
    while (lex_is_space(line_buf[line_pos]))
      line_pos++;
    char c = line_buf[line_pos];
    if (c == '\0')
      return TOK_EOL;
    if (lex_is_letter(c))
      return lex_word(first);
    if (lex_is_digit(c) || c == '.')
      return lex_number();
    if (c == '"')
      return lex_string();
    if (c != '[') {
      line_pos++;
      return static_cast<unsigned char>(c);
    }
    lex_skip_hint();
    first = 0;
  }
}
