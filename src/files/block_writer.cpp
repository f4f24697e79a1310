// The buffered block writer of block_writer.h.
#include "files/block_writer.h"
#include <cstdarg>

// Collects output in the block and passes it on in order; block_start must come first and
// block_finish last, or the tail stays unwritten.
void block_start(BlockWriter *w, FILE *out) {
  w->out = out;
  w->used = 0;
}

void block_drain(BlockWriter *w) {
  if (w->used)
    fwrite(w->block, 1, w->used, w->out);
  w->used = 0;
}

void block_finish(BlockWriter *w) { block_drain(w); }

void block_put_int(BlockWriter *w, long long n) {
  char digits[24];
  char *end = digits + sizeof digits, *p = end;
  // Negating as unsigned also covers the lowest value, whose positive counterpart does not fit a
  // long long.
  unsigned long long u = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : n;
  do {
    *--p = char('0' + u % 10);
    u /= 10;
  } while (u);
  if (n < 0)
    *--p = '-';
  block_put(w, p, size_t(end - p));
}

void block_printf(BlockWriter *w, const char *fmt, ...) {
  char small[256];
  va_list ap, again;
  va_start(ap, fmt);
  va_copy(again, ap);
  int n = vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  if (n >= 0 && size_t(n) < sizeof small) {
    block_put(w, small, size_t(n));
  } else if (n > 0) {
    // Longer text bypasses the block, so earlier text must leave first to keep the order.
    block_drain(w);
    vfprintf(w->out, fmt, again);
  }
  va_end(again);
}
