// UTF-8 text: decoding one character, display columns, cutting text to a number
// of columns, and letter case. No locale is used.
//
// Text is kept as the bytes it came with. A byte that starts no valid sequence
// (a stray continuation byte, an overlong form, a surrogate, a cut sequence) is one
// character of its own: it is shown as UTF8_REPLACEMENT, one column wide, and
// copied unchanged wherever the text goes. Comparisons of text stay bytewise.
#pragma once
#include <cstddef>

enum { UTF8_REPLACEMENT = 0xFFFD, UTF8_MAX_BYTES = 4 };

// A line break inside a label (read from a CSV file) is shown on the screen and in
// the listing as this mark, one column wide as the break itself counts.
enum { UTF8_BREAK_MARK = 0x21B5 };  // ↵
#define UTF8_BREAK_MARK_TEXT "\xE2\x86\xB5"
// The size of text[0..n) with every LF shown as UTF8_BREAK_MARK.
size_t utf8_marked_size(const char *text, size_t n);
// text[0..n) with every LF made UTF8_BREAK_MARK into out (utf8_marked_size bytes;
// no terminator is added). Returns the size.
size_t utf8_mark_breaks(const char *text, size_t n, char *out);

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

// The simple one-to-one case mappings of the Unicode data (UnicodeData.txt, every
// script); a code point without one is returned unchanged. utf8_title is the
// form that starts a word: the upper case, but for the digraphs (ǆ, ǅ -> ǅ) and
// the few letters whose title form is their own (Georgian).
unsigned utf8_upper(unsigned cp);
unsigned utf8_lower(unsigned cp);
unsigned utf8_title(unsigned cp);
// A lower-case letter (category Ll: ß and ĸ too, which have no upper case).
bool utf8_is_lower(unsigned cp);
// A letter or digit inside a word: ASCII letters and digits, every letter of the
// cased scripts and every combining mark (so that a decomposed accent stays
// inside its word), and the other letters of the Latin, Greek and Cyrillic blocks.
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

// Bytes of the UTF-8 form of s[0..n) read as UTF-8 where it is valid and each
// byte that starts no valid sequence as ISO 8859-1 (n when s is valid UTF-8).
size_t utf8_mixed_size(const char *s, size_t n);
// That form of s[0..n) into out, which has room for utf8_mixed_size(s, n) = m bytes
// (no terminator is added). Returns the size. A text with no valid sequence of
// two bytes or more converts as utf8_from_latin1 does. The conversion may be made
// in place with s at out + (m - n): it writes nothing it has still to read.
size_t utf8_from_mixed(const char *s, size_t n, char *out);
