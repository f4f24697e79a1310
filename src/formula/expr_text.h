// Appending text to line_buf at line_pos, which grows to take it (a formula's text
// is never cut). Used by the expression printer and the edit-line builders.
#pragma once

void text_append(const char *text);
void text_appendf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// A whole number in decimal, as "%lld" writes it.
void text_append_int(long long n);
// A number as the command language reads it back: "%.15g" where the number
// scanner reads that back as the same double, else a text it does read back so
// (number_text.h); infinity as 1e999 and NaN as (1e999-1e999).
void text_append_number(double value);
// A string literal that the lexer reads back as text (quotes inside escaped).
void text_append_quoted(const char *text);
