// UTF-8 decoding and measuring on arbitrary bytes: every byte is taken exactly once,
// widths, cuts and column positions agree with each other, conversions from ISO
// 8859-1 and letter case give valid text, the string functions survive it, and the
// listing's two paths agree on it.
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include "files/export.h"
#include "files/files.h"
#include "text/utf8.h"
#include "formula/expr.h"
#include "formula/formula.h"
#include "fuzz_sandbox.h"
#include "sheet/sheet.h"

static void check(bool ok) {
  if (!ok)
    abort();
}

// Decoding walks the text in steps of 1 to 4 bytes; the widths add up.
static void fuzz_walk(const char *s, size_t n) {
  size_t i = 0, chars = 0;
  int width = 0;
  bool all_valid = true;
  while (i < n) {
    unsigned cp;
    bool valid;
    int len = utf8_decode(s + i, n - i, &cp, &valid);
    check(len >= 1 && len <= UTF8_MAX_BYTES && i + len <= n);
    check(valid || (len == 1 && cp == UTF8_REPLACEMENT));
    check(cp < 0x110000 && !(cp >= 0xD800 && cp <= 0xDFFF));
    if (valid) {
      char again[UTF8_MAX_BYTES];
      check(utf8_encode(cp, again) == len && memcmp(again, s + i, len) == 0);
    }
    int w = utf8_char_width(cp);
    check(w >= 0 && w <= 2);
    check(utf8_prev(s, n, i + len) <= i);
    all_valid = all_valid && valid;
    width += w;
    chars++;
    i += len;
  }
  check(utf8_width(s, n) == width && utf8_count(s, n) == chars && utf8_valid(s, n) == all_valid);
  size_t whole = utf8_whole(s, n);
  check(whole <= n && n - whole < UTF8_MAX_BYTES && (!all_valid || whole == n));
  for (int cols = 0; cols <= width + 1; cols += 1 + width / 8) {
    size_t cut = utf8_cut(s, n, cols);
    check(cut <= n && utf8_width(s, cut) <= cols);
    size_t at = utf8_col_to_byte(s, n, cols);
    check(at <= n && (at == n || utf8_byte_to_col(s, n, at) <= cols));
  }
}

static void fuzz_convert(const char *s, size_t n) {
  size_t m = utf8_latin1_size(s, n);
  char *text = static_cast<char *>(malloc(m + 1));
  memcpy(text, s, n);
  check(utf8_from_latin1(text, n) == m && m >= n && m <= 2 * n && utf8_valid(text, m));
  free(text);
  // Valid sequences kept, the other bytes as ISO 8859-1: valid UTF-8, unchanged
  // when it already was.
  size_t k = utf8_mixed_size(s, n);
  char *mixed = static_cast<char *>(malloc(k + 1));
  check(utf8_from_mixed(s, n, mixed) == k && k >= n && k <= 2 * n && utf8_valid(mixed, k));
  check(!utf8_valid(s, n) || (k == n && memcmp(mixed, s, n) == 0));
  free(mixed);
  // Line breaks shown as their mark.
  size_t b = utf8_marked_size(s, n);
  char *marked = static_cast<char *>(malloc(b + 1));
  check(utf8_mark_breaks(s, n, marked) == b && memchr(marked, '\n', b) == nullptr);
  free(marked);
}

static void fuzz_functions(const char *text) {
  static const int ops[] = {OP_UPPER, OP_LOWER, OP_CAPITAL};
  for (int op : ops) {
    ExprNode *e = new_node(op, nullptr, new_string_node(zarnxstrdup(text)));
    char *out = eval_string(e);
    check(out && utf8_valid(out, strlen(out)) == utf8_valid(text, strlen(text)));
    zarnxfree(out);
    free_expr(e);
  }
  ExprNode *sub = new_node(OP_SUBSTR, new_string_node(zarnxstrdup(text)),
                           new_node(OP_ARGS, new_number_node(OP_NUMBER, 2), new_number_node(OP_NUMBER, 5)));
  char *out = eval_string(sub);
  check(out && utf8_count(out, strlen(out)) <= 4);
  zarnxfree(out);
  free_expr(sub);
}

static std::string fuzz_read(const char *path) {
  std::string text;
  FILE *f = fopen(path, "rb");
  if (!f)
    abort();
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
    text.append(buf, n);
  fclose(f);
  return text;
}

// The text as labels of three alignments in narrow columns, over a number and
// beside one: the listing's ASCII fast path writes what the slow path writes.
static void fuzz_listing(const char *text, size_t size) {
  fuzz_reset_sheet();
  static const int flags[] = {CELL_LEFT, CELL_CENTRE, 0};
  for (int r = 0; r < 3; r++) {
    table.col_width[r] = 1 + (size ? static_cast<unsigned char>(text[0]) % 7 : 0) + r;
    Cell *c = lookup_cell(r, r);
    c->label = zarnxstrdup(text);
    c->flags |= flags[r];
    if (r > 0) {
      c->value = 12345.0 * r;
      c->flags |= CELL_VALID;
    }
  }
  listing_ascii_runs = 1;
  printfile(fuzz_path("fast.asc"), 0, 0, 2, 3);
  listing_ascii_runs = 0;
  printfile(fuzz_path("slow.asc"), 0, 0, 2, 3);
  listing_ascii_runs = 1;
  check(fuzz_read(fuzz_path("fast.asc")) == fuzz_read(fuzz_path("slow.asc")));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_init();
  const char *s = reinterpret_cast<const char *>(data);
  fuzz_walk(s, size);
  fuzz_convert(s, size);
  char *text = static_cast<char *>(malloc(size + 1));
  memcpy(text, data, size);
  text[size] = '\0';
  fuzz_functions(text);
  if (size <= 4096)
    fuzz_listing(text, strlen(text));
  free(text);
  return 0;
}
