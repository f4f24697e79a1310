// The UTF-8 text module: decoding with invalid bytes kept, display widths, cutting
// to columns, columns and bytes, and letter case of Latin, Greek and Cyrillic.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstdio>
#include <vector>
#include <cstring>
#include <string>
#include "text/utf8.h"

namespace {

// Lengths are in bytes, not characters: "\xc3\xa9" gives 2. The count stops at the first zero
// byte, so a table row cannot hold U+0000.
size_t len(const char *s) { return strlen(s); }

// Each invalid row expects one byte consumed and UTF8_REPLACEMENT, however long the broken form
// is. A caller that steps by the result then moves on and meets the next byte on its own: "\xe9t"
// yields a replacement, then a plain t.
TEST(Utf8, DecodesOneCharacterAndRefusesInvalidForms) {
  struct { const char *name; const char *text; int bytes; unsigned cp; bool valid; } cases[] = {
      {"ASCII", "A", 1, 'A', true},
      {"Latin-1 range", "\xc3\xa9", 2, 0xE9, true},
      {"euro sign", "\xe2\x82\xac", 3, 0x20AC, true},
      {"CJK", "\xe4\xb8\xad", 3, 0x4E2D, true},
      {"four bytes", "\xf0\x9f\x98\x80", 4, 0x1F600, true},
      {"last code point", "\xf4\x8f\xbf\xbf", 4, 0x10FFFF, true},
      {"stray continuation byte", "\x80", 1, UTF8_REPLACEMENT, false},
      {"Latin-1 byte before ASCII", "\xe9t", 1, UTF8_REPLACEMENT, false},
      {"overlong slash", "\xc0\xaf", 1, UTF8_REPLACEMENT, false},
      {"overlong three bytes", "\xe0\x80\xaf", 1, UTF8_REPLACEMENT, false},
      {"surrogate", "\xed\xa0\x80", 1, UTF8_REPLACEMENT, false},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", 1, UTF8_REPLACEMENT, false},
      {"cut sequence", "\xe2\x82", 1, UTF8_REPLACEMENT, false},
      {"0xFF", "\xff", 1, UTF8_REPLACEMENT, false},
  };
  for (auto &c : cases) {
    unsigned cp = 0;
    // Starts as the opposite of the expected answer, so a decode that never writes the flag fails
    // the row instead of passing by luck.
    bool valid = !c.valid;
    EXPECT_EQ(utf8_decode(c.text, len(c.text), &cp, &valid), c.bytes) << c.name;
    EXPECT_EQ(cp, c.cp) << c.name;
    EXPECT_EQ(valid, c.valid) << c.name;
    // utf8_decode looks at the first character only, while utf8_valid judges the whole text. The
    // length condition keeps the two expectations apart, should a row have more text after a valid
    // first character.
    EXPECT_EQ(utf8_valid(c.text, len(c.text)), c.valid && len(c.text) == size_t(c.bytes)) << c.name;
  }
}

TEST(Utf8, EncodingRoundTrips) {
  // Most of these sit where the encoded length changes: 0x7F is the last one-byte value and 0x80
  // the first of two bytes, 0x7FF and 0x800 part two from three, 0x10000 is the first of four and
  // 0x10FFFF the last code point there is.
  for (unsigned cp : {0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFDu, 0x10000u, 0x10FFFFu}) {
    // The buffer has room for one character and no terminator, so the decode is bounded by the
    // length the encoder returned.
    char buf[UTF8_MAX_BYTES];
    int n = utf8_encode(cp, buf);
    unsigned back = 0;
    bool valid = false;
    EXPECT_EQ(utf8_decode(buf, n, &back, &valid), n) << cp;
    EXPECT_TRUE(valid) << cp;
    EXPECT_EQ(back, cp);
  }
}

TEST(Utf8, DisplayWidthCountsColumns) {
  // Columns and characters are counted apart: "Cafe" with a combining acute is 5 characters in 4
  // columns, and two ideographs are 2 characters in 4 columns. Some literals are split because a
  // hexadecimal escape takes every hex digit that follows: "\xac5" would be read as one escape.
  struct { const char *name; const char *text; int width; size_t chars; } cases[] = {
      {"ASCII", "Total", 5, 5},
      {"Latin-1 range", "Caf\xc3\xa9", 4, 4},
      {"euro", "\xe2\x82\xac" "5", 2, 2},
      {"Greek", "\xce\xb1\xce\xb2\xce\xb3", 3, 3},
      {"combining acute joins the e", "Cafe\xcc\x81", 4, 5},
      {"CJK takes two columns each", "\xe4\xb8\xad\xe6\x96\x87", 4, 2},
      {"Hangul syllable", "\xea\xb0\x80", 2, 1},
      {"fullwidth A", "\xef\xbc\xa1", 2, 1},
      {"invalid bytes: one column each", "a\xe9\xff", 3, 3},
      {"zero-width space", "a\xe2\x80\x8b" "b", 2, 3},
      {"empty", "", 0, 0},
  };
  for (auto &c : cases) {
    EXPECT_EQ(utf8_width(c.text, len(c.text)), c.width) << c.name;
    EXPECT_EQ(utf8_count(c.text, len(c.text)), c.chars) << c.name;
  }
  EXPECT_EQ(utf8_char_width('\t'), 1);  // control characters keep their one column
  EXPECT_EQ(utf8_char_width(0x300), 0);
  EXPECT_EQ(utf8_char_width(0x3000), 2);  // ideographic space
  EXPECT_EQ(utf8_char_width(0x303F), 1);  // half-fill space is narrow
  EXPECT_EQ(utf8_char_width(0x1F600), 2);
  EXPECT_EQ(utf8_char_width(0x20000), 2);
  EXPECT_EQ(utf8_char_width(0xE0100), 0);  // variation selector
}

TEST(Utf8, CutKeepsWholeCharactersAndTheirMarks) {
  // The cut is a byte count, and kept is the prefix of that length. A mark of width 0 is still
  // taken once the columns are used up, so e with its acute fits in 1 column. A wide character is
  // never halved: after a, the ideograph would need columns 2 and 3, so a cut at 2 keeps only the
  // a.
  struct { const char *name; const char *text; int cols; const char *kept; } cases[] = {
      {"ASCII", "abcdef", 3, "abc"},
      {"wider than the text", "abc", 10, "abc"},
      {"no columns", "abc", 0, ""},
      {"two-byte letters", "\xc3\xa9\xc3\xa8\xc3\xaa", 2, "\xc3\xa9\xc3\xa8"},
      {"a mark stays with its letter", "e\xcc\x81x", 1, "e\xcc\x81"},
      {"a wide character that does not fit", "a\xe4\xb8\xad", 2, "a"},
      {"a wide character that fits", "a\xe4\xb8\xad", 3, "a\xe4\xb8\xad"},
      {"invalid bytes are cut like characters", "\xe9\xe9\xe9", 2, "\xe9\xe9"},
      {"a cut sequence counts per byte", "\xe2\x82x", 2, "\xe2\x82"},
  };
  for (auto &c : cases)
    EXPECT_EQ(std::string(c.text, utf8_cut(c.text, len(c.text), c.cols)), c.kept) << c.name;
}

TEST(Utf8, ColumnsAndBytes) {
  // a, é (2 bytes), 中 (3 bytes, 2 columns), combining acute (0 columns), b
  const char *t = "a\xc3\xa9\xe4\xb8\xad\xcc\x81" "b";
  // The characters start at bytes 0, 1, 3, 6 and 8, and n is 1 + 2 + 3 + 2 + 1 = 9. The tables
  // below all rest on these offsets.
  size_t n = len(t);
  // Columns 2 and 3 are the two halves of the wide character, so both give its first byte, 3.
  // Column 4 gives byte 8, not 6, because the mark at 6 belongs to the character before it. A
  // column past the end gives n.
  struct { int col; size_t byte; } to_byte[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 8}, {5, n}, {99, n}};
  for (auto &c : to_byte)
    EXPECT_EQ(utf8_col_to_byte(t, n, c.col), c.byte) << "column " << c.col;
  // A byte inside a character gives the column where that character starts: byte 2 gives 1 and
  // byte 4 gives 2. Bytes 6 and 8 both give 4, since the mark between them adds no column.
  struct { size_t byte; int col; } to_col[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {6, 4}, {8, 4}, {9, 5}};
  for (auto &c : to_col)
    EXPECT_EQ(utf8_byte_to_col(t, n, c.byte), c.col) << "byte " << c.byte;
  // Stepping back goes by code point, not by column: from 8 it stops at the mark at 6, then at 3.
  // At the start it stays at 0.
  struct { size_t from, prev; } prev[] = {{0, 0}, {1, 0}, {3, 1}, {6, 3}, {8, 6}, {9, 8}};
  for (auto &c : prev)
    EXPECT_EQ(utf8_prev(t, n, c.from), c.prev) << "from " << c.from;
  EXPECT_EQ(utf8_prev("a\xa9\xa9", 3, 3), 2u);  // stray continuation bytes step one at a time
  EXPECT_EQ(utf8_char_offset(t, n, 2), 3u);
  // Only an unfinished sequence at the end is left out, as when a read stops in the middle of a
  // character: "a\xe2\x82" gives 1. Bytes that no further input could complete, such as 0xFF or
  // stray continuation bytes, stay counted.
  struct { const char *text; size_t whole; } cut[] = {
      {"ab", 2}, {"a\xc3", 1}, {"a\xc3\xa9", 3}, {"a\xe2\x82", 1}, {"a\xf0\x9f\x98", 1},
      {"a\xf0\x9f\x98\x80", 5}, {"\xa9\xa9", 2}, {"a\xff", 2}, {"", 0}};
  for (auto &c : cut)
    EXPECT_EQ(utf8_whole(c.text, len(c.text)), c.whole) << c.text;
  // The text has 5 characters, so index 9 is past them and gives the length.
  EXPECT_EQ(utf8_char_offset(t, n, 9), n);
}

TEST(Utf8, LetterCase) {
  struct { const char *name; unsigned lower, upper; } pairs[] = {
      {"ASCII", 'a', 'A'},           {"e acute", 0xE9, 0xC9},     {"thorn", 0xFE, 0xDE},
      {"y diaeresis", 0xFF, 0x178},  {"a macron", 0x101, 0x100},  {"l stroke", 0x142, 0x141},
      {"z caron", 0x17E, 0x17D},     {"alpha", 0x3B1, 0x391},     {"omega", 0x3C9, 0x3A9},
      {"alpha tonos", 0x3AC, 0x386}, {"omicron tonos", 0x3CC, 0x38C}, {"omega tonos", 0x3CE, 0x38F},
      {"be", 0x431, 0x411},          {"ya", 0x44F, 0x42F},        {"io", 0x451, 0x401},
      {"ukrainian ie", 0x454, 0x404}, {"ghe upturn", 0x491, 0x490}, {"a dot below", 0x1EA1, 0x1EA0},
  };
  for (auto &p : pairs) {
    EXPECT_EQ(utf8_upper(p.lower), p.upper) << p.name;
    EXPECT_EQ(utf8_lower(p.upper), p.lower) << p.name;
    EXPECT_TRUE(utf8_is_lower(p.lower)) << p.name;
    EXPECT_FALSE(utf8_is_lower(p.upper)) << p.name;
    EXPECT_TRUE(utf8_is_alnum(p.lower) && utf8_is_alnum(p.upper)) << p.name;
  }
  // These mappings do not return to where they began, or have no counterpart. Final sigma goes up
  // to 0x3A3, which comes down as 0x3C3, so they cannot be checked as pairs.
  struct { const char *name; unsigned from, upper, lower; } one_way[] = {
      {"final sigma", 0x3C2, 0x3A3, 0x3C2}, {"dotless i", 0x131, 'I', 0x131},
      {"capital I dot", 0x130, 0x130, 'i'}, {"long s", 0x17F, 'S', 0x17F},
      {"sharp s has no single capital", 0xDF, 0xDF, 0xDF}, {"capital sharp s", 0x1E9E, 0x1E9E, 0xDF},
      {"multiplication sign", 0xD7, 0xD7, 0xD7}, {"division sign", 0xF7, 0xF7, 0xF7},
      {"digit", '7', '7', '7'}, {"CJK", 0x4E2D, 0x4E2D, 0x4E2D},
  };
  for (auto &c : one_way) {
    EXPECT_EQ(utf8_upper(c.from), c.upper) << c.name;
    EXPECT_EQ(utf8_lower(c.from), c.lower) << c.name;
  }
  EXPECT_EQ(utf8_lower('I'), unsigned('i'));
  EXPECT_EQ(utf8_lower(0x3A3), 0x3C3u);
  // Lower case is not the same as having a capital: sharp s maps to itself in utf8_upper and is
  // still a lower-case letter.
  EXPECT_TRUE(utf8_is_lower(0xDF));
  EXPECT_FALSE(utf8_is_alnum(0xD7));
  EXPECT_FALSE(utf8_is_alnum('\''));
  EXPECT_TRUE(utf8_is_alnum(0x301));  // a combining mark stays inside its word
  // The class is narrower than utf8_is_alnum: Latin letters are refused, but their fullwidth forms
  // and fullwidth digits are accepted, while CJK punctuation is not.
  struct { const char *name; unsigned cp; bool letter; } cjk[] = {
      {"ideograph", 0x65E5, true},   {"hiragana", 0x306E, true},       {"katakana", 0x30C6, true},
      {"prolonged sound mark", 0x30FC, true}, {"hangul syllable", 0xD55C, true},
      {"fullwidth A", 0xFF21, true}, {"fullwidth digit", 0xFF15, true},
      {"ideographic comma", 0x3001, false}, {"ideographic full stop", 0x3002, false},
      {"fullwidth comma", 0xFF0C, false}, {"Latin letter", 'a', false}, {"e acute", 0xE9, false},
  };
  for (auto &c : cjk)
    EXPECT_EQ(utf8_is_cjk_letter(c.cp), c.letter) << c.name;
}

TEST(Utf8, Latin1ConvertsInPlace) {
  // The array is larger than its text because the conversion grows it where it lies: of the 6
  // bytes, the 4 above 0x7F become two each, which makes 10.
  char text[16] = "\xe9t\xe9 \xa0\xff";
  size_t n = strlen(text);
  EXPECT_EQ(utf8_latin1_size(text, n), 10u);
  EXPECT_EQ(utf8_from_latin1(text, n), 10u);
  EXPECT_EQ(std::string(text, 10), "\xc3\xa9t\xc3\xa9 \xc2\xa0\xc3\xbf");
  char ascii[8] = "plain";
  EXPECT_EQ(utf8_from_latin1(ascii, 5), 5u);
  EXPECT_STREQ(ascii, "plain");
}

// Every code point against the Unicode data itself (Debian's unicode-data): the
// simple upper-, lower- and title-case fields, and category Ll for lower case.
TEST(Utf8, CaseOfEveryCodePointIsTheUnicodeDatas) {
  const char *path = "/usr/share/unicode/UnicodeData.txt";
  FILE *in = fopen(path, "r");
  if (!in)
    GTEST_SKIP() << path << " is missing (package unicode-data)";
  char line[512];
  int checked = 0, wrong = 0, lgc_letters = 0;
  while (fgets(line, sizeof line, in)) {
    // Empty fields are kept, because the fields are known by position. The last one has no
    // semicolon after it and is added after the loop.
    std::vector<std::string> f;
    std::string field;
    for (const char *p = line; *p && *p != '\n'; p++) {
      if (*p == ';') {
        f.push_back(field);
        field.clear();
      } else {
        field += *p;
      }
    }
    f.push_back(field);
    ASSERT_GE(f.size(), 15u) << line;
    unsigned cp = unsigned(strtoul(f[0].c_str(), nullptr, 16));
    if (f[1].find(", First>") != std::string::npos || f[1].find(", Last>") != std::string::npos)
      continue;  // ranges of ideographs and the like: no case
    auto field_or = [&](int i, unsigned fallback) {
      return f[i].empty() ? fallback : unsigned(strtoul(f[i].c_str(), nullptr, 16));
    };
    // An empty field means the character maps to itself, except that an empty title field means
    // the upper-case form. For U+0061 the lower-case field is empty, so lower is 0x61.
    unsigned upper = field_or(12, cp), lower = field_or(13, cp), title = field_or(14, upper);
    bool ok = utf8_upper(cp) == upper && utf8_lower(cp) == lower && utf8_title(cp) == title &&
              utf8_is_lower(cp) == (f[2] == "Ll");
    // Only the cased letters (Lu, Ll and Lt) must be alphanumeric here; Lo and Lm are left out of
    // this check.
    if (f[2][0] == 'L' && f[2] != "Lo" && f[2] != "Lm")
      ok = ok && utf8_is_alnum(cp);
    bool lgc = (cp >= 0x41 && cp <= 0x52F) || (cp >= 0x1E00 && cp <= 0x1FFF);
    lgc_letters += lgc && (f[2] == "Lu" || f[2] == "Ll" || f[2] == "Lt");
    // Every mismatch is counted, but only the first ten are reported one by one, so a broken table
    // does not flood the output.
    if (!ok && wrong++ < 10)
      ADD_FAILURE() << std::hex << "U+" << cp << " (" << f[1] << "): upper " << utf8_upper(cp)
                    << " lower " << utf8_lower(cp) << " title " << utf8_title(cp);
    checked++;
  }
  fclose(in);
  EXPECT_EQ(wrong, 0);
  // A file that is cut short or barely parsed would give no mismatches at all; these two lower
  // bounds make that a failure.
  EXPECT_GT(checked, 30000);
  EXPECT_GT(lgc_letters, 1100);
}

// The letters a user meets, by name.
TEST(Utf8, CasesThatWentWrong) {
  // The digraphs have a title form of their own: all three forms of dz with caron give 0x1C5 as
  // title but 0x1C4 as upper, so title case cannot simply reuse upper case.
  struct { const char *name; unsigned cp, upper, lower, title; } cases[] = {
      {"Vietnamese o horn", 0x1A1, 0x1A0, 0x1A1, 0x1A0}, {"Vietnamese u horn", 0x1B0, 0x1AF, 0x1B0, 0x1AF},
      {"schwa", 0x259, 0x18F, 0x259, 0x18F},              {"open e", 0x25B, 0x190, 0x25B, 0x190},
      {"open o", 0x254, 0x186, 0x254, 0x186},             {"hooked b", 0x253, 0x181, 0x253, 0x181},
      {"hooked d", 0x257, 0x18A, 0x257, 0x18A},           {"hooked k", 0x199, 0x198, 0x199, 0x198},
      {"micro sign", 0xB5, 0x39C, 0xB5, 0x39C},
      {"dz with caron", 0x1C6, 0x1C4, 0x1C6, 0x1C5},      {"Dz with caron", 0x1C5, 0x1C4, 0x1C6, 0x1C5},
      {"DZ with caron", 0x1C4, 0x1C4, 0x1C6, 0x1C5},      {"lj", 0x1C9, 0x1C7, 0x1C9, 0x1C8},
      {"Lj", 0x1C8, 0x1C7, 0x1C9, 0x1C8},                 {"nj", 0x1CC, 0x1CA, 0x1CC, 0x1CB},
      {"Nj", 0x1CB, 0x1CA, 0x1CC, 0x1CB},                 {"dz", 0x1F3, 0x1F1, 0x1F3, 0x1F2},
      {"Dz", 0x1F2, 0x1F1, 0x1F3, 0x1F2},
  };
  for (auto &c : cases) {
    EXPECT_EQ(utf8_upper(c.cp), c.upper) << c.name;
    EXPECT_EQ(utf8_lower(c.cp), c.lower) << c.name;
    EXPECT_EQ(utf8_title(c.cp), c.title) << c.name;
    EXPECT_TRUE(utf8_is_alnum(c.cp)) << c.name;
  }
}

// Valid sequences stay UTF-8; only the bytes that start none are ISO 8859-1.
TEST(Utf8, MixedTextKeepsItsValidSequences) {
  struct { const char *name, *text, *utf8; } cases[] = {
      {"one stray byte after UTF-8", "caf\xc3\xa9 \xff", "caf\xc3\xa9 \xc3\xbf"},
      {"all ISO 8859-1", "\xe9t\xe9 \xa0", "\xc3\xa9t\xc3\xa9 \xc2\xa0"},
      {"valid UTF-8 unchanged", "\xe4\xb8\xad \xe2\x82\xac", "\xe4\xb8\xad \xe2\x82\xac"},
      {"a cut sequence: its bytes one by one", "\xe4\xb8x", "\xc3\xa4\xc2\xb8x"},
      {"an overlong form is no sequence", "\xc0\xaf", "\xc3\x80\xc2\xaf"},
      {"a surrogate is no sequence", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},
      {"ASCII", "plain", "plain"},
      {"empty", "", ""},
  };
  for (auto &c : cases) {
    size_t n = strlen(c.text);
    char out[64];
    // The size announced beforehand must equal what the conversion writes, since a caller can
    // allocate by it. For "\xe4\xb8x" that is 2 + 2 + 1 = 5.
    EXPECT_EQ(utf8_mixed_size(c.text, n), strlen(c.utf8)) << c.name;
    size_t m = utf8_from_mixed(c.text, n, out);
    EXPECT_EQ(std::string(out, m), c.utf8) << c.name;
    EXPECT_TRUE(utf8_valid(out, m)) << c.name;
  }
}

}  // namespace
