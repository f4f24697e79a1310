// Shared set-up of the fuzz targets (see fuzz_sandbox.h).
#include "fuzz_sandbox.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>
#include "files/files.h"
#include "formula/formula.h"
#include "frontend.h"
#include "screen/session.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"

// The targets must never start a command, whatever the input asks for.
extern "C" FILE *popen(const char *, const char *) {
  errno = EPERM;
  return nullptr;
}
extern "C" pid_t fork() {
  errno = EPERM;
  return -1;
}

static char sandbox_dir[] = "/tmp/plexa-fuzz-XXXXXX";

// Removes the files the targets wrote and the directory itself.
static void sandbox_remove() {
  static const char *const names[] = {"input.plx", "saved.plx", "ZARN.SAVE"};
  for (const char *n : names)
    unlink(fuzz_path(n));
  rmdir(sandbox_dir);
}

// The working directory is left alone: libFuzzer keeps relative corpus and
// artifact paths, which a chdir would send elsewhere.
void fuzz_init() {
  static bool done = false;
  if (done)
    return;
  done = true;
  if (!mkdtemp(sandbox_dir))
    abort();
  setenv("HOME", sandbox_dir, 1);
  atexit(sandbox_remove);
  grow_table(TABLE_CREATE, 0, 0);
}

const char *fuzz_path(const char *name) {
  static char path[sizeof sandbox_dir + 64];
  snprintf(path, sizeof path, "%s/%s", sandbox_dir, name);
  return path;
}

void fuzz_reset_sheet() {
  erase_database();
  flush_pull_buffer();
  for (int r = 0; r < table.alloc_rows; r++)
    table.row_is_hidden[r] = 0;
  for (int c = 0; c < table.alloc_cols; c++) {
    table.col_is_hidden[c] = 0;
    table.col_width[c] = DEFAULT_COL_WIDTH;
    table.col_precision[c] = DEFAULT_COL_PRECISION;
    table.col_format[c] = 0;
  }
  cursor_row = cursor_col = anchor_row = anchor_col = 0;
  autocalc = 1;
  calc_order = 2;
  iterations = 10;
  prescale = 1.0;
  extfun = 0;
  rndinfinity = 0;
  tblstyle = 0;
  numeric_mode = craction = 0;
  rowlimit = collimit = -1;
  cell_cursor = show_top_line = 1;
  if (mdir)
    zarnxfree(mdir);
  mdir = nullptr;
  message_shown = 0;
}

bool fuzz_mentions_files(const char *text, size_t length) {
  static const char *const words[] = {"get", "merge", "put", "write", "tbl", "mdir"};
  for (size_t i = 0; i < length; i++)
    for (const char *w : words) {
      size_t n = strlen(w);
      if (i + n <= length && strncasecmp(text + i, w, n) == 0)
        return true;
    }
  return false;
}

std::string fuzz_database_text() {
  char *buf = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&buf, &size);
  write_database(f, 0, 0, table.last_row, table.last_col);
  fclose(f);
  std::string text(buf, size);
  free(buf);
  return text;
}
