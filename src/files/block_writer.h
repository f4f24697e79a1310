// One buffered writer for the long outputs (the database text, the table export):
// text collects in a block of BLOCK_WRITER_SIZE bytes that goes to the stream with
// one fwrite when it is full and at block_finish. The stream's own errors stay
// where the caller's close checks them.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstring>

enum { BLOCK_WRITER_SIZE = 1 << 16 };

struct BlockWriter {
  FILE *out;
  size_t used;  // bytes of block filled
  char block[BLOCK_WRITER_SIZE];
};

void block_start(BlockWriter *w, FILE *out);
// Hands what is left to the stream (the stream is not flushed or closed).
void block_finish(BlockWriter *w);
void block_drain(BlockWriter *w);  // the full block to the stream

inline void block_put(BlockWriter *w, const char *text, size_t n) {
  if (__builtin_expect(w->used + n > sizeof w->block, 0)) {
    block_drain(w);
    if (n > sizeof w->block) {
      fwrite(text, 1, n, w->out);
      return;
    }
  }
  memcpy(w->block + w->used, text, n);
  w->used += n;
}
// Room for n bytes (n at most BLOCK_WRITER_SIZE) at the end of the block, drained
// first when it lacks them: the caller writes there and counts with block_commit.
inline char *block_room(BlockWriter *w, size_t n) {
  if (__builtin_expect(w->used + n > sizeof w->block, 0))
    block_drain(w);
  return w->block + w->used;
}
inline void block_commit(BlockWriter *w, size_t n) { w->used += n; }
inline void block_puts(BlockWriter *w, const char *text) { block_put(w, text, strlen(text)); }
inline void block_putc(BlockWriter *w, char c) {
  if (__builtin_expect(w->used == sizeof w->block, 0))
    block_drain(w);
  w->block[w->used++] = c;
}
// A whole number in decimal, as "%d" writes it.
void block_put_int(BlockWriter *w, long long n);
void block_printf(BlockWriter *w, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
