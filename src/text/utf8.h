// UTF-8 text: decoding one character, display columns, cutting text to a number
// of columns, and letter case for Latin, Greek and Cyrillic. No locale is used.
//
// Text is kept as the bytes it came with. A byte that starts no valid sequence
// (a stray continuation byte, an overlong form, a surrogate, a cut sequence) is one
// character of its own: it is shown as UTF8_REPLACEMENT, one column wide, and
// copied unchanged wherever the text goes. Comparisons of text stay bytewise.
#pragma once
#include <cstddef>

enum { UTF8_REPLACEMENT = 0xFFFD, UTF8_MAX_BYTES = 4 };

// One character at s, with n > 0 bytes available: returns how many bytes it takes
// (1 to 4) and puts its code point in *cp. An invalid byte takes 1 and gives
// UTF8_REPLACEMENT with *valid (when not null) set to false.
int utf8_decode(const char *s, size_t n, unsigned *cp, bool *valid = nullptr);
// The UTF-8 form of code point cp (below 0x110000) in out; returns its length.
int utf8_encode(unsigned cp, char *out);
// Whether s[0..n) is all valid UTF-8.
bool utf8_valid(const char *s, size_t n);

// Display columns of one code point: 0 for combining marks and other zero-width
// characters, 2 for East Asian wide and fullwidth ones, 1 for everything else
// (control characters included, as before).
int utf8_char_width(unsigned cp);
// Display columns of s[0..n).
int utf8_width(const char *s, size_t n);
// Characters (code points; each invalid byte counts one) in s[0..n).
size_t utf8_count(const char *s, size_t n);
// Byte offset of character number k (from 0) of s[0..n), or n when it has fewer.
size_t utf8_char_offset(const char *s, size_t n, size_t k);

// Bytes of the longest start of s[0..n) that fits in cols columns; the
// zero-width characters that follow the last one taken stay with it. A wide
// character that would need one more column than is left is not taken.
size_t utf8_cut(const char *s, size_t n, int cols);
// Byte offset of the character that covers column col of s[0..n) (the one that
// starts there or, for the second half of a wide character, its start); n when
// the text is narrower.
size_t utf8_col_to_byte(const char *s, size_t n, int col);
// Column at which the character at byte offset b of s[0..n) starts (b is moved
// back to the start of the character it falls in).
int utf8_byte_to_col(const char *s, size_t n, size_t b);
// n, less the bytes of a character cut short at the end of s[0..n) (a start of a
// valid sequence that the end interrupts).
size_t utf8_whole(const char *s, size_t n);
// Start of the character before byte offset b (0 when b is 0).
size_t utf8_prev(const char *s, size_t n, size_t b);

// ---- letter case (utf8_case.cpp) ----

// Simple one-to-one case mappings of ASCII, Latin-1, Latin Extended-A and the
// common ranges of Latin Extended-B and Additional, Greek and Cyrillic; other code
// points are returned unchanged.
unsigned utf8_upper(unsigned cp);
unsigned utf8_lower(unsigned cp);
bool utf8_is_lower(unsigned cp);
// A letter or digit of the scripts above (combining marks count, so that a
// decomposed accent stays inside its word).
bool utf8_is_alnum(unsigned cp);
// A letter or digit of Chinese, Japanese or Korean (ideographs, kana, Hangul, the
// fullwidth Latin letters and digits). Kept apart from utf8_is_alnum, whose
// words decide the letters @capital raises.
bool utf8_is_cjk_letter(unsigned cp);

// ---- ISO 8859-1 ----

// Bytes of the UTF-8 form of s[0..n) read as ISO 8859-1.
size_t utf8_latin1_size(const char *s, size_t n);
// Converts s[0..n), read as ISO 8859-1, to UTF-8 in place; s must have room for
// utf8_latin1_size(s, n) bytes. Returns that size.
size_t utf8_from_latin1(char *s, size_t n);
