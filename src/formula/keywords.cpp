// The two keyword tables of the command language: the statement words, looked up
// only for the first word of a line, and every other word. Each word is its own
// token kind; the tables are searched from the start and their order is kept
// (within the group of words that share the first letter).
#include <cstddef>
#include <iterator>
#include "formula/lexer.h"

struct Keyword {
  const char *word;  // upper case; matched ignoring case
  int length;
  int token;
};

static constexpr Keyword kw(const char *word, int token) {
  int n = 0;
  while (word[n])
    n++;
  return Keyword{word, n, token};
}

// ORDER STATEMENT KEYWORDS (lexer.h)
static constexpr Keyword statement_keywords[] = {
    kw("FORMAT", K_FORMAT), kw("FMT", K_FMT), kw("LABEL", K_LABEL),
    kw("LEFTSTRING", K_LEFTSTRING), kw("RIGHTSTRING", K_RIGHTSTRING), kw("GET", K_GET),
    kw("PUT", K_PUT), kw("MERGE", K_MERGE), kw("LET", K_LET), kw("WRITE", K_WRITE),
    kw("TBL", K_TBL), kw("COPY", K_COPY), kw("SHOW", K_SHOW), kw("ERASE", K_ERASE),
    kw("FILL", K_FILL), kw("LOCK", K_LOCK), kw("UNLOCK", K_UNLOCK), kw("GOTO", K_GOTO),
    kw("DEFINE", K_DEFINE), kw("UNDEFINE", K_UNDEFINE), kw("VALUE", K_VALUE),
    kw("MDIR", K_MDIR), kw("HIDE", K_HIDE), kw("SET", K_SET), kw("SORT", K_SORT),
    kw("FILTER", K_FILTER), kw("REPLACE", K_REPLACE),
};

// ORDER OTHER KEYWORDS (lexer.h)
static constexpr Keyword other_keywords[] = {
    kw("ERROR", K_ERROR), kw("INVALID", K_INVALID), kw("FIXED", K_FIXED), kw("SUM", K_SUM),
    kw("PROD", K_PROD), kw("AVG", K_AVG), kw("STDDEV", K_STDDEV), kw("COUNT", K_COUNT),
    kw("ABS", K_ABS), kw("ACOS", K_ACOS), kw("ASIN", K_ASIN), kw("ATAN", K_ATAN),
    kw("ATAN2", K_ATAN2), kw("CEIL", K_CEIL), kw("COS", K_COS), kw("EXP", K_EXP),
    kw("FABS", K_FABS), kw("FLOOR", K_FLOOR), kw("HYPOT", K_HYPOT), kw("LN", K_LN),
    kw("LOG", K_LOG), kw("PI", K_PI), kw("POW", K_POW), kw("SIN", K_SIN), kw("SQRT", K_SQRT),
    kw("TAN", K_TAN), kw("DTR", K_DTR), kw("RTD", K_RTD), kw("MAX", K_MAX), kw("MIN", K_MIN),
    kw("RND", K_RND), kw("ROUND", K_ROUND), kw("IF", K_IF), kw("PV", K_PV), kw("FV", K_FV),
    kw("PMT", K_PMT), kw("HOUR", K_HOUR), kw("MINUTE", K_MINUTE), kw("SECOND", K_SECOND),
    kw("MONTH", K_MONTH), kw("DAY", K_DAY), kw("YEAR", K_YEAR), kw("NOW", K_NOW),
    kw("DATE", K_DATE), kw("DTS", K_DTS), kw("TTS", K_TTS), kw("FMT", K_FMT_FN),
    kw("SUBSTR", K_SUBSTR), kw("UPPER", K_UPPER), kw("LOWER", K_LOWER),
    kw("CAPITAL", K_CAPITAL), kw("STON", K_STON), kw("EQS", K_EQS), kw("EXT", K_EXT),
    kw("NVAL", K_NVAL), kw("SVAL", K_SVAL), kw("LOOKUP", K_LOOKUP), kw("HLOOKUP", K_HLOOKUP),
    kw("VLOOKUP", K_VLOOKUP), kw("INDEX", K_INDEX), kw("STINDEX", K_STINDEX),
    kw("AUTO", K_AUTO), kw("AUTOCALC", K_AUTOCALC), kw("BYROWS", K_BYROWS),
    kw("BYCOLS", K_BYCOLS), kw("ITERATIONS", K_ITERATIONS), kw("NUMERIC", K_NUMERIC),
    kw("PRESCALE", K_PRESCALE), kw("EXTFUN", K_EXTFUN), kw("CELLCUR", K_CELLCUR),
    kw("TOPROW", K_TOPROW), kw("TBLSTYLE", K_TBLSTYLE), kw("TBL", K_TBL_STYLE),
    kw("LATEX", K_LATEX), kw("SLATEX", K_SLATEX), kw("TEX", K_TEX), kw("FRAME", K_FRAME),
    kw("RNDINFINITY", K_RNDINFINITY), kw("MYROW", K_MYROW), kw("MYCOL", K_MYCOL),
    kw("COLTOA", K_COLTOA), kw("CRACTION", K_CRACTION), kw("CRROW", K_CRROW),
    kw("CRCOL", K_CRCOL), kw("ROWLIMIT", K_ROWLIMIT), kw("COLLIMIT", K_COLLIMIT),
    kw("NUMITER", K_NUMITER), kw("MATRIX_ADD", K_MATRIX_ADD), kw("MATRIX_SUB", K_MATRIX_SUB),
    kw("MATRIX_INV", K_MATRIX_INV), kw("MATRIX_MULT", K_MATRIX_MULT),
    kw("MATRIX_TRANS", K_MATRIX_TRANS), kw("GRAPH", K_GRAPH),
};

static_assert(std::size(statement_keywords) == K_REPLACE - K_FORMAT + 1);
static_assert(std::size(other_keywords) == K_GRAPH - K_ERROR + 1);

// Whether the tokens of a table run on from first without a gap, as lexer.h lists them.
template <size_t N>
static constexpr bool keywords_in_order(const Keyword (&table)[N], int first) {
  for (size_t i = 0; i < N; i++)
    if (table[i].token != first + int(i))
      return false;
  return true;
}
static_assert(keywords_in_order(statement_keywords, K_FORMAT));
static_assert(keywords_in_order(other_keywords, K_ERROR));

// Equal length and every character equal once bit 0x20 is ignored.
static bool keyword_matches(const Keyword &k, const char *word, int length) {
  if (k.length != length)
    return false;
  for (int i = 0; i < length; i++)
    if (((k.word[i] ^ word[i]) & ~0x20) != 0)
      return false;
  return true;
}

// The entries of a table grouped by first letter, in table order within a group,
// so that a word is compared only with the keywords that start as it does.
template <size_t N>
struct KeywordLetters {
  unsigned char start[27];  // the group of letter L: order[start[L]] up to order[start[L + 1]]
  unsigned char order[N];   // indexes into the table
};

template <size_t N>
static constexpr KeywordLetters<N> keyword_letters(const Keyword (&table)[N]) {
  KeywordLetters<N> letters{};
  int n = 0;
  for (int letter = 0; letter < 26; letter++) {
    letters.start[letter] = static_cast<unsigned char>(n);
    for (size_t i = 0; i < N; i++)
      if (table[i].word[0] == 'A' + letter)
        letters.order[n++] = static_cast<unsigned char>(i);
  }
  letters.start[26] = static_cast<unsigned char>(n);
  return letters;
}

// Every keyword starts with an upper-case letter, so each is in one group.
template <size_t N>
static constexpr bool keywords_start_with_letters(const Keyword (&table)[N]) {
  for (const Keyword &k : table)
    if (k.word[0] < 'A' || k.word[0] > 'Z')
      return false;
  return N < 256;
}
static_assert(keywords_start_with_letters(statement_keywords));
static_assert(keywords_start_with_letters(other_keywords));

static constexpr KeywordLetters<std::size(statement_keywords)> statement_letters =
    keyword_letters(statement_keywords);
static constexpr KeywordLetters<std::size(other_keywords)> other_letters =
    keyword_letters(other_keywords);

template <size_t N>
static int keyword_search(const Keyword (&table)[N], const KeywordLetters<N> &letters,
                          const char *word, int length) {
  if (length <= 0)
    return 0;
  int letter = (word[0] & ~0x20) - 'A';
  if (letter < 0 || letter >= 26)
    return 0;
  for (int i = letters.start[letter]; i < letters.start[letter + 1]; i++)
    if (keyword_matches(table[letters.order[i]], word, length))
      return table[letters.order[i]].token;
  return 0;
}

int keyword_token(const char *word, int length, int statement) {
  return statement ? keyword_search(statement_keywords, statement_letters, word, length)
                   : keyword_search(other_keywords, other_letters, word, length);
}
