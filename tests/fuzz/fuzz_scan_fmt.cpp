// The number scanner on arbitrary text, and @fmt with an arbitrary format string.
#include <cstdlib>
#include <cstring>
#include "formula/expr.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "fuzz_sandbox.h"

// The same bytes serve twice: the number scanned from them becomes the value that they then
// format.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_init();
  char *text = (char *)malloc(size + 1);
  memcpy(text, data, size);
  text[size] = '\0';
  double v = 0;
  const char *end = scan_number(text, &v);
  // The bound is strlen, not size: for bytes '1', 0, '2' the text ends at text + 1.
  if (end < text || end > text + strlen(text))
    abort();
  ExprNode *fmt = new_node(OP_FMT, new_string_node(zarnxstrdup(text)), new_number_node(OP_NUMBER, v));
  eval_error = 0;
  char *out = eval_string(fmt);
  if (out)
    zarnxfree(out);
  free_expr(fmt);
  free(text);
  return 0;
}
