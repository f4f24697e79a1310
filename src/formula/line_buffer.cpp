// The command line's storage: line_buf starts as a static array of LINE_BUF_SIZE
// bytes and moves to the checked allocator's heap when a longer line must fit;
// the keep and restore pair lends it to a nested use (a load, a save, a display).
#include <cstdint>
#include <cstring>
#include "formula/lexer.h"
#include "frontend.h"
#include "sheet/sheet.h"

// The first storage: lines up to the editor's limit never allocate anything.
static char line_buf_first[LINE_BUF_SIZE];
char *line_buf = line_buf_first;
int line_buf_size = LINE_BUF_SIZE;

void line_buf_reserve(size_t size) {
  if (size <= size_t(line_buf_size))
    return;
  // Doubling keeps the copying of a line read a byte at a time linear.
  size_t grown = size_t(line_buf_size);
  while (grown < size)
    grown *= 2;
  if (grown > size_t(INT32_MAX))
    fatal_error("zarnxmalloc: no memory");
  if (line_buf == line_buf_first) {
    char *heap = static_cast<char *>(zarnxmalloc(grown));
    memcpy(heap, line_buf_first, sizeof line_buf_first);
    line_buf = heap;
  } else {
    line_buf = static_cast<char *>(zarnxrealloc(line_buf, grown));
  }
  line_buf_size = int(grown);
}

bool line_buf_try_reserve(size_t size) {
  if (size <= size_t(line_buf_size))
    return true;
  size_t grown = size_t(line_buf_size);
  while (grown < size)
    grown *= 2;
  if (grown > LINE_BUF_MOST)
    return false;
  bool first = line_buf == line_buf_first;
  char *moved = static_cast<char *>(zarnxtry_realloc(first ? nullptr : line_buf, grown));
  if (!moved)
    return false;
  if (first)
    memcpy(moved, line_buf_first, sizeof line_buf_first);
  line_buf = moved;
  line_buf_size = int(grown);
  return true;
}

void line_buf_release() {
  if (line_buf != line_buf_first) {
    zarnxfree(line_buf);
    line_buf = line_buf_first;
    line_buf_size = LINE_BUF_SIZE;
  }
  line_buf[0] = '\0';
}

LineKept line_buf_keep() {
  line_buf[line_buf_size - 1] = '\0';
  return LineKept{zarnxstrdup(line_buf), line_pos};
}

void line_buf_restore(LineKept *kept) {
  size_t n = strlen(kept->text) + 1;
  line_buf_reserve(n);
  memcpy(line_buf, kept->text, n);
  line_pos = kept->pos;
  zarnxfree(kept->text);
  kept->text = nullptr;
}
