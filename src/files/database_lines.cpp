// Executing the lines of a database being loaded: reading the file in large blocks
// and each whole line of them into the command line (which grows to hold it, up to
// FILE_LINE_MAX), the commonest lines on their fast path, skipping "#" lines,
// refusing the statements that write files, asking before a file may switch
// external functions on, and reading a line that is not UTF-8 as ISO 8859-1.
#include <bit>
#include <cctype>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include "files/files.h"
#include "text/utf8.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"

// The file being loaded, for the messages of its lines.
struct LoadState {
  const char *name;
  int line;            // number of the line being executed, from 1
  int extfun_allowed;  // the user already agreed for this file
  bool fast;           // load_fast_line may run: load_fast_lines set, traps off
};

static bool load_fast_allowed() { return load_fast_lines && fegetexcept() == 0; }

// --- reading ---

// How reading a line ended: LINE_READ with a line in line_buf; the others end the
// file's load with a message (LINE_END_OF_INPUT without one).
enum LineRead { LINE_READ, LINE_END_OF_INPUT, LINE_TOO_LONG, LINE_NO_MEMORY, LINE_HAS_NUL, FILE_TOO_BIG };

size_t load_line_max = LINE_BUF_MOST - 2;
unsigned long long load_size_max = 1ULL << 32;

// The file is read in blocks of LOAD_BLOCK_SIZE; lines are cut out of them.
enum { LOAD_BLOCK_SIZE = 1 << 16 };
struct LoadBlock {
  char *data;    // LOAD_BLOCK_SIZE bytes from zarnxmalloc
  size_t start;  // the unread part is data[start..end)
  size_t end;
  unsigned long long total;  // bytes read so far
  unsigned long long nul_at;  // offset in the file of the NUL byte found
};

// Reads the next block; false at the end of the input (or a read error, which
// the caller finds with ferror).
static bool load_refill(FILE *in, LoadBlock *b) {
  b->start = 0;
  b->end = fread(b->data, 1, LOAD_BLOCK_SIZE, in);
  b->total += b->end;
  return b->end > 0;
}

// The length of the text at s (n bytes) before its first newline or NUL byte, n
// when it holds neither; *plain gets whether every byte before that is ASCII. One
// pass reads eight bytes at a time: a byte is zero when subtracting one borrows
// into its high bit and it had none, and the lowest such byte is exact.
static size_t load_scan_line(const char *s, size_t n, bool *plain) {
  const uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  const uint64_t newlines = ones * '\n';
  uint64_t seen = 0;
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      uint64_t word, nl;
      memcpy(&word, s + i, 8);
      nl = word ^ newlines;
      uint64_t stop = (((word - ones) & ~word) | ((nl - ones) & ~nl)) & highs;
      if (stop) {
        int at = std::countr_zero(stop) / 8;
        *plain = ((seen | (word & ((uint64_t(1) << (8 * at)) - 1))) & highs) == 0;
        return i + size_t(at);
      }
      seen |= word;
    }
  }
  for (; i < n && s[i] != '\n' && s[i] != '\0'; i++)
    seen |= static_cast<unsigned char>(s[i]);
  *plain = (seen & highs) == 0;
  return i;
}

// Reads the next line into line_buf without its newline, growing line_buf to hold
// it, its length into *length and whether it is all ASCII into *plain.
// LINE_END_OF_INPUT at the end of the input with nothing read; a line past
// load_line_max bytes, one that memory cannot hold, one holding a NUL byte (not
// text: the sign of a write cut short) and a file past load_size_max bytes (an
// endless one) end the reading, the rest not read.
static LineRead load_read_line(FILE *in, LoadBlock *b, size_t *length, bool *plain) {
  size_t n = 0;
  *plain = true;
  for (;;) {
    if (b->start == b->end && !load_refill(in, b)) {
      line_buf[n] = '\0';
      *length = n;
      return n == 0 ? LINE_END_OF_INPUT : LINE_READ;
    }
    if (b->total > load_size_max)
      return FILE_TOO_BIG;
    const char *from = b->data + b->start;
    size_t avail = b->end - b->start;
    bool piece_plain;
    size_t piece = load_scan_line(from, avail, &piece_plain);
    *plain = *plain && piece_plain;
    if (piece < avail && from[piece] == '\0') {
      b->nul_at = b->total - (b->end - (b->start + piece));
      return LINE_HAS_NUL;
    }
    if (n + piece > load_line_max)
      return LINE_TOO_LONG;
    if (n + piece + 1 >= size_t(line_buf_size) && !line_buf_try_reserve(n + piece + 2))
      return LINE_NO_MEMORY;
    memcpy(line_buf + n, from, piece);
    n += piece;
    b->start += piece;
    if (piece < avail) {  // at the newline
      b->start++;
      line_buf[n] = '\0';
      *length = n;
      return LINE_READ;
    }
  }
}

// A line that is not valid UTF-8 was written, wholly or in part, as ISO 8859-1
// (an older file, or a label pasted from one): its valid sequences stay as they
// are and every other byte is read as ISO 8859-1, converted in place, line_buf
// growing to hold it. n is the length read (the line holds no NUL byte). False
// when memory cannot hold the converted line.
static bool load_convert_latin1(size_t n) {
  size_t m = utf8_mixed_size(line_buf, n);
  if (m == n)
    return true;
  if (!line_buf_try_reserve(m + 1))
    return false;
  memmove(line_buf + (m - n), line_buf, n);  // the conversion reads ahead of its writes
  line_buf[utf8_from_mixed(line_buf + (m - n), n, line_buf)] = '\0';
  return true;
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
  if (line_buf[0] == '#' || (st->fast && load_fast_line(line_buf)))
    return;
  const char *refused = load_refused_statement(line_buf);
  if (refused) {
    load_failures++;
    show_error("Refused \"%s\" from a file (line %d of file \"%s\")", refused, st->line, st->name);
    return;
  }
  int extfun_before = extfun;
  parse_line();
  st->fast = load_fast_allowed();  // as the line left them
  if (!extfun_before && extfun)
    load_check_extfun(st);
}

// A file that starts with a NUL byte is what a save cut short in place leaves (the
// first byte is written last): the message names the backup when there is one.
static void load_report_nul(const char *name, int line, unsigned long long at) {
  char backup[FILE_NAME_SIZE + 2];
  struct stat st;
  if (at == 0 && backup_name_of(name, backup, sizeof backup) && stat(backup, &st) == 0) {
    show_error("File \"%s\" was left by a save that did not finish, not read: the text before "
               "that save is in \"%s\"", name, backup);
    return;
  }
  show_error("Line %d of file \"%s\" holds a NUL byte, the rest of the file is not read", line, name);
}

static void load_report_stop(LineRead got, const char *name, int line, unsigned long long nul_at) {
  load_failures++;
  switch (got) {
  case LINE_TOO_LONG:
    show_error("Line %d of file \"%s\" is longer than %zu bytes, the rest of the file is not read",
               line, name, load_line_max);
    break;
  case LINE_NO_MEMORY:
    show_error("Not enough memory for line %d of file \"%s\", the rest of the file is not read", line,
               name);
    break;
  case LINE_HAS_NUL:
    load_report_nul(name, line, nul_at);
    break;
  default:
    show_error("File \"%s\" is longer than %llu bytes, the rest of it is not read", name, load_size_max);
    break;
  }
}

bool load_lines(FILE *in, const char *name) {
  LoadState st = {name, 1, 0, load_fast_allowed()};
  LoadBlock block = {static_cast<char *>(zarnxmalloc(LOAD_BLOCK_SIZE)), 0, 0, 0, 0};
  LineRead got;
  size_t length;
  loading_depth++;
  bool plain;
  while ((got = load_read_line(in, &block, &length, &plain)) == LINE_READ) {
    if (!plain && !load_convert_latin1(length)) {
      got = LINE_NO_MEMORY;
      break;
    }
    load_execute_line(&st);
    st.line++;
    serve_pending_signals();
  }
  loading_depth--;
  zarnxfree(block.data);
  if (got != LINE_END_OF_INPUT)
    load_report_stop(got, name, st.line, block.nul_at);
  line_pos = -1;
  if (loading_depth == 0)
    line_buf_release();
  return got == LINE_END_OF_INPUT;
}
