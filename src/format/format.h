// Number formats: the column format kinds and the per-cell picture language.
#pragma once

// Column format kinds (CellTable::col_format).
enum { FMT_FIXED = 0, FMT_SCIENTIFIC = 1, FMT_ENGINEERING = 2, FMT_DATE = 3, FMT_ENG_EXPONENT = 4 };

// 0 (buf untouched) when buflen < width, else 1 with the text in buf.
int format_column_value(int kind, int width, int precision, double value, char *buf, int buflen);
// 1 when the text was made and fits in buflen with its terminator; 0 otherwise (buf
// untouched). A null picture returns 1 and leaves buf untouched.
int format_picture(const char *picture, double value, char *buf, int buflen);
