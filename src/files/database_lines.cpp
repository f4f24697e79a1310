// Executing the lines of a database being loaded: reading them in pieces that fit
// the command line, skipping "#" lines, refusing the statements that write files,
// asking before a file may switch external functions on, and reading a line that is
// not UTF-8 as ISO 8859-1.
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

// Reads one piece into line_buf: the rest of the current line, at most 1023
// characters, without its newline. *ended tells whether the line ended with it.
// False at the end of the input with nothing read.
static bool load_read_piece(FILE *in, bool *ended) {
  int n = 0, ch = EOF;
  while (n < LINE_BUF_SIZE - 1 && (ch = getc_unlocked(in)) != EOF && ch != '\n')
    line_buf[n++] = char(ch);
  line_buf[n] = '\0';
  if (n == LINE_BUF_SIZE - 1) {
    ch = getc_unlocked(in);
    if (ch != '\n' && ch != EOF)
      ungetc(ch, in);
  }
  *ended = ch == '\n' || ch == EOF;
  return n > 0 || ch == '\n';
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

// --- one line ---

// A file's "set extfun" counts only when the user agrees (or plexa-batch -E).
static void load_check_extfun(LoadState *st) {
  if (allow_file_extfun || st->extfun_allowed)
    return;
  char question[FILE_NAME_SIZE + 80];
  snprintf(question, sizeof question, "File \"%s\" turns external functions on, allow?: (y,n)",
           st->name);
  if (ask_yes_no(question) == 1) {
    st->extfun_allowed = 1;
    return;
  }
  extfun = 0;
  load_failures++;
  show_error("External functions left off (line %d of file \"%s\")", st->line, st->name);
}

static void load_execute_piece(LoadState *st) {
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

// --- text that is not UTF-8 ---

// A piece that is not valid UTF-8 was written as ISO 8859-1 (older files): it is
// converted, and run in pieces cut at characters when it no longer fits.
static void load_execute_text(LoadState *st, bool continued, bool ended) {
  size_t n = strlen(line_buf);
  if (utf8_valid_piece(line_buf, n, continued, !ended)) {
    load_execute_piece(st);
    return;
  }
  char converted[2 * LINE_BUF_SIZE];
  size_t total = utf8_from_latin1(line_buf, n, converted);
  for (size_t at = 0; at < total;) {
    size_t take = total - at < LINE_BUF_SIZE ? total - at : LINE_BUF_SIZE - 1;
    while (take < total - at && take > 0 && (static_cast<unsigned char>(converted[at + take]) & 0xC0) == 0x80)
      take--;
    memcpy(line_buf, converted + at, take);
    line_buf[take] = '\0';
    load_execute_piece(st);
    at += take;
  }
}

void load_lines(FILE *in, const char *name) {
  LoadState st = {name, 1, 0};
  bool ended, continued = false;
  loading_depth++;
  while (load_read_piece(in, &ended)) {
    load_execute_text(&st, continued, ended);
    continued = !ended;
    if (ended)
      st.line++;
  }
  loading_depth--;
  line_pos = -1;
}
