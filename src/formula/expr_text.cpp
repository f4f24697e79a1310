// Expressions back into command-language text: expr_to_text appends a tree's
// text to line_buf at line_pos, with parentheses only where the precedence needs
// them, so that the grammar reads the text back to the same tree.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "formula/expr_text.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "formula/number_text.h"
#include "formula/parser.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"

// --- the buffer ---

// Appends n characters of text; the line grows to take them all.
static void text_append_n(const char *text, size_t n) {
  int pos = line_pos;
  if (pos < 0 || pos >= line_buf_size)
    pos = pos < 0 ? 0 : line_buf_size - 1;
  if (__builtin_expect(size_t(pos) + n >= size_t(line_buf_size), 0))
    line_buf_reserve(size_t(pos) + n + 1);
  char *buf = line_buf;  // read once: the stores below may alias any global
  memcpy(buf + pos, text, n);
  pos += int(n);
  buf[pos] = '\0';
  line_pos = pos;
}

void text_append(const char *text) { text_append_n(text, strlen(text)); }

void text_appendf(const char *fmt, ...) {
  va_list ap, again;
  va_start(ap, fmt);
  va_copy(again, ap);
  int n = vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  if (n > 0) {
    if (line_pos < 0 || line_pos >= line_buf_size)
      line_pos = line_pos < 0 ? 0 : line_buf_size - 1;
    line_buf_reserve(size_t(line_pos) + size_t(n) + 1);
    vsnprintf(line_buf + line_pos, size_t(n) + 1, fmt, again);
    line_pos += n;
  }
  va_end(again);
}

static void text_append_char(char c) {
  int pos = line_pos;
  if (pos >= 0 && pos + 1 < line_buf_size) {
    char *buf = line_buf;
    buf[pos] = c;
    buf[pos + 1] = '\0';
    line_pos = pos + 1;
    return;
  }
  text_append_n(&c, 1);
}

// --- numbers ---

// The decimal digits of n, after a '-' when negative, written backwards from end;
// returns where they start.
static char *text_digits_before(char *end, long long n) {
  unsigned long long u = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : n;
  do {
    *--end = char('0' + u % 10);
    u /= 10;
  } while (u);
  if (n < 0)
    *--end = '-';
  return end;
}

void text_append_int(long long n) {
  char piece[24];
  char *start = text_digits_before(piece + sizeof piece, n);
  text_append_n(start, size_t(piece + sizeof piece - start));
}

// Whole numbers below 10^15 in magnitude: "%.15g" writes them as their plain
// digits (15 significant digits hold them all, and the exponent is below 15).
// Negative zero is left to snprintf, which writes it "-0".
static bool text_is_plain_whole(double value) {
  if (!(value > -1e15 && value < 1e15))
    return false;
  long long n = static_cast<long long>(value);
  return double(n) == value && !(n == 0 && std::signbit(value));
}

// "%.15g" would write "inf" or "nan", which read back as unknown words and lose
// the cell: "1e999" reads back as infinity, and a difference of two as NaN. Every
// other number is written so that the number scanner reads back the same double
// (number_text.cpp).
void text_append_number(double value) {
  if (text_is_plain_whole(value)) {
    text_append_int(static_cast<long long>(value));
    return;
  }
  if (std::isinf(value)) {
    text_append(value > 0 ? "1e999" : "-1e999");
    return;
  }
  if (std::isnan(value)) {
    text_append("(1e999-1e999)");
    return;
  }
  char piece[NUMBER_TEXT_SIZE];
  int n = number_text(value, piece);
  text_append_n(piece, size_t(n));
}

// The lexer ends a literal at the first double quote not preceded by a backslash
// and keeps every character, so such a quote inside is written twice (the lexer
// reads a pair as one quote), and a text ending in a backslash gets no closing
// quote (that quote would not end it: the literal runs to the end of the line, as
// it did when it was read). A line break closes the literal and a join run opens
// the next one (the form is described at lex_string): the backslashes before the
// break go into the run, so the literal closes.
static void text_append_quoted_piece(const char *text, size_t n, bool last) {
  text_append_char('"');
  char prev = '\0';
  for (size_t i = 0; i < n; prev = text[i++]) {
    if (text[i] == '"' && prev != '\\')
      text_append_char('"');
    text_append_char(text[i]);
  }
  if (!last || prev != '\\')
    text_append_char('"');
}

void text_append_quoted(const char *text) {
  for (;;) {
    const char *lf = strchr(text, '\n');
    if (!lf) {
      text_append_quoted_piece(text, strlen(text), true);
      return;
    }
    size_t n = size_t(lf - text), backslashes = 0;
    while (backslashes < n && text[n - 1 - backslashes] == '\\')
      backslashes++;
    text_append_quoted_piece(text, n - backslashes, false);
    for (size_t i = 0; i <= backslashes; i++)
      text_append_char('\\');
    text_append_char('n');
    text = lf + 1;
  }
}

// --- references ---

// A name stands for a reference only when it means the same reference: the same
// corner cells and the same "$" flags on each corner, because reading the name
// back gives the name's own flags (a name for B3 must not print for $B$3, which a
// copy would then move). The first such name of the kind asked for, newest first.
static bool text_same_corner(const CellRef &named, const CellRef &ref) {
  const int fixed = FIXED_ROW | FIXED_COL;
  return named.cell == ref.cell && (named.flags & fixed) == (ref.flags & fixed);
}

static const char *text_name_of(const CellRef &first, const CellRef &second, int is_range) {
  for (RangeName *r = range_index_by_corners(first.cell, second.cell); r;
       r = range_index_next_by_corners(r))
    if ((r->is_range != 0) == is_range && text_same_corner(r->range.first, first) &&
        text_same_corner(r->range.second, second))
      return r->name;
  return nullptr;
}

static void text_ref(const CellRef &ref) {
  if (!ref.cell) {
    text_append("VAR?");
    return;
  }
  if (const char *name = text_name_of(ref, ref, 0)) {
    text_append(name);
    return;
  }
  if (ref.flags & FIXED_COL)
    text_append_char('$');
  text_append(column_name(ref.cell->col));
  if (ref.flags & FIXED_ROW)
    text_append_char('$');
  text_append_int(ref.cell->row);
}

static void text_range(const RangeRef &r) {
  if (const char *name = text_name_of(r.first, r.second, 1)) {
    text_append(name);
    return;
  }
  text_ref(r.first);
  text_append_char(':');
  text_ref(r.second);
}

// --- precedence ---

static int text_precedence(int op) {
  switch (op) {
    case OP_COND: return 1;
    case OP_ALT: return 2;
    case OP_OR: return 3;
    case OP_AND: return 4;
    case OP_LT: case OP_EQ: case OP_GT: return 6;
    case OP_ADD: case OP_SUB: case OP_CONCAT: return 8;
    case OP_MUL: case OP_DIV: case OP_MOD: return 10;
    case OP_POW: return 12;
    default: return 99;
  }
}

// --- functions ---

// The elements of an OP_LIST chain in written order (the chain runs backwards),
// each followed by ','.
static void text_list(ExprNode *list) {
  if (!list)
    return;
  text_list(expr_left(list));
  expr_to_text(expr_right(list), 0);
  text_append_char(',');
}

// @max(e,L) and @min(e,L): the last ',' becomes the closing ')'.
static void text_maxmin(ExprNode *node) {
  expr_to_text(expr_right(node), 0);
  text_append_char(',');
  int before = line_pos;
  text_list(expr_left(node));
  if (line_pos > before && line_buf[line_pos - 1] == ',')
    line_pos--;
  text_append_char(')');
}

static void text_args(ExprNode *first, ExprNode *second) {
  expr_to_text(first, 0);
  text_append_char(',');
  expr_to_text(second, 0);
}

// The pair node of a three-argument function may be missing in a damaged tree.
static void text_three(ExprNode *node) {
  ExprNode *pair = expr_right(node);
  expr_to_text(expr_left(node), 0);
  text_append_char(',');
  text_args(pair ? expr_left(pair) : nullptr, pair ? expr_right(pair) : nullptr);
}

static void text_lookup(ExprNode *node, int with_offset) {
  ExprNode *left = expr_left(node), *range = expr_right(node);
  expr_to_text(with_offset && left ? expr_left(left) : left, 0);
  text_append(with_offset ? "," : ", ");
  expr_to_text(range, 0);
  if (with_offset) {
    text_append_char(',');
    expr_to_text(left ? expr_right(left) : nullptr, 0);
  }
}

static void text_function(ExprNode *node, const FunctionForm *f) {
  text_append(f->name);
  switch (f->shape) {
    case FN_NONE: return;
    case FN_RANGE: text_range(expr_range(node)); break;
    case FN_MAXMIN: text_maxmin(node); return;
    case FN_ONE: expr_to_text(expr_right(node), 0); break;
    case FN_TWO: case FN_MATRIX2: text_args(expr_left(node), expr_right(node)); break;
    case FN_THREE_ARGS: case FN_THREE_ALT: case FN_MATRIX3: text_three(node); break;
    case FN_LOOKUP: text_lookup(node, 0); break;
    case FN_HVLOOKUP: text_lookup(node, 1); break;
  }
  text_append_char(')');
}

// --- nodes ---

static void text_prefixed(const char *prefix, ExprNode *operand) {
  text_append(prefix);
  expr_to_text(operand, 30);
}

// Comparisons do not chain, so a comparison on either side keeps its parentheses:
// (a<b)<c printed as a<b<c would not read back.
static void text_binary(ExprNode *node, int p) {
  int comparison = node->op == OP_LT || node->op == OP_EQ || node->op == OP_GT;
  expr_to_text(expr_left(node), comparison ? p + 1 : p);
  text_append_char(char(node->op));
  expr_to_text(expr_right(node), p + 1);
}

static void text_node(ExprNode *node, int p) {
  switch (node->op) {
    case OP_NUMBER: text_append_number(node->e.k); return;
    case OP_STRING: text_append_quoted(node->e.s); return;
    case OP_REF: text_ref(expr_ref(node)); return;
    case OP_NEG: text_prefixed("-", expr_right(node)); return;
    case OP_NOT: text_prefixed("~", expr_right(node)); return;
    case OP_FIXED: text_prefixed("fixed ", expr_right(node)); return;
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: case OP_POW:
    case OP_LT: case OP_EQ: case OP_GT: case OP_AND: case OP_OR: case OP_CONCAT:
    case OP_COND: case OP_ALT: case OP_ARGS:
      text_binary(node, p);
      return;
  }
  if (const FunctionForm *f = function_by_op(node->op))
    text_function(node, f);
  else if (is_range_op(node->op))
    text_range(expr_range(node));  // the range operand of a lookup or matrix function
  else
    text_append("?");
}

void expr_to_text(ExprNode *node, int context) {
  if (!node) {
    text_append("?");
    return;
  }
  int p = text_precedence(node->op);
  if (p < context)
    text_append_char('(');
  text_node(node, p);
  if (p < context)
    text_append_char(')');
}
