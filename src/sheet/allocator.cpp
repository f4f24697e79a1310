// The checked allocator: every block handed out carries an 8-byte header holding
// ALLOC_MAGIC just before the address the caller sees. Running out of memory and
// releasing storage that did not come from here are fatal, except for
// zarnxtry_realloc, whose caller can do without the memory.
#include <sys/mman.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include "frontend.h"
#include "sheet/sheet.h"

enum { ALLOC_HEADER = 8 };
static_assert(sizeof(double) == ALLOC_HEADER);

static void alloc_write_header(void *block) {
  const double magic = ALLOC_MAGIC;
  memcpy(block, &magic, ALLOC_HEADER);
}

// Whether the 8 bytes before ptr hold ALLOC_MAGIC.
static bool alloc_has_header(const void *ptr) {
  double magic;
  memcpy(&magic, static_cast<const char *>(ptr) - ALLOC_HEADER, ALLOC_HEADER);
  return magic == ALLOC_MAGIC;
}

// The size of the whole block for n usable bytes; a size whose header would not fit
// in size_t counts as no memory rather than wrapping round to a small block.
static size_t alloc_block_size(size_t n) {
  if (n > SIZE_MAX - ALLOC_HEADER)
    fatal_error("zarnxmalloc: no memory");
  return n + ALLOC_HEADER;
}

void *zarnxmalloc(size_t size) {
  void *block = malloc(alloc_block_size(size));
  if (!block)
    fatal_error("zarnxmalloc: no memory");
  alloc_write_header(block);
  return static_cast<char *>(block) + ALLOC_HEADER;
}

void *zarnxrealloc(void *ptr, size_t size) {
  if (!ptr)
    return zarnxmalloc(size);
  if (!alloc_has_header(ptr))
    fatal_error("zarnxrealloc: storage not zarnxmalloc'ed");
  void *block = realloc(static_cast<char *>(ptr) - ALLOC_HEADER, alloc_block_size(size));
  if (!block)
    fatal_error("zarnxmalloc: no memory");
  alloc_write_header(block);
  return static_cast<char *>(block) + ALLOC_HEADER;
}

void *zarnxtry_realloc(void *ptr, size_t size) {
  if (ptr && !alloc_has_header(ptr))
    fatal_error("zarnxrealloc: storage not zarnxmalloc'ed");
  if (size > SIZE_MAX - ALLOC_HEADER)
    return nullptr;
  void *block = realloc(ptr ? static_cast<char *>(ptr) - ALLOC_HEADER : nullptr, size + ALLOC_HEADER);
  if (!block)
    return nullptr;
  alloc_write_header(block);
  return static_cast<char *>(block) + ALLOC_HEADER;
}

void *zarnxtry_calloc(size_t size) {
  if (size > SIZE_MAX - ALLOC_HEADER)
    return nullptr;
  void *block = calloc(1, size + ALLOC_HEADER);
  if (!block)
    return nullptr;
  alloc_write_header(block);
  return static_cast<char *>(block) + ALLOC_HEADER;
}

void *zarnxcalloc(size_t size) {
  void *block = zarnxtry_calloc(size);
  if (!block)
    fatal_error("zarnxmalloc: no memory");
  return block;
}

void zarnxfree(void *ptr) {
  if (!ptr)
    fatal_error("zarnxfree: NULL");
  if (!alloc_has_header(ptr))
    fatal_error("zarnxfree: storage not malloc'ed");
  free(static_cast<char *>(ptr) - ALLOC_HEADER);
}

char *zarnxstrdup(const char *text) {
  size_t n = strlen(text) + 1;
  char *copy = static_cast<char *>(zarnxmalloc(n));
  memcpy(copy, text, n);
  return copy;
}

enum : uintptr_t { HUGE_PAGE = uintptr_t(2) << 20 };

void alloc_advise_huge(void *block, size_t size) {
#ifdef MADV_HUGEPAGE
  uintptr_t start = (reinterpret_cast<uintptr_t>(block) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(HUGE_PAGE - 1);
  if (end > start)
    madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

// --- the reserve ---
// Memory held back from the start, given back when the program must end for want
// of memory, so that the emergency save can still open its file and write.
enum { ALLOC_RESERVE_SIZE = 4 << 20 };
static void *alloc_reserve = malloc(ALLOC_RESERVE_SIZE);

void alloc_release_reserve() {
  free(alloc_reserve);
  alloc_reserve = nullptr;
}

// --- operator new ---
// A failed operator new (std::bad_alloc) ends the program the same way as a failed
// zarnxmalloc. Installed before main by the initialiser below.
static void alloc_new_handler() { fatal_error("zarnxmalloc: no memory"); }

[[maybe_unused]] static const bool alloc_new_handler_installed = (std::set_new_handler(alloc_new_handler), true);
