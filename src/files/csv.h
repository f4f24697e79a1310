// Comma- and tab-separated text: the field scanner (csv_scan.cpp), putting the
// fields of a text into cells (csv_cells.cpp), loading .csv and .tsv files
// (csv_load.cpp) and writing a range as such text (csv_write.cpp). The window's
// paste and copy use csv_put_text and csv_range_text as the file code does.
#pragma once
#include <cstddef>
#include <cstdio>

// What can be wrong with a text; ORDER csv_error_texts (csv_cells.cpp).
enum {
  CSV_OK = 0,
  CSV_OPEN_QUOTE,   // a quoted field runs to the end of the text
  CSV_AFTER_QUOTE,  // something other than a separator or line break follows a closing quote
  CSV_NUL,          // a NUL byte: not text
  CSV_TOO_WIDE,     // a field would land right of column ZZ
  CSV_TOO_LONG,     // a field would land below the last row the table can have
};

// --- the scanner (pure functions of their input) ---

// One field found by csv_scan_field. Quoted fields follow RFC 4180: the field's
// bytes lie inside the quotes and a doubled quote stands for one. A record ends
// at LF, CR LF, a lone CR, or the end of the text. With a tab as the separator a
// quote opens a quoted field only when the field starts with it and a quote of
// its own closes it right before a tab, a line break or the end; otherwise (quotes
// in prose: "Hi," she said) the field is text up to the next tab or line break.
struct CsvField {
  size_t start, end;  // the field's raw bytes: text[start] up to text[end] (excluded)
  size_t next;        // where the next field (or record) starts
  int quoted;         // 1: the bytes are a quoted field's inside
  int record_end;     // 1: the field is the last of its record
  int line_breaks;    // line breaks passed inside the field and after it
  int error;          // CSV_OK, CSV_OPEN_QUOTE or CSV_AFTER_QUOTE
};

// The field at pos of text[0..length); at pos == length an empty last field.
CsvField csv_scan_field(const char *text, size_t length, size_t pos, int separator);

// The field's value into out, which holds at least end - start bytes plus the
// NUL: doubled quotes undone, every line break inside (LF, CR LF or CR) made one
// LF, which a label keeps. Returns the value's length; *breaks (may be null) gets
// the number of line breaks.
size_t csv_field_value(const char *text, const CsvField &field, char *out, int *breaks);

// Whether a field's value (text[0..length)) is a number, and its value in *value:
// what exchange_number_read takes (an optional sign, digits with at most one '.',
// an optional exponent), correctly rounded, except a text of digits alone that
// starts with a 0 ("007", "08123") or has more than CSV_NUMBER_DIGITS significant
// digits (a card number; the zeros after the last other digit do not count, so
// 10^20 written out is a number): those are codes, kept as written. "-0" is 0. Everything else --
// blanks, "1,5", "0x10", "inf", "1e", "=1+2", "1e400" -- is not a number.
bool csv_value_is_number(const char *text, size_t length, double *value);
// csv_value_is_number of the text with its one comma read as the decimal point
// ("-1,5", "0,25e3"); false for a text with a point, no comma or more than one.
bool csv_value_is_comma_number(const char *text, size_t length, double *value);
// Significant digits a whole number may have and still be a number: a double
// holds every whole number of 15 digits exactly, and not every one of 16.
enum { CSV_NUMBER_DIGITS = 15 };
// The length of text[0..length) without the blanks (spaces and tabs) at either
// end, and in *start where it begins: an unquoted field is a number when this
// part of it is.
size_t csv_trim_blanks(const char *text, size_t length, size_t *start);

// The separator of pasted text: a tab when one occurs in it, else a comma.
int csv_guess_separator(const char *text, size_t length);

// The records examined to find a file's separator.
enum { CSV_DETECT_RECORDS = 20 };
// The separator of a .csv file's text, found from its first CSV_DETECT_RECORDS
// records (quotes respected; blank lines and a byte order mark skipped): of comma,
// semicolon and tab, the one that splits every record into the same number of
// fields, two or more. When none does, the first of them that splits any record
// (ragged rows), else a comma. 0 when more than one does: the text does not say
// (a semicolon file of decimal commas without a header), and *first and *second
// get the two first found.
int csv_detect_separator(const char *text, size_t length, int *first, int *second);
// The separator a user names: "tab" (any case) or one byte that is neither a
// quote, a line break, a blank, a letter nor a digit (",", ";", "|"). 0 otherwise.
int csv_separator_named(const char *text);
// A separator as the user reads it: "tab" or the character in quotes.
const char *csv_separator_text(int separator);

// The length of a UTF-8 byte order mark at the start of text (3), else 0.
size_t csv_bom_length(const char *text, size_t length);

// --- into cells ---

// What csv_put_text found and did.
struct CsvResult {
  int error;         // CSV_*; nothing was changed unless CSV_OK
  int line;          // line of the text (from 1) where the error lies
  int rows, cols;    // extent of the records read (rows) and their widest (cols)
  int cells;         // cells changed
  int locked;        // fields not placed because their cell is locked
  int locked_row, locked_col;  // the first of them
  int breaks;        // line breaks inside fields, kept in their labels
  size_t longest;    // bytes of the longest field, as the check found them
};

// Puts the fields of text (a UTF-8 byte order mark at the start is skipped) into
// the cells from (row, col) rightwards and down. The whole text is checked first:
// on an error nothing changes. Then a field that csv_value_is_number accepts (an
// unquoted one without the blanks around it) becomes that number, any other
// non-empty field a left-aligned label of its bytes as written (a leading '=' or
// '@' is text too), each replacing what its cell held; an empty field leaves its
// cell as it was, and a locked cell is skipped. 0 done, -1 on an error (result
// says which and where).
int csv_put_text(const char *text, size_t length, int separator, int row, int col,
                 CsvResult *result);
// Only the check of csv_put_text: 0 when the text would go in, else -1 (result
// says why); also the extent (rows, cols). Changes nothing.
int csv_check_text(const char *text, size_t length, int separator, int row, int col,
                   CsvResult *result);
// The placing of csv_put_text for a text that csv_check_text passed with these
// arguments into *result (which it goes on filling): the text is not checked again.
void csv_put_checked(const char *text, size_t length, int separator, int row, int col,
                     CsvResult *result);
// The error's words, for a message such as "%s (line %d of file \"%s\")".
const char *csv_error_text(int error);

// --- files ---

// A file's text (from zarnxmalloc, NUL-terminated at *length) in UTF-8: a text
// that is not valid UTF-8 and has no byte order mark was written as ISO 8859-1 and
// is converted whole, the buffer reallocated (*length grows). Returns the buffer,
// or null (the text freed, errno ENOMEM) when memory for the conversion is short.
char *csv_text_to_utf8(char *text, size_t *length);
// ',' for a name ending in ".csv", '\t' for ".tsv" (any case), else 0.
int csv_file_separator(const char *name);
// Loads a .csv or .tsv file for load_file (path resolved, not yet "~"-expanded):
// a replacing load (get) into the emptied sheet from A0, a merge from the cursor.
// False when nothing was loaded (the reason shown). Such a file never becomes the
// current database: saving there would replace the data with command lines.
bool csv_load_file(const char *path, int replace, int separator);

// --- writing ---

// The rectangle as records of fields, one line (ending in LF) per row: numbers
// (formulas by value) as exchange_number_text writes them, labels as they are, error
// cells and empty slots as empty fields; quoted only when a field holds the
// separator, a quote, a CR or an LF, starts with a byte order mark, or starts or
// ends with a blank. A cell
// with both writes its number.
void csv_write_range(FILE *out, int row0, int col0, int row1, int col1, int separator);
// The same text in a new NUL-terminated buffer from zarnxmalloc (the caller frees
// it with zarnxfree); *length gets its length.
char *csv_range_text(int row0, int col0, int row1, int col1, int separator, size_t *length);
