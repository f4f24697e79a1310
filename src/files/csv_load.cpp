// Loading .csv and .tsv files: which names are such files, reading one whole (an
// ISO 8859-1 file converted to UTF-8), and putting it into the sheet for get
// (from A0, replacing the sheet) and merge (from the cursor). load_file hands
// these files here.
#include <cerrno>
#include <cstring>
#include <strings.h>
#include "files/csv.h"
#include "files/files.h"
#include "text/utf8.h"
#include "formula/formula.h"
#include "frontend.h"
#include "sheet/cursor.h"
#include "sheet/sheet.h"

// A file bigger than this is refused rather than read into memory: far more than
// the largest table holds, and it ends a read of an endless device.
static const size_t CSV_MAX_FILE = size_t(1) << 30;

int csv_file_separator(const char *name) {
  size_t n = strlen(name);
  if (n < 4)
    return 0;
  if (strcasecmp(name + n - 4, ".csv") == 0)
    return ',';
  if (strcasecmp(name + n - 4, ".tsv") == 0)
    return '\t';
  return 0;
}

// --- reading ---

// Grows the buffer of the whole file; false (buf kept) when memory is short: a big
// file is then refused, the program goes on.
static bool csv_grow(char **buf, size_t size) {
  char *grown = static_cast<char *>(zarnxtry_realloc(*buf, size + 1));
  if (!grown)
    return false;
  *buf = grown;
  return true;
}

// The whole stream into a buffer from zarnxmalloc (NUL-terminated), or null with
// errno set (ENOMEM when memory ran short). Reading stops early after a chunk
// holding a NUL byte: such a file is refused anyway (at that byte's line).
static char *csv_read_all(FILE *in, size_t *length) {
  size_t size = 1 << 16, n = 0;
  char *buf = nullptr;
  if (!csv_grow(&buf, size)) {
    errno = ENOMEM;
    return nullptr;
  }
  for (;;) {
    if (n == size) {
      if (size >= CSV_MAX_FILE || !csv_grow(&buf, size * 2)) {
        errno = size >= CSV_MAX_FILE ? EFBIG : ENOMEM;
        zarnxfree(buf);
        return nullptr;
      }
      size *= 2;
    }
    size_t got = fread(buf + n, 1, size - n, in);
    bool nul = memchr(buf + n, '\0', got) != nullptr;
    n += got;
    if (got == 0 || nul)
      break;
  }
  if (ferror(in)) {
    zarnxfree(buf);
    errno = errno ? errno : EIO;
    return nullptr;
  }
  buf[n] = '\0';
  *length = n;
  return buf;
}

// --- the encoding ---

// The file is decided as a whole, unlike a database's lines: a table comes from
// one program in one encoding, a record may span lines, and the whole text tells
// ISO 8859-1 apart from UTF-8 better than a line whose accented letters happen to
// form a valid sequence ("Ã©"). A byte order mark says UTF-8 whatever follows.
char *csv_text_to_utf8(char *text, size_t *length) {
  size_t n = *length;
  if (csv_bom_length(text, n) > 0 || utf8_valid(text, n))
    return text;
  size_t m = utf8_latin1_size(text, n);
  char *grown = static_cast<char *>(zarnxtry_realloc(text, m + 1));
  if (!grown) {
    zarnxfree(text);
    errno = ENOMEM;
    return nullptr;
  }
  text = grown;
  utf8_from_latin1(text, n);
  text[m] = '\0';
  *length = m;
  return text;
}

// The text of an open file in UTF-8, or null (the reason shown, the failure
// counted).
static char *csv_read_file(FILE *in, const char *expanded, size_t *length) {
  errno = 0;
  char *text = csv_read_all(in, length);
  if (text)
    text = csv_text_to_utf8(text, length);
  int error = errno;
  if (!text) {
    load_failures++;
    show_error("Can't read file \"%s\": %s", expanded, strerror(error));
    return nullptr;
  }
  return text;
}

// --- after the load ---

static void csv_report(const CsvResult &r) {
  if (r.locked)
    show_error("Cell %s%d is locked", column_name(r.locked_col), r.locked_row);
}

// The separator of the file's text: the one given (-s), a .tsv file's tab, or the
// one its first records show. 0 when they show none for certain (the reason
// shown, the failure counted).
static int csv_text_separator(const char *text, size_t length, const char *expanded,
                              int separator) {
  if (csv_separator)
    return csv_separator;
  if (separator != ',')
    return separator;
  int first = 0, second = 0;
  separator = csv_detect_separator(text, length, &first, &second);
  if (separator)
    return separator;
  load_failures++;
  char one[4];
  snprintf(one, sizeof one, "%s", csv_separator_text(first));
  show_error("Fields of file \"%s\" split evenly at %s and at %s: give the separator "
             "with -s", expanded, one, csv_separator_text(second));
  return 0;
}

// Reads and checks the whole file before the sheet changes; null when it will
// not go in (the reason shown, the failure counted). *separator gets the file's.
static char *csv_read_checked(FILE *in, const char *expanded, int *separator, int row, int col,
                              size_t *length, CsvResult *r) {
  char *text = csv_read_file(in, expanded, length);
  if (!text)
    return nullptr;
  *separator = csv_text_separator(text, *length, expanded, *separator);
  if (!*separator) {
    zarnxfree(text);
    return nullptr;
  }
  if (csv_check_text(text, *length, *separator, row, col, r) != 0) {
    zarnxfree(text);
    load_failures++;
    show_error("%s (line %d of file \"%s\")", csv_error_text(r->error), r->line, expanded);
    return nullptr;
  }
  return text;
}

// The outer load (the one the user started) asks about unsaved work and decides
// the current file, as for a database; an inner "get" erases the sheet only when
// the outer load replaced it.
bool csv_load_file(const char *path, int replace, int separator) {
  char expanded[FILE_NAME_SIZE];
  FILE *in = load_begin_plain(path, replace, expanded);
  if (!in)
    return false;
  int row = replace ? 0 : cursor_row, col = replace ? 0 : cursor_col;
  size_t length = 0;
  CsvResult r;
  char *text = csv_read_checked(in, expanded, &separator, row, col, &length, &r);
  fclose(in);
  if (!text) {
    load_leave();
    return false;
  }
  load_erase(replace);
  csv_put_checked(text, length, separator, row, col, &r);
  zarnxfree(text);
  load_leave();
  csv_report(r);
  modified++;
  if (loading_depth > 0)
    return true;
  // The start-up file and plexa-batch's first FILE name the sheet before they are
  // merged; a replacing load would name it too.
  if (replace || strcmp(cur_file, path) == 0 || strcmp(cur_file, expanded) == 0)
    cur_file[0] = '\0';
  if (replace)
    modified = 0;
  return true;
}
