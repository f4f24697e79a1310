// The scanner of comma- and tab-separated text: one field at a time (RFC 4180
// quoting), a field's value, and which values are numbers. Pure functions of
// their input; csv_cells.cpp walks a whole text with them.
#include <cmath>
#include <cstring>
#include "files/csv.h"
#include "formula/lexer.h"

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

// The inside of a quoted field whose opening quote is at pos.
static void csv_scan_quoted(const char *text, size_t length, size_t pos, CsvField *f) {
  size_t i = pos + 1;
  f->quoted = 1;
  f->start = i;
  for (;;) {
    if (i >= length) {
      f->end = f->next = length;
      f->record_end = 1;
      f->error = CSV_OPEN_QUOTE;
      return;
    }
    if (text[i] == '"') {
      if (i + 1 < length && text[i + 1] == '"') {
        i += 2;
        continue;
      }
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
}

CsvField csv_scan_field(const char *text, size_t length, size_t pos, int separator) {
  CsvField f = {pos, pos, pos, 0, 0, 0, CSV_OK};
  if (pos < length && text[pos] == '"') {
    csv_scan_quoted(text, length, pos, &f);
    if (f.error)
      return f;
    csv_end_field(text, length, f.end + 1, separator, &f);
    return f;
  }
  size_t i = pos;
  while (i < length && text[i] != separator && !csv_is_break(text[i]))
    i++;
  f.end = i;
  csv_end_field(text, length, i, separator, &f);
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
      out[n++] = ' ';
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

static bool csv_is_digit(char c) { return c >= '0' && c <= '9'; }

// The end of the digits from i; *count gets how many there were.
static size_t csv_skip_digits(const char *text, size_t i, int *count) {
  size_t start = i;
  while (csv_is_digit(text[i]))
    i++;
  *count += int(i - start);
  return i;
}

// The shape of a number: [sign] digits ['.' digits] [e [sign] digits], with at
// least one digit before the exponent and one in it.
static bool csv_has_number_shape(const char *text, size_t length) {
  size_t i = 0;
  int digits = 0, exponent_digits = 0;
  if (text[i] == '+' || text[i] == '-')
    i++;
  i = csv_skip_digits(text, i, &digits);
  if (text[i] == '.')
    i = csv_skip_digits(text, i + 1, &digits);
  if (digits == 0)
    return false;
  if (text[i] == 'e' || text[i] == 'E') {
    i++;
    if (text[i] == '+' || text[i] == '-')
      i++;
    i = csv_skip_digits(text, i, &exponent_digits);
    if (exponent_digits == 0)
      return false;
  }
  return i == length;
}

bool csv_value_is_number(const char *text, size_t length, double *value) {
  if (length == 0 || !csv_has_number_shape(text, length))
    return false;
  double v = 0.0;
  if (scan_number(text, &v) != text + length || !std::isfinite(v))
    return false;
  *value = v;
  return true;
}

// --- the text as a whole ---

int csv_guess_separator(const char *text, size_t length) {
  return memchr(text, '\t', length) ? '\t' : ',';
}

size_t csv_bom_length(const char *text, size_t length) {
  return length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}
