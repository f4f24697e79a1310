// The checked allocator: every block handed out carries an 8-byte header holding
// ALLOC_MAGIC just before the address the caller sees. Running out of memory and
// releasing storage that did not come from here are fatal, except for
// zarnxtry_realloc, whose caller can do without the memory.
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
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

// --- faulting large blocks in ahead of their use ---
// A fresh process pays the kernel for every page it first touches (zeroing it and,
// on a virtual machine, the host's own fault): some 1.5 us a 4 KiB page, as much
// as the load's own work for a cell and its formula. alloc_prefault has a helper
// thread ask the kernel to fault a block's pages in, a chunk at a time from its
// start, while the caller fills the block behind it; the thread ends with the
// block. MADV_POPULATE_WRITE leaves the contents alone (the caller may already be
// writing them), the thread takes no lock and no signal, so a fork or an exit at
// any moment is safe. Huge-page advice on the same blocks was measured against
// it: a few seconds after the last process ended the kernel has handed its free
// memory back to the host, and then a huge page costs more per byte than small
// ones (a flat sheet of 2*10^6 cells loaded in 0.65 s instead of 0.22).
enum { PREFAULT_THREADS = 4, PREFAULT_CHUNK = 1 << 20 };
struct PrefaultRange {
  char *start;  // page-aligned
  size_t size;  // whole pages
};
static std::atomic<int> prefault_running;   // helper threads at work
static std::atomic<bool> prefault_refused;  // the kernel does not know the request

static void *prefault_main(void *arg) {
  PrefaultRange range = *static_cast<PrefaultRange *>(arg);
  free(arg);
#ifdef MADV_POPULATE_WRITE
  for (size_t done = 0; done < range.size; done += PREFAULT_CHUNK) {
    size_t n = range.size - done < PREFAULT_CHUNK ? range.size - done : size_t(PREFAULT_CHUNK);
    if (madvise(range.start + done, n, MADV_POPULATE_WRITE) != 0) {
      if (errno == EINVAL)  // a kernel before 5.14: no more threads
        prefault_refused = true;
      break;  // or memory short: the caller's own faults do the rest
    }
  }
#endif
  prefault_running--;
  return nullptr;
}

// Starts a detached helper for the range with every signal blocked, so that
// signals reach the program's own thread; false when no thread can be had.
static bool prefault_start(PrefaultRange *range) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pthread_t thread;
  bool started = pthread_create(&thread, nullptr, prefault_main, range) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (started)
    pthread_detach(thread);
  return started;
}

int alloc_prefault_running() { return prefault_running; }

void alloc_prefault(void *block, size_t size) {
#ifndef MADV_POPULATE_WRITE
  return;
#endif
  if (prefault_refused)
    return;
  uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
  // A block of less than a chunk is not worth a thread.
  if (end <= start || end - start < PREFAULT_CHUNK || prefault_running >= PREFAULT_THREADS)
    return;
  auto *range = static_cast<PrefaultRange *>(malloc(sizeof(PrefaultRange)));
  if (!range)
    return;
  *range = {reinterpret_cast<char *>(start), size_t(end - start)};
  prefault_running++;
  if (!prefault_start(range)) {
    prefault_running--;
    free(range);
  }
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
