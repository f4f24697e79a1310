// Cell texts made safe for the typesetters of the table export: TeX (latex, tex
// and, with its own escape character, slatex), tbl and FrameMaker MIF strings;
// and the tbl column separator, chosen so that no field of the table holds it.
// Start at table_write_text.
#include <cstring>
#include "files/export.h"
#include "files/files.h"
#include "files/table_export.h"
#include "text/utf8.h"
#include "sheet/sheet.h"

// --- TeX ---

// The characters TeX would misread, and how each is written in the tex style
// (plain TeX): the control symbol where TeX has one that prints the character in
// the text font, else the character of the typewriter font (which has every ASCII
// character at its own code), since the text font has none for it.
static const char *tex_replacement(char c) {
  switch (c) {
  case '#': return "\\#";
  case '$': return "\\$";
  case '%': return "\\%";
  case '&': return "\\&";
  case '_': return "{\\tt\\char95}";
  case '\\': return "{\\tt\\char92}";
  case '{': return "{\\tt\\char123}";
  case '}': return "{\\tt\\char125}";
  case '^': return "{\\tt\\char94}";
  case '~': return "{\\tt\\char126}";
  case '<': return "{\\tt\\char60}";
  case '>': return "{\\tt\\char62}";
  case '|': return "{\\tt\\char124}";
  case '"': return "{\\tt\\char34}";
  case '[': return "{[}";  // after a row's \\ it would start an optional argument
  case '*': return "{*}";  // ... or make it \\*
  default: return nullptr;
  }
}

// The same for LaTeX (the latex and slatex styles), whose classes need not know
// plain TeX's font commands (the KOMA-Script ones refuse \tt): LaTeX's own text
// commands, which print the character in any font encoding, and for the straight
// double quote, which the text font of the default encoding lacks, the
// typewriter font's. The "{}" ends a command's name without eating a blank. In
// slatex "\\{" would become "!<", a control symbol of its own: braces take the
// commands there.
static const char *latex_replacement(int style, char c) {
  switch (c) {
  case '_': return "\\textunderscore{}";
  case '\\': return "\\textbackslash{}";
  case '{': return style == TBL_SLATEX ? "\\textbraceleft{}" : "\\{";
  case '}': return style == TBL_SLATEX ? "\\textbraceright{}" : "\\}";
  case '^': return "\\textasciicircum{}";
  case '~': return "\\textasciitilde{}";
  case '<': return "\\textless{}";
  case '>': return "\\textgreater{}";
  case '|': return "\\textbar{}";
  case '"': return "\\texttt{\\char34}";
  case '!': return "{\\char33}";  // the escape character of slatex
  default: return tex_replacement(c);
  }
}

// Whether c and the next character would make one of the text font's ligatures
// (-- --- `` '' !` ?` ,,), which "{}" between them prevents.
static bool tex_ligature(char c, char next) {
  switch (c) {
  case '-': return next == '-';
  case '`': return next == '`';
  case '\'': return next == '\'';
  case '!':
  case '?': return next == '`';
  case ',': return next == ',';
  default: return false;
  }
}

// The slatex style writes '!' for the escape character and '<' '>' for braces:
// the same text with those translated, and '!', '<', '>' of the cell written as
// typewriter characters too.
static void tex_put_slatex(FILE *out, const char *text) {
  for (const char *p = text; *p; p++)
    putc(*p == '\\' ? '!' : *p == '{' ? '<' : *p == '}' ? '>' : *p, out);
}

static void tex_put(FILE *out, int style, const char *text) {
  if (style == TBL_SLATEX)
    tex_put_slatex(out, text);
  else
    fputs(text, out);
}

static void tex_write(FILE *out, int style, const char *text) {
  char plain[2] = {0, 0};
  for (const char *p = text; *p; p++) {
    const char *r = style == TBL_TEX ? tex_replacement(*p)
                    : *p == '!' && style != TBL_SLATEX ? nullptr
                                                       : latex_replacement(style, *p);
    if (!r && static_cast<unsigned char>(*p) < ' ')
      r = " ";  // a control character: TeX refuses most of them
    if (r) {
      tex_put(out, style, r);
      continue;
    }
    plain[0] = *p;
    fputs(plain, out);
    if (tex_ligature(p[0], p[1]))
      tex_put(out, style, "{}");
  }
}

// --- tbl ---

// Written before a field that troff or tbl would take for something else: a
// request or macro call ('.' or '\'' at the start of a line), a rule ("_", "=")
// or the start of a text block ("T{").
static bool tbl_needs_guard(const char *text) {
  return text[0] == '.' || text[0] == '\'' || strcmp(text, "_") == 0 || strcmp(text, "=") == 0 ||
         strncmp(text, "T{", 2) == 0;
}

// groff -k (preconv) hands tbl each character beyond ASCII as \[uXXXX], whose
// digits tbl would take for the number to align on: the entry would be cut inside
// the escape. Where tbl aligns a field (its last "." before a digit, else after its
// last digit, which the escapes do not change when the field has ASCII digits of its
// own at the end), "\&" marks the place instead; a field without digits is aligned
// at its end. Returns the offset of the mark in text, or -1 for none.
static long tbl_alignment_mark(const char *text) {
  bool beyond_ascii = false, point = false;
  long last_digit = -1, last_byte_beyond = -1;
  for (const char *p = text; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x80) {
      beyond_ascii = true;
      last_byte_beyond = p - text;
    }
    if (c >= '0' && c <= '9')
      last_digit = p - text;
    point = point || (c == '.' && p[1] >= '0' && p[1] <= '9');
  }
  if (!beyond_ascii || point || last_digit > last_byte_beyond)
    return -1;
  return last_digit >= 0 ? last_digit + 1 : static_cast<long>(strlen(text));
}

static void tbl_write(FILE *out, const char *text, int field_start) {
  bool guard = field_start && tbl_needs_guard(text);  // its "\\&" is where tbl aligns
  if (guard)
    fputs("\\&", out);
  long mark = field_start && !guard ? tbl_alignment_mark(text) : -1;
  for (const char *p = text;; p++) {
    if (p - text == mark)
      fputs("\\&", out);
    if (!*p)
      break;
    if (*p == '\\')
      fputs("\\(rs", out);  // troff's escape character, printed
    else
      putc(*p == '\n' ? ' ' : *p, out);  // a line break would end the row
  }
}

// Separators the tbl style may use, in order of preference; none of them is
// written by the escapes above ('\\', '&', '(' and letters are).
static const char tbl_separators[] =
    ":|@!^~#$%*+=?/<>[]{}\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f"
    "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f";

static void tbl_mark_used(const char *text, bool used[256]) {
  for (const char *p = text; *p; p++)
    used[static_cast<unsigned char>(*p)] = true;
}

int tbl_separator(int row0, int col0, int row1, int col1) {
  bool used[256] = {};
  for (int r = row0; r <= row1; r++)
    for (int c = col0; c <= col1; c++) {
      const Cell *cell = cell_peek(r, c);
      if (!cell)
        continue;
      if (cell->flags & CELL_VALID) {
        char text[EXPORT_TEXT_SIZE];
        export_number_text(cell, c, text);
        tbl_mark_used(text, used);
      }
      if (cell->label)
        tbl_mark_used(cell->label, used);
    }
  for (const char *p = tbl_separators; *p; p++)
    if (!used[static_cast<unsigned char>(*p)])
      return *p;
  return 0;
}

// --- MIF ---

// A MIF 3.00 string is in FrameRoman: a UTF-8 character is written by its code
// there ("?" when FrameRoman has none), an invalid byte as the ISO 8859-1 character it
// would be. Returns the bytes taken.
static int mif_write_beyond_ascii(FILE *out, const char *p) {
  unsigned cp;
  bool valid;
  int len = utf8_decode(p, strnlen(p, UTF8_MAX_BYTES), &cp, &valid);
  int code = mif_frameroman(valid ? cp : static_cast<unsigned char>(*p));
  if (code)
    fprintf(out, "\\x%02x ", code);
  else
    putc('?', out);
  return len;
}

// Inside <String `...'>: the quotes, '>' and the backslash are escaped; a tab is
// \t; other control characters are written by their code.
void mif_write_string(FILE *out, const char *text) {
  for (const char *p = text; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
    case '\\': fputs("\\\\", out); break;
    case '>': fputs("\\>", out); break;
    case '\'': fputs("\\q", out); break;
    case '`': fputs("\\Q", out); break;
    case '\t': fputs("\\t", out); break;
    default:
      if (c >= 0x80)
        p += mif_write_beyond_ascii(out, p) - 1;
      else if (c < ' ' || c == 0x7f)
        fprintf(out, "\\x%02x ", c);
      else
        putc(c, out);
    }
  }
}

// --- all styles ---

void table_write_text(FILE *out, int style, const char *text, int field_start) {
  switch (style) {
  case TBL_LATEX:
  case TBL_SLATEX:
  case TBL_TEX: tex_write(out, style, text); break;
  case TBL_TBL: tbl_write(out, text, field_start); break;
  case TBL_FRAME: mif_write_string(out, text); break;
  default:  // a line break inside a label would end the record: a blank
    for (const char *p = text; *p; p++)
      putc(*p == '\n' ? ' ' : *p, out);
    break;
  }
}
