// The picture parser: chooses the section of a picture for a value's sign, turns it
// into tokens (escapes resolved, "," and "%" noted) and cuts it into the integer,
// fraction and exponent pictures. A pure function of its input, apart from the work
// buffer it keeps between calls.
#include <cstring>
#include "format/picture.h"
#include "sheet/sheet.h"

// Token buffer, kept between calls and grown to the needed length plus 40.
static PictureToken *picture_tokens;
static size_t picture_tokens_size;

static void picture_reserve_tokens(size_t count) {
  if (count <= picture_tokens_size)
    return;
  picture_tokens_size = count + 40;
  picture_tokens = static_cast<PictureToken *>(
      zarnxrealloc(picture_tokens, picture_tokens_size * sizeof(PictureToken)));
}

// The first ";" not escaped by "\", or null.
static const char *picture_find_section(const char *picture) {
  for (const char *p = picture; *p; p++) {
    if (*p == '\\') {
      if (!*++p)
        break;
    } else if (*p == ';') {
      return p;
    }
  }
  return nullptr;
}

// Tokens of text[0..len): escaped pairs become literal tokens (a lone "\" at the end
// shows nothing), an unescaped "," is dropped and sets grouping, an unescaped "%"
// is counted and kept. Returns the number of tokens.
static int picture_tokenize(const char *text, size_t len, PictureLayout *layout) {
  int n = 0;
  for (size_t i = 0; i < len; i++) {
    if (text[i] == '\\') {
      if (++i < len)
        picture_tokens[n++] = PictureToken{text[i], 1};
      continue;
    }
    if (text[i] == ',') {
      layout->grouping = 1;
      continue;
    }
    if (text[i] == '%')
      layout->percents++;
    picture_tokens[n++] = PictureToken{text[i], 0};
  }
  return n;
}

// Index of the first unescaped "e"/"E" directly followed by an unescaped "+"/"-",
// or -1.
static int picture_find_exponent(const PictureToken *tokens, int n) {
  for (int i = 0; i + 1 < n; i++)
    if (!tokens[i].escaped && (tokens[i].ch == 'e' || tokens[i].ch == 'E') && !tokens[i + 1].escaped &&
        (tokens[i + 1].ch == '+' || tokens[i + 1].ch == '-'))
      return i;
  return -1;
}

static int picture_find_point(const PictureToken *tokens, int n) {
  for (int i = 0; i < n; i++)
    if (!tokens[i].escaped && tokens[i].ch == '.')
      return i;
  return -1;
}

// Counts the digit positions at the start of the fraction picture (escaped
// characters are skipped over) and the "#" after the last "0" among them.
static void picture_count_fraction(PictureLayout *layout) {
  int digits = 0, hashes = 0;
  for (int i = 0; i < layout->fraction_len; i++) {
    const PictureToken &token = layout->fraction[i];
    if (token.escaped)
      continue;
    if (!picture_is_digit(token))
      break;
    digits++;
    hashes = token.ch == '#' ? hashes + 1 : 0;
  }
  layout->fraction_digits = digits;
  layout->trim_zeros = hashes;
}

static int picture_any_digit(const PictureToken *tokens, int n) {
  for (int i = 0; i < n; i++)
    if (picture_is_digit(tokens[i]))
      return 1;
  return 0;
}

// Cuts the main tokens at the exponent and at the point.
static void picture_cut(int n, PictureLayout *layout) {
  int e = picture_find_exponent(picture_tokens, n);
  if (e >= 0) {
    layout->exponent_letter = picture_tokens[e].ch;
    layout->exponent_sign = picture_tokens[e + 1].ch;
    layout->exponent = picture_tokens + e + 2;
    layout->exponent_len = n - e - 2;
    n = e;
  }
  layout->has_digit_position = picture_any_digit(picture_tokens, n);
  int point = picture_find_point(picture_tokens, n);
  layout->integer = picture_tokens;
  layout->integer_len = point >= 0 ? point : n;
  if (point >= 0) {
    layout->has_point = 1;
    layout->fraction = picture_tokens + point + 1;
    layout->fraction_len = n - point - 1;
    picture_count_fraction(layout);
  }
}

void picture_parse(const char *picture, int negative, PictureLayout *layout) {
  *layout = PictureLayout{};
  const char *part = picture;
  size_t len = strlen(picture);
  if (const char *section = picture_find_section(picture)) {
    if (negative) {
      layout->negative_section = 1;
      part = section + 1;
      len = strlen(part);
    } else {
      len = section - picture;
    }
  }
  picture_reserve_tokens(len + 1);
  int n = picture_tokenize(part, len, layout);
  picture_cut(n, layout);
}
