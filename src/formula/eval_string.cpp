// The string evaluator: eval_string walks a string formula and returns a new
// heap string (from zarnxmalloc, owned by the caller) or null for "no text".
// Every string a recursive call returns is freed by the function that used it.
// No local owns memory through a destructor: a SIGFPE may jump out of here.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "text/utf8.h"
#include "formula/eval_functions.h"
#include "frontend.h"

// A new heap string holding length bytes of text.
static char *string_of(const char *text, size_t length) {
  char *s = static_cast<char *>(zarnxmalloc(length + 1));
  memcpy(s, text, length);
  s[length] = '\0';
  return s;
}

static void string_free(char *s) {
  if (s)
    zarnxfree(s);
}

// --- operators ---

// left # right; the right side is evaluated first, a missing side is empty.
static char *string_concat(ExprNode *node) {
  char *right = eval_string(expr_right(node));
  char *left = eval_string(expr_left(node));
  if (!left && !right)
    return nullptr;
  size_t nl = left ? strlen(left) : 0, nr = right ? strlen(right) : 0;
  char *s = static_cast<char *>(zarnxmalloc(nl + nr + 1));
  if (nl) memcpy(s, left, nl);
  if (nr) memcpy(s + nl, right, nr);
  s[nl + nr] = '\0';
  string_free(left);
  string_free(right);
  return s;
}

static char *string_choose(ExprNode *node) {
  ExprNode *pair = expr_right(node);
  if (!pair)
    return nullptr;
  if (eval_number(expr_left(node)) != 0.0)
    return eval_string(expr_left(pair));
  return eval_string(expr_right(pair));
}

static char *string_ref(const ExprCell *ref) {
  const char *label = ref->cell->label;
  return label ? zarnxstrdup(label) : nullptr;
}

static char *string_illegal() {
  show_error("Illegal string expression");
  expr_illegal = 1;
  return nullptr;
}

// --- @substr ---

// @substr(s, first, last): positions of characters from 1, both ends included.
static char *string_substr(ExprNode *node) {
  ExprNode *pair = expr_right(node);
  long long last = eval_trunc_int(eval_number(pair ? expr_right(pair) : nullptr)) - 1LL;
  long long first = eval_trunc_int(eval_number(pair ? expr_left(pair) : nullptr)) - 1LL;
  char *s = eval_string(expr_left(node));
  if (!s)
    return nullptr;
  size_t bytes = strlen(s);
  long long length = static_cast<long long>(utf8_count(s, bytes));
  if (last >= length)
    last = length - 1;
  size_t from = 0, to = 0;
  if (first >= 0 && last >= first) {
    from = utf8_char_offset(s, bytes, static_cast<size_t>(first));
    to = from + utf8_char_offset(s + from, bytes - from, static_cast<size_t>(last - first + 1));
  }
  char *result = string_of(s + from, to - from);
  zarnxfree(s);
  return result;
}

// --- @fmt ---

// Whether f is literal text with exactly one floating-point conversion (flags,
// a width and a precision of at most three digits each; "%%" is a percent sign).
static bool fmt_is_acceptable(const char *f) {
  int conversions = 0;
  for (const char *p = f; *p; p++) {
    if (*p != '%') continue;
    if (p[1] == '%') { p++; continue; }
    p++;
    while (*p && strchr("-+ #0", *p)) p++;
    for (int n = 0; isdigit(static_cast<unsigned char>(*p)); n++, p++)
      if (n == 3) return false;
    if (*p == '.') {
      p++;
      for (int n = 0; isdigit(static_cast<unsigned char>(*p)); n++, p++)
        if (n == 3) return false;
    }
    if (!*p || !strchr("eEfFgGaA", *p)) return false;
    conversions++;
  }
  return conversions == 1;
}

// @fmt(format, x): x is evaluated first. A format that is not acceptable, or a
// number that failed (an infinity or NaN: "inf", "-nan" are no number's text),
// gives no text and an error.
static char *string_fmt(ExprNode *node) {
  double x = eval_number(expr_right(node));
  char *f = eval_string(expr_left(node));
  if (!f)
    return nullptr;
  char *result = nullptr;
  char text[1024];
  int made = fmt_is_acceptable(f) && std::isfinite(x) ? snprintf(text, sizeof text, f, x) : -1;
  if (made >= int(sizeof text))  // cut: not in the middle of a character
    text[utf8_whole(text, strlen(text))] = '\0';
  if (made >= 0)
    result = zarnxstrdup(text);
  else
    eval_error = EVAL_ERROR;
  zarnxfree(f);
  return result;
}

// --- letter case ---

// Whether the character at s[i] (of n bytes) is a letter or digit.
static bool case_letter_at(const char *s, size_t n, size_t i) {
  if (i >= n)
    return false;
  unsigned cp;
  bool valid;
  utf8_decode(s + i, n - i, &cp, &valid);
  return valid && utf8_is_alnum(cp);
}

// The lower case of cp, found at s[i] (its next character at s[next]) after a
// letter or not: a capital sigma that ends a word is the final ς.
static unsigned case_lower_at(unsigned cp, bool after_letter, const char *s, size_t n,
                              size_t next) {
  if (cp == 0x3A3 && after_letter && !case_letter_at(s, n, next))
    return 0x3C2;
  return utf8_lower(cp);
}

// A new text: s with every letter mapped by op (OP_UPPER, OP_LOWER or, for
// OP_CAPITAL, the title form at the start of a word and, when lower_rest, lower
// case inside it). Invalid bytes are copied as they are. A mapped letter takes at
// most twice the bytes of the original (scripts/gen-utf8-case checks it; ASCII
// stays ASCII), so twice the length is room enough.
static char *string_map_case(const char *s, int op, bool lower_rest) {
  size_t n = strlen(s);
  char *out = static_cast<char *>(zarnxmalloc(2 * n + 1));
  size_t o = 0;
  bool in_word = false;  // the character before was a letter or digit
  for (size_t i = 0; i < n;) {
    unsigned cp;
    bool valid;
    int len = utf8_decode(s + i, n - i, &cp, &valid);
    if (!valid) {
      out[o++] = s[i++];
      in_word = false;
      continue;
    }
    bool letter = utf8_is_alnum(cp);
    unsigned mapped = cp;
    if (op == OP_UPPER)
      mapped = utf8_upper(cp);
    else if (op == OP_LOWER)
      mapped = case_lower_at(cp, in_word, s, n, i + size_t(len));
    else if (letter)
      mapped = !in_word ? utf8_title(cp) : lower_rest ? case_lower_at(cp, true, s, n, i + size_t(len)) : cp;
    in_word = letter;
    o += utf8_encode(mapped, out + o);
    i += len;
  }
  out[o] = '\0';
  return out;
}

static char *string_case(ExprNode *node, int op) {
  char *s = eval_string(expr_right(node));
  if (!s)
    return nullptr;
  char *result = string_map_case(s, op, false);
  zarnxfree(s);
  return result;
}

// First character of each word (run of letters and digits) upper-case; the rest
// of a word lower-case only when the text holds no lower-case letter at all.
static char *string_capital(ExprNode *node) {
  char *s = eval_string(expr_right(node));
  if (!s)
    return nullptr;
  bool has_lower = false;
  for (size_t i = 0, n = strlen(s); i < n && !has_lower;) {
    unsigned cp;
    i += utf8_decode(s + i, n - i, &cp);
    has_lower = utf8_is_lower(cp);
  }
  char *result = string_map_case(s, OP_CAPITAL, !has_lower);
  zarnxfree(s);
  return result;
}

// --- @coltoa ---

// The letters of column n + 1; a column outside A..ZZ gives empty text and an error.
static char *string_coltoa(ExprNode *node) {
  long long col = eval_trunc_int(eval_number(expr_right(node))) + 1LL;
  if (col < 0 || col >= MAX_TABLE_COLS) {
    eval_error = EVAL_ERROR;
    return string_of("", 0);
  }
  return zarnxstrdup(column_name(static_cast<int>(col)));
}

// --- the dispatcher ---

char *eval_string(ExprNode *node) {
  if (!node)
    return nullptr;
  switch (node->op) {
  case OP_STRING: return zarnxstrdup(node->e.s);
  case OP_REF: return string_ref(&node->e.v);
  case OP_CONCAT: return string_concat(node);
  case OP_FIXED: return eval_string(expr_right(node));
  case OP_COND: case OP_IF: return string_choose(node);
  case OP_SUBSTR: return string_substr(node);
  case OP_FMT: return string_fmt(node);
  case OP_UPPER: case OP_LOWER: return string_case(node, node->op);
  case OP_CAPITAL: return string_capital(node);
  case OP_DATE: return date_text(eval_number(expr_right(node)));
  case OP_COLTOA: return string_coltoa(node);
  case OP_SVAL: return sval_text(expr_left(node), expr_right(node));
  case OP_STINDEX: return stindex_text(expr_left(node), &expr_right(node)->e.r);
  case OP_EXT: return ext_text(expr_left(node), expr_right(node));
  // Matrix operations have no value inside a formula (see eval_number).
  case OP_MATRIX_ADD: case OP_MATRIX_SUB: case OP_MATRIX_INV: case OP_MATRIX_MULT:
  case OP_MATRIX_TRANS:
    eval_error = EVAL_ERROR;
    return nullptr;
  default: return string_illegal();
  }
}
