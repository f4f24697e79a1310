// The picture language split into its pieces: shared by the picture parser
// (picture_parse.cpp) and the picture formatter (picture.cpp) only.
#pragma once

// One picture character; escaped is 1 when a "\" stood before it, which makes it
// literal text whatever it is.
struct PictureToken {
  char ch;
  char escaped;
};

// The chosen section of a picture, cut into its integer, fraction and exponent
// pictures. The token pointers point into the parser's work buffer and stay valid
// until the next picture_parse.
struct PictureLayout {
  const PictureToken *integer;   // before the point (or the whole main picture)
  int integer_len;
  const PictureToken *fraction;  // after the point; only when has_point
  int fraction_len;
  const PictureToken *exponent;  // after "e+" / "e-"; only when exponent_letter
  int exponent_len;
  int has_point;
  char exponent_letter;  // 'e' or 'E', 0 when the picture has no exponent
  char exponent_sign;    // '+' (sign always shown) or '-' (only when negative)
  int grouping;          // a "," was seen: group integer digits by three
  int percents;          // number of "%" (each multiplies the value by 100)
  int negative_section;  // the value is negative and the picture has a ";" part for it
  int fraction_digits;   // digit positions at the start of the fraction picture
  int trim_zeros;        // "#" after the last "0" among them
  int has_digit_position;  // the main picture has a "#" or "0"
};

// Splits picture for a value that is negative (1) or not (0). Never fails.
void picture_parse(const char *picture, int negative, PictureLayout *layout);

// 1 when the token is an unescaped "#" or "0".
inline int picture_is_digit(const PictureToken &token) {
  return !token.escaped && (token.ch == '#' || token.ch == '0');
}
