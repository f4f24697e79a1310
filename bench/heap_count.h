// A counting malloc for the benchmarks that show where the heap is not used.
// Include it in exactly one file of a benchmark program.
#pragma once
#include <cstdlib>

// --- a counting malloc ---
// Every heap call of the program goes through here (operator new included, as it
// calls malloc); only calls made while counting is set are counted. The address
// sanitizer brings its own malloc, so the count is unavailable there.
#if !defined(__SANITIZE_ADDRESS__)
#define BENCH_COUNTS_HEAP 1
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void __libc_free(void *);
static bool counting;
static long heap_calls;
extern "C" void *malloc(size_t n) {
  heap_calls += counting;
  return __libc_malloc(n);
}
extern "C" void *realloc(void *p, size_t n) {
  heap_calls += counting;
  return __libc_realloc(p, n);
}
extern "C" void *calloc(size_t n, size_t size) {
  heap_calls += counting;
  return __libc_calloc(n, size);
}
extern "C" void free(void *p) { __libc_free(p); }
#else
#define BENCH_COUNTS_HEAP 0
static bool counting;
static long heap_calls = -1;
#endif
