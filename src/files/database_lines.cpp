// Executing the lines of a database being loaded: reading each whole line into the
// command line (which grows to hold it, up to FILE_LINE_MAX), skipping "#" lines,
// refusing the statements that write files, asking before a file may switch
// external functions on, and reading a line that is not UTF-8 as ISO 8859-1.
#include <cctype>
#include <cstdio>
#include <cstring>
#include "files/files.h"
#include "format/utf8.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"

// The file being loaded, for the messages of its lines.
struct LoadState {
  const char *name;
  int line;            // number of the line being executed, from 1
  int extfun_allowed;  // the user already agreed for this file
};

// --- reading ---

enum LineRead { LINE_READ, LINE_END_OF_INPUT, LINE_TOO_LONG };

// Reads the next line into line_buf without its newline, growing line_buf to hold
// it. LINE_TOO_LONG once the line passes FILE_LINE_MAX bytes (the rest of it is
// not read); LINE_END_OF_INPUT at the end of the input with nothing read.
static LineRead load_read_line(FILE *in) {
  int n = 0, ch;
  while ((ch = getc_unlocked(in)) != EOF && ch != '\n') {
    if (n == FILE_LINE_MAX) {
      line_buf[n] = '\0';
      return LINE_TOO_LONG;
    }
    if (n + 1 >= line_buf_size)
      line_buf_reserve(size_t(n) + 2);
    line_buf[n++] = char(ch);
  }
  line_buf[n] = '\0';
  return n == 0 && ch == EOF ? LINE_END_OF_INPUT : LINE_READ;
}

// A line that is not valid UTF-8 was written as ISO 8859-1 (older files): it is
// converted in place, line_buf growing to hold it.
static void load_convert_latin1() {
  size_t n = strlen(line_buf);
  if (utf8_valid(line_buf, n))
    return;
  line_buf_reserve(utf8_latin1_size(line_buf, n) + 1);
  line_buf[utf8_from_latin1(line_buf, n)] = '\0';
}

// --- statements a file may not run ---

// The statement keyword that starts the text the way the lexer finds it (after
// blanks and "[...]" hints), when it is one that writes files: "put", "write" or
// "tbl". Null otherwise.
const char *load_refused_statement(const char *text) {
  for (;;) {
    while (isspace(static_cast<unsigned char>(*text)))
      text++;
    if (*text != '[')
      break;
    const char *close = strchr(text, ']');
    if (!close)
      return nullptr;
    text = close + 1;
  }
  if (!isalpha(static_cast<unsigned char>(*text)))
    return nullptr;
  size_t n = 0;
  while (isalnum(static_cast<unsigned char>(text[n])) || text[n] == '_')
    n++;
  static const char *const refused[] = {"put", "write", "tbl"};
  for (const char *word : refused)
    if (strlen(word) == n && strncasecmp(text, word, n) == 0)
      return word;
  return nullptr;
}

// --- external functions ---

int defer_file_extfun;

// The first file whose "set extfun" waits for its question (defer_file_extfun).
static char deferred_extfun_file[FILE_NAME_SIZE];
static int deferred_extfun_line;  // 0: no question waits

// Asks whether the file may switch external functions on: true when allowed.
static bool load_ask_extfun(const char *name, int line) {
  char question[FILE_NAME_SIZE + 80];
  snprintf(question, sizeof question, "File \"%s\" turns external functions on, allow?: (y,n)",
           name);
  if (ask_yes_no(question) == 1)
    return true;
  load_failures++;
  show_error("External functions left off (line %d of file \"%s\")", line, name);
  return false;
}

// A file's "set extfun" counts only when the user agrees (or plexa-batch -E).
static void load_check_extfun(LoadState *st) {
  if (allow_file_extfun || st->extfun_allowed)
    return;
  if (defer_file_extfun) {
    extfun = 0;
    if (!deferred_extfun_line) {
      snprintf(deferred_extfun_file, sizeof deferred_extfun_file, "%s", st->name);
      deferred_extfun_line = st->line;
    }
    return;
  }
  if (load_ask_extfun(st->name, st->line)) {
    st->extfun_allowed = 1;
    return;
  }
  extfun = 0;
}

int deferred_extfun_waiting() { return deferred_extfun_line != 0; }

void ask_deferred_extfun() {
  if (!deferred_extfun_line)
    return;
  int line = deferred_extfun_line;
  deferred_extfun_line = 0;
  if (!load_ask_extfun(deferred_extfun_file, line))
    return;
  extfun = 1;
  recalc();  // the load's recalculation ran without them
}

// --- one line ---

static void load_execute_line(LoadState *st) {
  line_pos = 0;
  if (report_each_line)
    message_shown = 0;
  if (line_buf[0] == '#')
    return;
  const char *refused = load_refused_statement(line_buf);
  if (refused) {
    load_failures++;
    show_error("Refused \"%s\" from a file (line %d of file \"%s\")", refused, st->line, st->name);
    return;
  }
  int extfun_before = extfun;
  parse_line();
  if (!extfun_before && extfun)
    load_check_extfun(st);
}

bool load_lines(FILE *in, const char *name) {
  LoadState st = {name, 1, 0};
  LineRead got;
  loading_depth++;
  while ((got = load_read_line(in)) == LINE_READ) {
    load_convert_latin1();
    load_execute_line(&st);
    st.line++;
  }
  loading_depth--;
  if (got == LINE_TOO_LONG) {
    load_failures++;
    show_error("Line %d of file \"%s\" is longer than %d bytes, the rest of the file is not read",
               st.line, name, int(FILE_LINE_MAX));
  }
  line_pos = -1;
  if (loading_depth == 0)
    line_buf_release();
  return got != LINE_TOO_LONG;
}
