// The scanner of comma- and tab-separated text: one field at a time (RFC 4180
// quoting), a field's value, and which values are numbers. Pure functions of
// their input; csv_cells.cpp walks a whole text with them.
#include <cctype>
#include <cstring>
#include <strings.h>
#include "files/csv.h"
#include "files/exchange_number.h"

// --- fields ---

static bool csv_is_break(char c) { return c == '\n' || c == '\r'; }

// The length of the line break at i (CR LF counts as one), 0 when there is none.
static size_t csv_break_length(const char *text, size_t length, size_t i) {
  if (i >= length || !csv_is_break(text[i]))
    return 0;
  return text[i] == '\r' && i + 1 < length && text[i + 1] == '\n' ? 2 : 1;
}

// What follows a field ending at i: a separator, a line break or the end; anything
// else after a closing quote is an error.
static void csv_end_field(const char *text, size_t length, size_t i, int separator, CsvField *f) {
  if (i >= length) {
    f->next = length;
    f->record_end = 1;
  } else if (text[i] == separator) {
    f->next = i + 1;
  } else if (size_t n = csv_break_length(text, length, i)) {
    f->next = i + n;
    f->record_end = 1;
    f->line_breaks++;
  } else {
    f->error = CSV_AFTER_QUOTE;
    f->next = i;
    f->record_end = 1;
  }
}

// The inside of a quoted field whose opening quote is at pos. False when a tab-
// separated field turns out to be no quoted field (see csv_scan_field).
static bool csv_scan_quoted(const char *text, size_t length, size_t pos, int separator,
                            CsvField *f) {
  size_t i = pos + 1;
  f->quoted = 1;
  f->start = i;
  for (;;) {
    if (i >= length) {
      if (separator == '\t')
        return false;
      f->end = f->next = length;
      f->record_end = 1;
      f->error = CSV_OPEN_QUOTE;
      return true;
    }
    if (text[i] == '"') {
      if (i + 1 < length && text[i + 1] == '"') {
        i += 2;
        continue;
      }
      bool closes = i + 1 >= length || text[i + 1] == separator || csv_is_break(text[i + 1]);
      if (!closes && separator == '\t')
        return false;
      break;
    }
    if (size_t n = csv_break_length(text, length, i)) {
      f->line_breaks++;
      i += n;
      continue;
    }
    i++;
  }
  f->end = i;
  return true;
}

// A field without quotes: up to the separator or the line break.
static CsvField csv_scan_plain(const char *text, size_t length, size_t pos, int separator) {
  CsvField f = {pos, pos, pos, 0, 0, 0, CSV_OK};
  size_t i = pos;
  while (i < length && text[i] != separator && !csv_is_break(text[i]))
    i++;
  f.end = i;
  csv_end_field(text, length, i, separator, &f);
  return f;
}

CsvField csv_scan_field(const char *text, size_t length, size_t pos, int separator) {
  if (pos >= length || text[pos] != '"')
    return csv_scan_plain(text, length, pos, separator);
  CsvField f = {pos, pos, pos, 0, 0, 0, CSV_OK};
  if (!csv_scan_quoted(text, length, pos, separator, &f))
    return csv_scan_plain(text, length, pos, separator);
  if (f.error)
    return f;
  csv_end_field(text, length, f.end + 1, separator, &f);
  return f;
}

size_t csv_field_value(const char *text, const CsvField &field, char *out, int *breaks) {
  size_t n = 0;
  int made = 0;
  for (size_t i = field.start; i < field.end;) {
    if (field.quoted && text[i] == '"') {  // the first of a doubled quote
      out[n++] = '"';
      i += 2;
    } else if (size_t b = csv_break_length(text, field.end, i)) {
      out[n++] = '\n';
      made++;
      i += b;
    } else {
      out[n++] = text[i++];
    }
  }
  out[n] = '\0';
  if (breaks)
    *breaks = made;
  return n;
}

// --- numbers ---

// Digits only, after an optional sign: *digits gets how many, *significant how
// many from the first digit that is not 0 to the last (1e20 written out has one).
static bool csv_is_integer_text(const char *text, size_t length, size_t *digits,
                                size_t *significant) {
  size_t i = length > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  *digits = length - i;
  if (*digits == 0)
    return false;
  size_t first = length, last = 0;
  for (; i < length; i++) {
    if (text[i] < '0' || text[i] > '9')
      return false;
    if (text[i] != '0') {
      first = first < i ? first : i;
      last = i;
    }
  }
  *significant = first < length ? last - first + 1 : 0;
  return true;
}

bool csv_value_is_number(const char *text, size_t length, double *value) {
  double v;
  if (!exchange_number_read(text, length, &v))
    return false;
  size_t digits, significant;
  if (csv_is_integer_text(text, length, &digits, &significant)) {
    const char *first = text + length - digits;
    if (digits > 1 && first[0] == '0')
      return false;  // "007", "08123": a code, kept as written
    if (significant > CSV_NUMBER_DIGITS)
      return false;  // a card number or an identifier: a double would change it
  }
  *value = v == 0 ? 0.0 : v;  // "-0" is 0
  return true;
}

bool csv_value_is_comma_number(const char *text, size_t length, double *value) {
  char copy[64];
  const char *comma = static_cast<const char *>(memchr(text, ',', length));
  if (!comma || length >= sizeof copy || memchr(text, '.', length) ||
      memchr(comma + 1, ',', length - size_t(comma + 1 - text)))
    return false;
  memcpy(copy, text, length);
  copy[comma - text] = '.';
  return csv_value_is_number(copy, length, value);
}

size_t csv_trim_blanks(const char *text, size_t length, size_t *start) {
  size_t a = 0, b = length;
  while (a < b && (text[a] == ' ' || text[a] == '\t'))
    a++;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
    b--;
  *start = a;
  return b - a;
}

// --- the text as a whole ---

int csv_guess_separator(const char *text, size_t length) {
  return memchr(text, '\t', length) ? '\t' : ',';
}

// The fields of each of the first records split at separator: whether every one
// (blank lines aside) has the same number, *most the largest number met. False
// after a quoting error too.
static bool csv_splits_evenly(const char *text, size_t length, int separator, int *most) {
  size_t pos = csv_bom_length(text, length);
  int records = 0, count = -1;
  bool even = true;
  *most = 0;
  while (pos < length && records < CSV_DETECT_RECORDS) {
    int fields = 0;
    bool blank = true;
    CsvField f;
    do {
      f = csv_scan_field(text, length, pos, separator);
      if (f.error)
        return false;
      fields++;
      blank = blank && f.end == f.start && !f.quoted;
      pos = f.next;
    } while (!f.record_end);
    if (blank && fields == 1)
      continue;
    records++;
    if (fields > *most)
      *most = fields;
    if (count >= 0 && fields != count)
      even = false;
    count = fields;
  }
  return even && count >= 2;
}

int csv_detect_separator(const char *text, size_t length, int *first, int *second) {
  static const int candidates[] = {',', ';', '\t'};
  int fitting[3], fits = 0, splitting = 0;
  for (int c : candidates) {
    int most;
    if (csv_splits_evenly(text, length, c, &most))
      fitting[fits++] = c;
    else if (!splitting && most >= 2)
      splitting = c;
  }
  if (fits == 1)
    return fitting[0];
  if (fits > 1) {
    *first = fitting[0];
    *second = fitting[1];
    return 0;
  }
  return splitting ? splitting : ',';
}

int csv_separator_named(const char *text) {
  if (strcasecmp(text, "tab") == 0 || strcmp(text, "\t") == 0)
    return '\t';
  unsigned char c = static_cast<unsigned char>(text[0]);
  if (!c || text[1] || c == '"' || c == '\n' || c == '\r' || c == ' ' || c >= 0x80 ||
      isalnum(c))
    return 0;
  return c;
}

const char *csv_separator_text(int separator) {
  static char text[4];
  if (separator == '\t')
    return "tab";
  text[0] = '"';
  text[1] = char(separator);
  text[2] = '"';
  text[3] = '\0';
  return text;
}

size_t csv_bom_length(const char *text, size_t length) {
  return length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}
