// Decoding and measuring UTF-8 text: one character at a time, display columns,
// cutting to a number of columns. The width tables are in utf8_width.cpp.
#include "text/utf8.h"
#include <cstring>

// ---- decoding ----

int utf8_decode(const char *s, size_t n, unsigned *cp, bool *valid) {
  const unsigned char *u = reinterpret_cast<const unsigned char *>(s);
  unsigned c = u[0];
  // Bytes that cannot start a character (0x80 to 0xC1, and 0xF5 up) get length 0, which the checks
  // below turn into a failure. The first byte is read before n is looked at, so n must be at least
  // 1.
  int len = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                                   : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (len == 1) {
    *cp = c;
    if (valid) *valid = true;
    return 1;
  }
  unsigned value = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  // A character cut off by the end of the text fails here, and the loop then never reads past n.
  bool ok = len != 0 && static_cast<size_t>(len) <= n;
  for (int i = 1; ok && i < len; i++) {
    ok = (u[i] & 0xC0) == 0x80;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    value = value << 6 | (u[i] & 0x3F);
  }
  // overlong forms, surrogates and code points beyond U+10FFFF
  if (ok)
    ok = !(len == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) &&
         !(len == 4 && (value < 0x10000 || value > 0x10FFFF));
  if (valid) *valid = ok;
  *cp = ok ? value : unsigned(UTF8_REPLACEMENT);
  // A failure consumes one byte, so scanning loops keep moving and can pick up again at the next
  // byte.
  return ok ? len : 1;
}

// Writes up to four bytes and no terminator. Surrogates and values beyond U+10FFFF are not refused
// here.
int utf8_encode(unsigned cp, char *out) {
  unsigned char *u = reinterpret_cast<unsigned char *>(out);
  if (cp < 0x80) {
    u[0] = static_cast<unsigned char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    u[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
    u[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    u[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
    u[1] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
    u[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 3;
  }
  u[0] = static_cast<unsigned char>(0xF0 | cp >> 18);
  u[1] = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
  u[2] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
  u[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  return 4;
}

bool utf8_valid(const char *s, size_t n) {
  for (size_t i = 0; i < n;) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {  // the common case, quickly
      i++;
      continue;
    }
    unsigned cp;
    bool ok;
    i += utf8_decode(s + i, n - i, &cp, &ok);
    if (!ok)
      return false;
  }
  return true;
}

// ---- measuring ----

int utf8_width(const char *s, size_t n) {
  int cols = 0;
  for (size_t i = 0; i < n;) {
    // ASCII counts as one column without a width lookup, control characters included.
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      cols++;
      i++;
      continue;
    }
    unsigned cp;
    i += utf8_decode(s + i, n - i, &cp);
    cols += utf8_char_width(cp);
  }
  return cols;
}

size_t utf8_count(const char *s, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < n; count++) {
    unsigned cp;
    i += utf8_decode(s + i, n - i, &cp);
  }
  return count;
}

// Stops at n when the text holds fewer than k characters; an invalid byte counts as one character.
size_t utf8_char_offset(const char *s, size_t n, size_t k) {
  size_t i = 0;
  for (; i < n && k > 0; k--) {
    unsigned cp;
    i += utf8_decode(s + i, n - i, &cp);
  }
  return i;
}

size_t utf8_prev(const char *s, size_t n, size_t b) {
  if (b == 0)
    return 0;
  // A character is at most 4 bytes: try the starts that could end exactly at b.
  for (size_t back = 2; back <= UTF8_MAX_BYTES && back <= b; back++) {
    unsigned cp;
    bool ok;
    // The sequence must be valid and end exactly at b. With "a" E2 82 AC and b = 4, two back lands
    // on a continuation byte and fails; three back decodes to length 3, giving 1.
    if (utf8_decode(s + b - back, n - (b - back), &cp, &ok) == static_cast<int>(back) && ok)
      return b - back;
  }
  // What precedes b is ASCII or a byte in no valid character, so one byte is the step.
  return b - 1;
}

size_t utf8_whole(const char *s, size_t n) {
  // the lead byte among the last three, with only continuation bytes after it
  for (size_t back = 1; back < UTF8_MAX_BYTES && back <= n; back++) {
    unsigned char c = static_cast<unsigned char>(s[n - back]);
    if ((c & 0xC0) == 0x80)
      continue;
    size_t need = c >= 0xF5 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
    // With "a" E2 82 the lead is two from the end but needs three bytes, so 1 is returned and the
    // partial character is left out.
    return need > back ? n - back : n;
  }
  return n;
}

// ---- columns and bytes ----

size_t utf8_cut(const char *s, size_t n, int cols) {
  int used = 0;
  size_t i = 0;
  while (i < n) {
    unsigned cp;
    int len = utf8_decode(s + i, n - i, &cp);
    int w = utf8_char_width(cp);
    // A wide character that would straddle the limit is left out whole, while zero-width
    // characters after the last one that fits are still taken.
    if (used + w > cols)
      break;
    used += w;
    i += len;
  }
  return i;
}

size_t utf8_col_to_byte(const char *s, size_t n, int col) {
  int at = 0;
  for (size_t i = 0; i < n;) {
    unsigned cp;
    int len = utf8_decode(s + i, n - i, &cp);
    int w = utf8_char_width(cp);
    // A column in the second half of a wide character gives that character's start; zero-width
    // characters are never the answer.
    if (w > 0 && col < at + w)
      return i;
    at += w;
    i += len;
  }
  return n;
}

int utf8_byte_to_col(const char *s, size_t n, size_t b) {
  int col = 0;
  for (size_t i = 0; i < n;) {
    unsigned cp;
    int len = utf8_decode(s + i, n - i, &cp);
    // An offset inside a character gives the column where that character begins.
    if (i + len > b)
      break;
    col += utf8_char_width(cp);
    i += len;
  }
  return col;
}

// ---- ISO 8859-1 ----

size_t utf8_latin1_size(const char *s, size_t n) {
  size_t m = n;
  for (size_t i = 0; i < n; i++)
    m += static_cast<unsigned char>(s[i]) >= 0x80;
  return m;
}

// From the end backwards, so that no byte is overwritten before it is read.
size_t utf8_from_latin1(char *s, size_t n) {
  // The buffer must have room for this grown size, not just n.
  size_t m = utf8_latin1_size(s, n);
  for (size_t i = n, o = m; i > 0;) {
    char bytes[UTF8_MAX_BYTES];
    int len = utf8_encode(static_cast<unsigned char>(s[--i]), bytes);
    o -= len;
    for (int k = 0; k < len; k++)
      s[o + k] = bytes[k];
  }
  return m;
}

size_t utf8_mixed_size(const char *s, size_t n) {
  size_t m = 0;
  for (size_t i = 0; i < n;) {
    unsigned cp;
    bool valid = true;
    int len = utf8_decode(s + i, n - i, &cp, &valid);
    m += valid ? size_t(len) : 2;  // an invalid byte is 0x80 or more: two bytes
    i += size_t(len);
  }
  return m;
}

// Needs utf8_mixed_size bytes in a separate buffer, since the output can run ahead of the input.
size_t utf8_from_mixed(const char *s, size_t n, char *out) {
  size_t o = 0;
  for (size_t i = 0; i < n;) {
    unsigned cp;
    bool valid = true;
    int len = utf8_decode(s + i, n - i, &cp, &valid);
    if (valid) {
      for (int k = 0; k < len; k++)
        out[o++] = s[i + k];
    } else {
      // An invalid byte is taken as ISO 8859-1: a lone E9 becomes C3 A9.
      o += size_t(utf8_encode(static_cast<unsigned char>(s[i]), out + o));
    }
    i += size_t(len);
  }
  return o;
}

size_t utf8_marked_size(const char *text, size_t n) {
  // Each newline is already counted once in n and sizeof includes the terminator, hence the 2
  // taken off below.
  size_t m = n;
  for (size_t i = 0; i < n; i++)
    m += text[i] == '\n' ? sizeof UTF8_BREAK_MARK_TEXT - 2 : 0;
  return m;
}

size_t utf8_mark_breaks(const char *text, size_t n, char *out) {
  size_t o = 0;
  for (size_t i = 0; i < n; i++) {
    if (text[i] != '\n') {
      out[o++] = text[i];
      continue;
    }
    memcpy(out + o, UTF8_BREAK_MARK_TEXT, sizeof UTF8_BREAK_MARK_TEXT - 1);
    o += sizeof UTF8_BREAK_MARK_TEXT - 1;
  }
  return o;
}
