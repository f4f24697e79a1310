// The lexer: keyword tables, column names versus words, numbers (the language's
// own arithmetic), string literals, hints, range and cell names, bad input, the
// floating-point trap, and the parse-error report.
#include <gtest/gtest.h>
#include <cfenv>
#include <cmath>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include "fake_ui.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "sheet/range_names.h"
#include "sheet_fixture.h"

namespace {

// Drives the lexer through its globals: a test puts text in line_buf and a position in line_pos,
// then calls next_token, which moves line_pos on and leaves a token's value in token_value. That
// value has to be read before the next call, and the text of a string token is the caller's to
// free. keyword_token, column_of_letters and scan_number are also tested directly, without a line.
// Notes and messages collect in fake_ui, and the fixture resets the sheet before a test and checks
// the table invariants after it.
struct LexTest : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

// Text longer than the buffer is cut to LINE_BUF_SIZE - 1 characters. Position 0 also makes the
// next word the first one, which is looked up as a statement word.
void start_line(const char *text) {
  snprintf(line_buf, LINE_BUF_SIZE, "%s", text);
  line_pos = 0;
}

// Every token of a line as short text: keywords and kinds by name, values inline.
std::string token_text(int t) {
  switch (t) {
    case TOK_EOL: return "EOL";
    case TOK_INTEGER: return "INT " + std::to_string(token_value.ival);
    case TOK_COLUMN: return "COL " + std::to_string(token_value.ival);
    case TOK_REAL: {
      char b[64];
      // Seventeen digits tell any two doubles apart, so a value off in its last bit changes the
      // text; 0.2 shows as 0.20000000000000001.
      snprintf(b, sizeof b, "REAL %.17g", token_value.fval);
      return b;
    }
    case TOK_STRING: {
      // The text is copied before the token's own string is freed, so a string token can be turned
      // into text only once.
      std::string s = std::string("STR ") + token_value.sval;
      zarnxfree(token_value.sval);
      return s;
    }
    case TOK_WORD: return "WORD";
    case TOK_RANGE_NAME: return "RANGE";
    case TOK_CELL_NAME: return "CELL";
    default:
      // Keywords show as their offset in their own table, S for statement words and K for the
      // others. This keeps apart words found in both, such as FMT and TBL.
      if (t >= K_FORMAT && t <= K_REPLACE) return "S" + std::to_string(t - K_FORMAT);
      if (t >= K_ERROR && t <= K_GRAPH) return "K" + std::to_string(t - K_ERROR);
      return std::string(1, char(t));
  }
}

std::string tokens(const char *text) {
  start_line(text);
  std::string out;
  // The limit turns a lexer that never reaches the end of the line into a failed comparison
  // instead of a hang.
  for (int i = 0; i < 2000; i++) {
    int t = next_token();
    out += (out.empty() ? "" : " ") + token_text(t);
    if (t == TOK_EOL)
      return out;
  }
  return out + " ...no end";
}

// Meant for keyword tokens, whose text depends on the number alone; other kinds would read
// whatever token_value last held.
std::string kw(int token) { return token_text(token); }

// --- keywords ---

TEST_F(LexTest, StatementWordsOnlyFirst) {
  // The same word gives different tokens by its place: fmt is K_FMT at the start and K_FMT_FN
  // later. A statement word with no entry in the other table, such as leftstring after label,
  // becomes an unknown word.
  struct { const char *line; std::string expect; } cases[] = {
      {"let A0 = 1", kw(K_LET) + " COL 0 INT 0 = INT 1 EOL"},
      {"LET a0 = 1", kw(K_LET) + " COL 0 INT 0 = INT 1 EOL"},
      {"  Let b2", kw(K_LET) + " COL 1 INT 2 EOL"},
      {"fmt", kw(K_FMT) + " EOL"},
      {"let A0 = 1 + fmt", kw(K_LET) + " COL 0 INT 0 = INT 1 + " + kw(K_FMT_FN) + " EOL"},
      {"tbl x", kw(K_TBL) + " COL 23 EOL"},
      {"set tblstyle = tbl", kw(K_SET) + " " + kw(K_TBLSTYLE) + " = " + kw(K_TBL_STYLE) + " EOL"},
      {"label leftstring", kw(K_LABEL) + " WORD EOL"},
  };
  for (auto &c : cases) {
    fake_ui_reset();
    EXPECT_EQ(tokens(c.line), c.expect) << c.line;
  }
}

// Both lists must stay in the order of the token constants, since word i is expected to be the
// first constant plus i. A keyword added to either table needs its name at the same place here.
TEST_F(LexTest, EveryKeywordOfBothTables) {
  const char *statements[] = {"FORMAT", "FMT", "LABEL", "LEFTSTRING", "RIGHTSTRING", "GET", "PUT", "MERGE",
                              "LET", "WRITE", "TBL", "COPY", "SHOW", "ERASE", "FILL", "LOCK", "UNLOCK",
                              "GOTO", "DEFINE", "UNDEFINE", "VALUE", "MDIR", "HIDE", "SET", "SORT",
                              "FILTER", "REPLACE"};
  const char *others[] = {
      "ERROR", "INVALID", "FIXED", "SUM", "PROD", "AVG", "STDDEV", "COUNT", "ABS", "ACOS", "ASIN", "ATAN",
      "ATAN2", "CEIL", "COS", "EXP", "FABS", "FLOOR", "HYPOT", "LN", "LOG", "PI", "POW", "SIN", "SQRT",
      "TAN", "DTR", "RTD", "MAX", "MIN", "RND", "ROUND", "IF", "PV", "FV", "PMT", "HOUR", "MINUTE",
      "SECOND", "MONTH", "DAY", "YEAR", "NOW", "DATE", "DTS", "TTS", "FMT", "SUBSTR", "UPPER", "LOWER",
      "CAPITAL", "STON", "EQS", "EXT", "NVAL", "SVAL", "LOOKUP", "HLOOKUP", "VLOOKUP", "INDEX",
      "STINDEX", "AUTO", "AUTOCALC", "BYROWS", "BYCOLS", "ITERATIONS", "NUMERIC", "PRESCALE", "EXTFUN",
      "CELLCUR", "TOPROW", "TBLSTYLE", "TBL", "LATEX", "SLATEX", "TEX", "FRAME", "RNDINFINITY", "MYROW",
      "MYCOL", "COLTOA", "CRACTION", "CRROW", "CRCOL", "ROWLIMIT", "COLLIMIT", "NUMITER", "MATRIX_ADD",
      "MATRIX_SUB", "MATRIX_INV", "MATRIX_MULT", "MATRIX_TRANS", "GRAPH"};
  // Equal counts are required first: with a word missing, the loops would pass without reaching
  // the last tokens.
  ASSERT_EQ(std::size(statements), size_t(K_REPLACE - K_FORMAT + 1));
  ASSERT_EQ(std::size(others), size_t(K_GRAPH - K_ERROR + 1));
  for (size_t i = 0; i < std::size(statements); i++)
    EXPECT_EQ(keyword_token(statements[i], int(strlen(statements[i])), 1), K_FORMAT + int(i)) << statements[i];
  for (size_t i = 0; i < std::size(others); i++) {
    if (strlen(others[i]) <= 2)
      continue;  // two-letter words never reach the table
    EXPECT_EQ(keyword_token(others[i], int(strlen(others[i])), 0), K_ERROR + int(i)) << others[i];
    // The leading x, itself read as a column, takes the first place, so the word is looked up in
    // the second table.
    std::string line = std::string("x ") + others[i];
    start_line(line.c_str());
    next_token();
    EXPECT_EQ(next_token(), K_ERROR + int(i)) << others[i];
  }
}

// The last argument picks the table, 1 for statement words and 0 for the rest. The length must
// equal that of the keyword: "SU" is no match for SUM, while "SUMS" with length 3 is one.
TEST_F(LexTest, KeywordCaseIgnoredButLengthExact) {
  EXPECT_EQ(keyword_token("sUm", 3, 0), K_SUM);
  EXPECT_EQ(keyword_token("SUMS", 3, 0), K_SUM) << "only length characters are compared";
  EXPECT_EQ(keyword_token("SU", 2, 0), 0);
  EXPECT_EQ(keyword_token("LET", 3, 0), 0) << "statement words are not in the other table";
  EXPECT_EQ(keyword_token("SUM", 3, 1), 0);
  EXPECT_EQ(keyword_token("matrix_add", 10, 0), K_MATRIX_ADD);
}

// --- words and names ---

TEST_F(LexTest, ColumnsAndShortKeywords) {
  // One or two letters are a column, counted so that ab is 1 * 26 + 1 = 27. The two-letter
  // keywords are known in lower case only: pi is the function, but Pi and PI are column 16 * 26 +
  // 8 = 424, even after an @. Three letters or more are looked up whole, along with digits that
  // follow, so sum2 and abc9 are unknown words.
  struct { const char *line; std::string expect; } cases[] = {
      {"x A0", "COL 23 COL 0 INT 0 EOL"},
      {"x ab12", "COL 23 COL 27 INT 12 EOL"},
      {"x ZZ9", "COL 23 COL 701 INT 9 EOL"},
      {"x zz", "COL 23 COL 701 EOL"},
      {"x pi", "COL 23 " + kw(K_PI) + " EOL"},
      {"x @pi", "COL 23 @ " + kw(K_PI) + " EOL"},
      {"x @PI", "COL 23 @ COL 424 EOL"},
      {"x ln fv pv if", "COL 23 " + kw(K_LN) + " " + kw(K_FV) + " " + kw(K_PV) + " " + kw(K_IF) + " EOL"},
      {"x Pi", "COL 23 COL 424 EOL"},
      {"x a_b", "COL 23 COL 0 _ COL 1 EOL"},
      {"x sum", "COL 23 " + kw(K_SUM) + " EOL"},
      {"x sum2", "COL 23 WORD EOL"},
      {"x abc9", "COL 23 WORD EOL"},
  };
  for (auto &c : cases) {
    fake_ui_reset();
    EXPECT_EQ(tokens(c.line), c.expect) << c.line;
  }
}

TEST_F(LexTest, UnknownWordIsReportedAndSkipped) {
  start_line("let A0 = zork+1");
  // Passes over let, the column, the row and the equals sign.
  for (int i = 0; i < 4; i++)
    next_token();
  EXPECT_EQ(next_token(), TOK_WORD);
  // The position is just past zork, which fills 9 to 12. The note puts its <= mark there, and the
  // next call goes on with the plus sign.
  EXPECT_EQ(line_pos, 13);
  EXPECT_EQ(fake_ui.notes, std::vector<std::string>{"Unintelligible word: let A0 = zork<=+1"});
  EXPECT_EQ(next_token(), '+');
}

// The last argument of define_range_name decides the token: 0 gives a cell name, 1 a range name.
// The flags given with a cell come back in token_value along with it.
TEST_F(LexTest, RangeAndCellNames) {
  define_range_name(zarnxstrdup("total"), FIXED_ROW | FIXED_COL, lookup_cell(10, 1), FIXED_ROW | FIXED_COL,
                    lookup_cell(10, 1), 0);
  define_range_name(zarnxstrdup("block"), 0, lookup_cell(0, 0), 0, lookup_cell(3, 2), 1);
  define_range_name(zarnxstrdup("count"), 0, lookup_cell(5, 5), 0, lookup_cell(5, 5), 0);
  start_line("x total block Total count");
  // Takes the x away first, so that the names are not read in the place of the statement word.
  next_token();
  ASSERT_EQ(next_token(), TOK_CELL_NAME);
  EXPECT_EQ(token_value.cval.cell, cell_peek(10, 1));
  EXPECT_EQ(token_value.cval.flags, FIXED_ROW | FIXED_COL);
  ASSERT_EQ(next_token(), TOK_RANGE_NAME);
  EXPECT_EQ(token_value.rval.first.cell, cell_peek(0, 0));
  EXPECT_EQ(token_value.rval.second.cell, cell_peek(3, 2));
  EXPECT_EQ(next_token(), TOK_WORD) << "names are case-sensitive";
  EXPECT_EQ(next_token(), K_COUNT) << "a keyword wins over a name";
}

// Only the first n letters count, so "Zq" with length 1 is column 25. With two, the first letter
// counts from 1 and the second from 0: az is 1 * 26 + 25 = 51.
TEST_F(LexTest, ColumnOfLetters) {
  struct { const char *letters; int n, col; } cases[] = {
      {"A", 1, 0}, {"a", 1, 0}, {"Z", 1, 25}, {"AA", 2, 26}, {"az", 2, 51}, {"ZZ", 2, 701}, {"Zq", 1, 25}};
  for (auto &c : cases)
    EXPECT_EQ(column_of_letters(c.letters, c.n), c.col) << c.letters;
}

// --- numbers ---

TEST_F(LexTest, IntegerAndRealLiterals) {
  // Whole numbers up to 32767 are integers and larger ones reals. A point or an exponent makes a
  // real even of a whole value, and a point alone is 0. A minus sign is a token of its own here,
  // though scan_number accepts one in front.
  struct { const char *line; std::string expect; } cases[] = {
      {"x 12.5e2", "COL 23 REAL 1250 EOL"},
      {"x 1e3", "COL 23 REAL 1000 EOL"},
      {"x 32767", "COL 23 INT 32767 EOL"},
      {"x 32768", "COL 23 REAL 32768 EOL"},
      {"x 40000", "COL 23 REAL 40000 EOL"},
      {"x 3.0", "COL 23 REAL 3 EOL"},
      {"x 0", "COL 23 INT 0 EOL"},
      {"x .5", "COL 23 REAL 0.5 EOL"},
      {"x .", "COL 23 REAL 0 EOL"},
      {"x 2E-1", "COL 23 REAL 0.20000000000000001 EOL"},
      {"x 12_25_95", "COL 23 INT 12 _ INT 25 _ INT 95 EOL"},
      {"x 1-2", "COL 23 INT 1 - INT 2 EOL"},
  };
  for (auto &c : cases)
    EXPECT_EQ(tokens(c.line), c.expect) << c.line;
}

// The expected values repeat the scanner's own steps, as they are compared exactly. Odd forms are
// read on rather than refused: in "2e1.5" the .5 still joins the mantissa, giving 2.5 * 10, and in
// "1e5e2" the second exponent replaces the first, giving 100.
TEST_F(LexTest, NumberScannerUsesRepeatedMultiplication) {
  struct { const char *text; double value; int used; } cases[] = {
      {"0.3", 3 * 0.1, 3},
      {"0.01", 0.0 + 0 * 0.1 + 1 * (0.1 * 0.1), 4},
      {"12.5e2", 12.5 * 10.0 * 10.0, 6},
      {"-4.25", -(4 + 2 * 0.1 + 5 * (0.1 * 0.1)), 5},
      {"+7", 7, 2},
      {"1e-2", 1 * 0.1 * 0.1, 4},
      {"3E+2x", 300, 4},
      {"1e", 1, 2},
      {"abc", 0, 0},
      {"2e1.5", 2.5 * 10, 5},
      {"1e5e2", 100, 5},
  };
  for (auto &c : cases) {
    // A start value no case expects shows that the result is written even when nothing is read, as
    // for "abc".
    double v = -99;
    const char *end = scan_number(c.text, &v);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(end - c.text, c.used) << c.text;
  }
  EXPECT_NE(3 * 0.1, 0.3) << "the scanner is not strtod";
}

// The integer digits are summed digit by digit in doubles, v * 10 + d, however
// the scanner gets there: every length up to and past the 2^53 where the sums stop
// being exact, with a fraction after some, against that very loop.
TEST_F(LexTest, IntegerDigitsSumAsRepeatedDoubles) {
  // The fixed seed gives the same numbers on every run, so a failure can be repeated.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; i++) {
    std::string digits;
    int n = 1 + int(rng() % 26);
    // The first of several digits is never 0, so the number really has n significant digits.
    for (int k = 0; k < n; k++)
      digits += char('0' + (k == 0 && n > 1 ? 1 + rng() % 9 : rng() % 10));
    if (rng() % 2)
      digits = std::string(n, '9');  // the sums nearest the limits
    double expected = 0;
    for (char c : digits)
      expected = expected * 10.0 + (c - '0');
    std::string text = digits + (i % 3 == 0 ? ".25" : "");
    // The fraction digits are added one after the other, as the scanner does; adding 0.25 at once
    // could round differently.
    if (i % 3 == 0)
      expected = expected + 2 * 0.1 + 5 * (0.1 * 0.1);
    double v;
    EXPECT_EQ(scan_number(text.c_str(), &v), text.c_str() + text.size()) << text;
    ASSERT_EQ(v, expected) << text;
  }
}

// The exponent has more digits than an int holds, and scaling by ten that many times would take
// ages. A zero mantissa must stay 0: multiplied by a power that had overflowed to infinity, it
// would be NaN.
TEST_F(LexTest, HugeExponentsEndQuickly) {
  double v;
  const char *text = "1e999999999999999999";
  EXPECT_EQ(scan_number(text, &v), text + strlen(text));
  EXPECT_EQ(v, HUGE_VAL);
  text = "5e-999999999";
  scan_number(text, &v);
  EXPECT_EQ(v, 0.0);
  text = "0e99999";
  scan_number(text, &v);
  EXPECT_EQ(v, 0.0);
}

// Doubles end near 1.8e308, so 400 nines overflow to infinity. The token is still a real and takes
// up all the digits.
TEST_F(LexTest, VeryLongNumberBecomesReal) {
  std::string line = "x " + std::string(400, '9');
  start_line(line.c_str());
  next_token();
  EXPECT_EQ(next_token(), TOK_REAL);
  EXPECT_EQ(token_value.fval, HUGE_VAL);
  EXPECT_EQ(next_token(), TOK_EOL);
}

// A trapping overflow raises SIGFPE inside the scan; the lexer catches it.
TEST_F(LexTest, FloatingPointTrapIsCaught) {
  struct sigaction before;
  sigaction(SIGFPE, nullptr, &before);
  // Flags left by earlier arithmetic are cleared before the trap is armed, so that the overflow in
  // the scan is what raises the signal.
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_OVERFLOW);
  double v = -1;
  const char *text = "1e400+";
  const char *end = scan_number(text, &v);
  // The handler runs with traps masked again, so they are re-armed.
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_OVERFLOW);
  std::string line = "x " + std::string(400, '9') + "+1";
  start_line(line.c_str());
  next_token();
  int t = next_token();
  // The results are copied out here and checked only after the traps are off, so the checks
  // themselves run without them.
  double partial = token_value.fval;
  int pos = line_pos;
  fedisableexcept(FE_OVERFLOW);
  feclearexcept(FE_ALL_EXCEPT);
  // The two scanners differ after a trap: scan_number gives 0, while the lexer keeps the last sum
  // that still fitted. Both move past the whole number, to 5 in "1e400+" and to 2 + 400 = 402 in
  // the line, so reading goes on at the plus sign.
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(end, text + 5);
  EXPECT_EQ(t, TOK_REAL);
  EXPECT_GT(partial, 1e307) << "the value accumulated before the trap";
  EXPECT_EQ(pos, 402);
  EXPECT_EQ(fake_ui.messages,
            (std::vector<std::string>{"Floating point exception\n", "Floating point exception\n"}));
  EXPECT_EQ(next_token(), '+');
  struct sigaction now;
  sigaction(SIGFPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, before.sa_handler) << "the previous handler is back";
}

// The kernel masks every trap while the handler runs, and a jump out of it does not
// unmask them: the scanners put the caller's traps back.
TEST_F(LexTest, TrapsStayEnabledAfterACaughtTrap) {
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_OVERFLOW);
  double v = -1;
  scan_number("9e999", &v);
  // The mask is read straight after each scan, before the test switches the trap off.
  int after_scan = fegetexcept();
  std::string line = "x " + std::string(400, '9');
  start_line(line.c_str());
  next_token();
  next_token();
  int after_lex = fegetexcept();
  fedisableexcept(FE_OVERFLOW);
  feclearexcept(FE_ALL_EXCEPT);
  // Two messages prove that both scans did trap; without them the mask checks below would pass for
  // scans that never overflowed.
  EXPECT_EQ(fake_ui.messages.size(), 2u);
  EXPECT_EQ(after_scan & FE_OVERFLOW, FE_OVERFLOW);
  EXPECT_EQ(after_lex & FE_OVERFLOW, FE_OVERFLOW);
}

// --- strings and hints ---

TEST_F(LexTest, StringLiterals) {
  // Backslashes stay in the text. A quote right after a backslash doesn't close the literal, even
  // if that backslash follows another one, so the last case runs on to the end of the line, as an
  // unclosed literal does.
  struct { const char *line; std::string expect; } cases[] = {
      {"x \"abc\" 1", "COL 23 STR abc INT 1 EOL"},
      {"x \"\"", "COL 23 STR  EOL"},
      {"x \"a\\\"b\"", "COL 23 STR a\\\"b EOL"},
      {"x \"open", "COL 23 STR open EOL"},
      {"x \"a\\\\\" b", "COL 23 STR a\\\\\" b EOL"},
  };
  for (auto &c : cases)
    EXPECT_EQ(tokens(c.line), c.expect) << c.line;
}

// A hint gives no token, and several may follow one another. An unclosed one takes the rest of the
// line with it, so the 1 in the third line is never seen.
TEST_F(LexTest, HintsAreSkipped) {
  EXPECT_EQ(tokens("let [note] A0 = 1"), kw(K_LET) + " COL 0 INT 0 = INT 1 EOL");
  EXPECT_EQ(tokens("x [a][b]1"), "COL 23 INT 1 EOL");
  EXPECT_EQ(tokens("x [unclosed 1"), "COL 23 EOL");
  fake_ui_reset();
  EXPECT_EQ(tokens("[note]let A0 = 1"), "WORD COL 0 INT 0 = INT 1 EOL")
      << "after a hint, let is no longer the first word";
  EXPECT_EQ(fake_ui.notes, std::vector<std::string>{"Unintelligible word: [note]let<= A0 = 1"});
}

// --- bad input ---

TEST_F(LexTest, ArbitraryBytesNeverCrash) {
  unsigned seed = 12345;
  for (int round = 0; round < 50; round++) {
    reset_sheet();
    for (int i = 0; i < LINE_BUF_SIZE - 1; i++) {
      seed = seed * 1103515245 + 12345;
      // Values run from 1 to 255, never 0, so the only terminator is the one set at the end of the
      // buffer.
      line_buf[i] = char(1 + (seed >> 16) % 255);
    }
    line_buf[LINE_BUF_SIZE - 1] = '\0';
    line_pos = 0;
    int n = 0, t;
    // The bound is larger than the number of characters in the line, so a lexer that takes at
    // least one for each token reaches the end first.
    while ((t = next_token()) != TOK_EOL && n < 2000) {
      if (t == TOK_STRING)
        zarnxfree(token_value.sval);
      // The position may stand on the terminator but never beyond it.
      ASSERT_LE(line_pos, LINE_BUF_SIZE - 1);
      n++;
    }
    EXPECT_EQ(t, TOK_EOL) << "round " << round;
  }
}

// The byte comes back as 233; read as a signed char it would be negative.
TEST_F(LexTest, HighBytesAreTokensByThemselves) {
  start_line("x \xe9");
  next_token();
  EXPECT_EQ(next_token(), 0xe9);
  EXPECT_EQ(next_token(), TOK_EOL);
}

TEST_F(LexTest, LongWordIsOneUnknownWord) {
  std::string line = "x " + std::string(500, 'q');
  EXPECT_EQ(tokens(line.c_str()), "COL 23 WORD EOL");
}

// The whole buffer is filled, with no terminator. The word ends before the last byte, which is
// never taken as text, and the next call reports the end of the line.
TEST_F(LexTest, UnterminatedBufferStopsAtItsEnd) {
  memset(line_buf, 'A', line_buf_size);
  line_pos = 0;
  EXPECT_EQ(next_token(), TOK_WORD);
  EXPECT_EQ(line_pos, line_buf_size - 1);
  EXPECT_EQ(next_token(), TOK_EOL);
}

// Positions before the buffer or at its size give the end of the line, although the buffer still
// holds let.
TEST_F(LexTest, NoLineMeansEndOfLine) {
  start_line("let");
  line_pos = -1;
  EXPECT_EQ(next_token(), TOK_EOL);
  line_pos = line_buf_size;
  EXPECT_EQ(next_token(), TOK_EOL);
}

// --- parse-error report ---

TEST_F(LexTest, ParseErrorSplitsTheLine) {
  // The mark <= goes in at line_pos. A position outside the text is moved to the nearer end: 99 to
  // behind abc, -1 to before it.
  struct { const char *line; int pos; const char *note; } cases[] = {
      {"let A0 = 1 +", 12, "syntax error: let A0 = 1 +<="},
      {"let A0 = )", 10, "syntax error: let A0 = )<="},
      {"abc", 0, "syntax error: <=abc"},
      {"abc", 99, "syntax error: abc<="},
      {"abc", -1, "syntax error: <=abc"},
  };
  for (auto &c : cases) {
    // Without this reset only the first case would be reported, since one report silences those
    // after it.
    fake_ui_reset();
    start_line(c.line);
    line_pos = c.pos;
    parse_error("syntax error");
    EXPECT_EQ(fake_ui.notes, std::vector<std::string>{c.note}) << c.line;
    EXPECT_EQ(fake_ui.bells, 0) << "no bell";
  }
}

TEST_F(LexTest, ParseErrorOncePerKey) {
  start_line("let A0 = 1");
  line_pos = 4;
  parse_error("first");
  parse_error("second");
  EXPECT_EQ(fake_ui.notes, std::vector<std::string>{"first: let <=A0 = 1"});
  fake_ui_reset();
  // A message from show_error silences parse errors in the same way as an earlier parse error
  // does.
  show_error("already");
  parse_error("third");
  EXPECT_TRUE(fake_ui.notes.empty());
}

// The line has 1023 characters, 1000 before the mark and 23 after it. With the prefix and the mark
// the note is longer than the line buffer, and it must still arrive uncut.
TEST_F(LexTest, ParseErrorOfAFullLine) {
  memset(line_buf, 'b', LINE_BUF_SIZE - 1);
  line_buf[LINE_BUF_SIZE - 1] = '\0';
  line_pos = 1000;
  parse_error("syntax error");
  ASSERT_EQ(fake_ui.notes.size(), 1u);
  EXPECT_EQ(fake_ui.notes[0], "syntax error: " + std::string(1000, 'b') + "<=" + std::string(23, 'b'));
}

}  // namespace
