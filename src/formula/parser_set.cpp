// The "set" statement: "set" { option }. Every option of the line is read first
// and they are applied in order only when the whole line was read.
//   option: "auto" | "autocalc" | ('!' | '~') ("auto" | "autocalc")
//         | "bycols" | "byrows" | ['!'] ("numeric" | "prescale" | "extfun"
//         | "cellcur" | "toprow" | "rndinfinity" | "osc52")
//         | ("iterations" | "craction" | "rowlimit" | "collimit") '=' integer
//         | "tblstyle" '=' (integer | "tbl" | "latex" | "tex" | "slatex" | "frame"
//                          | "csv" | "tsv" | "xlsx" | "ods")
//         | ("titlerows" | "titlecols") '=' integer
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "files/files.h"
#include "formula/formula.h"
#include "formula/parser.h"
#include "formula/parser_statements.h"
#include "frontend.h"
#include "sheet/cursor.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

struct SetOption {
  int word;   // the option's keyword
  int value;  // 1 or 0 for the switches; the number of the "=" options
};

// A typed line of 1023 characters holds fewer options than this; a longer line
// of a file with more is refused as a syntax error.
enum { MAX_SET_OPTIONS = LINE_BUF_SIZE / 2 };

static void set_apply(const SetOption &o) {
  switch (o.word) {
    case K_AUTO:
    case K_AUTOCALC: autocalc = o.value; break;
    case K_BYCOLS: calc_order = ORDER_BY_COLS; break;
    case K_BYROWS: calc_order = ORDER_BY_ROWS; break;
    case K_NUMERIC: numeric_mode = o.value; break;
    case K_PRESCALE: prescale = o.value ? 0.01 : 1.0; break;
    case K_EXTFUN: extfun = o.value; break;
    case K_CELLCUR: cell_cursor = o.value; break;
    case K_TOPROW: show_top_line = o.value; break;
    case K_RNDINFINITY: rndinfinity = o.value; recalc_note_layout(); redraw_all++; break;
    case K_ITERATIONS: set_iteration_limit(o.value); break;
    case K_TBLSTYLE: tblstyle = o.value; break;
    case K_CRACTION: craction = o.value; break;
    case K_ROWLIMIT: rowlimit = o.value; break;
    case K_COLLIMIT: collimit = o.value; break;
    case P_TITLEROWS: title_rows = o.value; redraw_all++; break;
    case P_TITLECOLS: title_cols = o.value; redraw_all++; break;
    case P_OSC52: terminal_clipboard = o.value; break;  // the terminal's, not the sheet's
  }
}

// The table style after "tblstyle =": a number or one of the style words.
static int set_style(int *out) {
  static const int words[] = {K_TBL_STYLE, K_LATEX, K_TEX, K_SLATEX, K_FRAME};
  for (int i = 0; i < 5; i++) {
    if (parser_accept(words[i])) {
      *out = i + 1;
      return 1;
    }
  }
  return parse_integer(out);
}

// "csv", "tsv", "xlsx" or "ods" (styles 6 to 9) right after the '=' that is the lookahead.
// They are words of this place only, not keywords: a range may still be called
// so. Reads past the word and the '=' when it is there.
static int set_style_word(int *out) {
  static const char *const words[] = {"csv", "tsv", "xlsx", "ods"};
  const char *p = line_buf + line_pos;
  while (*p == ' ' || *p == '\t')
    p++;
  for (int i = 0; i < 4; i++) {
    size_t n = strlen(words[i]);
    if (strncasecmp(p, words[i], n) != 0)
      continue;
    char after = p[n];
    bool word_ends = !(after == '_' || (after >= '0' && after <= '9') ||
                       ((after | 0x20) >= 'a' && (after | 0x20) <= 'z'));
    if (word_ends) {
      line_pos = int(p + n - line_buf);
      parser_advance();
      *out = 6 + i;
      return 1;
    }
  }
  return 0;
}

// After '!' or '~': the switch being turned off. '~' only goes with auto/autocalc.
static int set_negated(int tilde, SetOption *o) {
  int w = parser.tok;
  int ok = w == K_AUTO || w == K_AUTOCALC;
  if (!tilde)
    ok = ok || w == K_NUMERIC || w == K_PRESCALE || w == K_EXTFUN || w == K_CELLCUR ||
         w == K_TOPROW || w == K_RNDINFINITY || w == P_OSC52;
  if (!ok) {
    parser_syntax_error();
    return 0;
  }
  parser_advance();
  *o = SetOption{w, 0};
  return 1;
}

// One option into o; 0 after a syntax error.
static int set_option(SetOption *o) {
  int w = parser.tok;
  switch (w) {
    case '!':
    case '~': parser_advance(); return set_negated(w == '~', o);
    case K_AUTO: case K_AUTOCALC: case K_BYCOLS: case K_BYROWS: case K_NUMERIC:
    case K_PRESCALE: case K_EXTFUN: case K_CELLCUR: case K_TOPROW: case K_RNDINFINITY:
    case P_OSC52:
      parser_advance();
      *o = SetOption{w, 1};
      return 1;
    case K_ITERATIONS: case K_CRACTION: case K_ROWLIMIT: case K_COLLIMIT: case P_TITLEROWS:
    case P_TITLECOLS:
      parser_advance();
      *o = SetOption{w, 0};
      if (w == K_ROWLIMIT)  // a row number, which may be long
        return parser_expect('=') && parse_row(&o->value);
      return parser_expect('=') && parse_integer(&o->value);
    case K_TBLSTYLE:
      parser_advance();
      *o = SetOption{w, 0};
      if (!parser.failed && parser.tok == '=' && set_style_word(&o->value))
        return 1;
      return parser_expect('=') && set_style(&o->value);
    default: parser_syntax_error(); return 0;
  }
}

// The options line a save writes, in a buffer from malloc (freed with free).
static char *set_saved_line() {
  char *data = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&data, &size);
  if (!out)
    fatal_error("can't make a text in memory");
  write_options_line(out);
  if (fclose(out) != 0)
    fatal_error("can't make a text in memory");
  return data;
}

// A line that changes what a save writes marks the sheet modified.
void stmt_set() {
  SetOption options[MAX_SET_OPTIONS];
  int n = 0;
  while (!parser.failed && parser.tok != TOK_EOL) {
    if (n == MAX_SET_OPTIONS) {
      parser_syntax_error();
      return;
    }
    if (!set_option(&options[n++]))
      return;
  }
  if (!parser_at_end())
    return;
  undo_note_options();
  char *before = set_saved_line();
  for (int i = 0; i < n; i++)
    set_apply(options[i]);
  char *after = set_saved_line();
  if (strcmp(before, after) != 0)
    modified++;
  free(before);
  free(after);
}
