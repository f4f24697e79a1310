// Shared set-up of the fuzz targets (see fuzz_sandbox.h).
#include "fuzz_sandbox.h"
#include "engine_reset.h"
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>
#include "files/files.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"
#include "session/session.h"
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

// In memory where the system has it: a file system busy with other work can stall
// a write for longer than the fuzzer's one-second limit on a unit.
static char sandbox_dir[64];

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
  const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  snprintf(sandbox_dir, sizeof sandbox_dir, "%s/plexa-fuzz-XXXXXX", base);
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

// Releases a table that an input grew (a cell named near ZZ32767 makes it 180 MB),
// so that the next input starts from the small table again: every later erase,
// save and reset would otherwise walk all of it.
static void sandbox_drop_table() {
  engine_drop_table();
  grow_table(TABLE_CREATE, 0, 0);
}

void fuzz_reset_sheet() {
  static int start_rows, start_cols;
  if (start_rows == 0)
    start_rows = table.alloc_rows, start_cols = table.alloc_cols;
  flush_pull_buffer();
  clear_range_names();
  if (table.alloc_rows > start_rows || table.alloc_cols > start_cols)
    sandbox_drop_table();
  else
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
  engine_reset_options();
  modified = changed_count = 0;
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

// The lexer's blanks: space and tab to carriage return.
static size_t sandbox_skip_blanks(const char *text, size_t length, size_t i) {
  while (i < length && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    i++;
  return i;
}

// Cell names as the grammar reads them: one or two letters (a column), an optional
// "$", digits (a row), with blanks allowed between the three. Records the largest
// row and column named.
static size_t sandbox_cell_name(const char *text, size_t length, size_t i, long *row, int *col) {
  size_t n = 0;
  while (n < 2 && i + n < length && isalpha((unsigned char)text[i + n]))
    n++;
  if (n == 0 || (i + n < length && isalpha((unsigned char)text[i + n])))
    return 1;
  int c = toupper((unsigned char)text[i]) - 'A';
  if (n == 2)
    c = (c + 1) * 26 + toupper((unsigned char)text[i + 1]) - 'A';
  size_t j = sandbox_skip_blanks(text, length, i + n);
  if (j < length && text[j] == '$')
    j = sandbox_skip_blanks(text, length, j + 1);
  long r = 0;
  size_t digits = 0;
  while (j < length && isdigit((unsigned char)text[j])) {
    if (r < 1000000)
      r = r * 10 + (text[j] - '0');
    j++, digits++;
  }
  if (digits) {
    *row = r > *row ? r : *row;
    *col = c > *col ? c : *col;
  }
  return j - i;
}

bool fuzz_names_huge_table(const char *text, size_t length) {
  long row = 0;
  int col = 0;
  for (size_t i = 0; i < length;) {
    bool starts = isalpha((unsigned char)text[i]) && (i == 0 || !isalpha((unsigned char)text[i - 1]));
    i += starts ? sandbox_cell_name(text, length, i, &row, &col) : 1;
  }
  return (row + 1) * (col + 1) > FUZZ_MAX_SLOTS;
}
