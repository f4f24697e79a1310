// Letter case of Latin, Greek and Cyrillic code points: a table of ranges of
// upper-case letters with the distance to their lower-case partners. Only
// one-to-one mappings; a letter without a single partner (ß, ŉ, ΐ) stays as it is.
#include <iterator>
#include "text/utf8.h"

enum { CASE_BOTH = 0, CASE_TO_UPPER_ONLY = 1, CASE_TO_LOWER_ONLY = 2 };

// Upper-case letters first..last, every step-th of them (1: all, 2: alternate
// letters, each followed by its lower-case one), map to code + delta in lower case.
// A one-way entry is used in one direction only (ς upper-cases to Σ, but Σ
// lower-cases to σ).
struct CaseRange {
  unsigned first, last;
  int delta;
  unsigned char step;
  unsigned char way;
};

static const CaseRange case_ranges[] = {
    {0x0041, 0x005A, 32, 1, CASE_BOTH},     // ASCII
    {0x00C0, 0x00D6, 32, 1, CASE_BOTH},     // Latin-1
    {0x00D8, 0x00DE, 32, 1, CASE_BOTH},
    {0x0100, 0x012E, 1, 2, CASE_BOTH},      // Latin Extended-A
    {0x0130, 0x0130, -199, 1, CASE_TO_LOWER_ONLY},  // İ -> i
    {0x0049, 0x0049, 232, 1, CASE_TO_UPPER_ONLY},   // ı -> I
    {0x0132, 0x0136, 1, 2, CASE_BOTH},
    {0x0139, 0x0147, 1, 2, CASE_BOTH},
    {0x014A, 0x0176, 1, 2, CASE_BOTH},
    {0x0178, 0x0178, -121, 1, CASE_BOTH},   // Ÿ ÿ
    {0x0179, 0x017D, 1, 2, CASE_BOTH},
    {0x0053, 0x0053, 300, 1, CASE_TO_UPPER_ONLY},   // ſ -> S
    {0x01CD, 0x01DB, 1, 2, CASE_BOTH},      // Latin Extended-B, the regular parts
    {0x01DE, 0x01EE, 1, 2, CASE_BOTH},
    {0x01F8, 0x021E, 1, 2, CASE_BOTH},
    {0x0222, 0x0232, 1, 2, CASE_BOTH},
    {0x0386, 0x0386, 38, 1, CASE_BOTH},     // Greek
    {0x0388, 0x038A, 37, 1, CASE_BOTH},
    {0x038C, 0x038C, 64, 1, CASE_BOTH},
    {0x038E, 0x038F, 63, 1, CASE_BOTH},
    {0x0391, 0x03A1, 32, 1, CASE_BOTH},
    {0x03A3, 0x03A3, 31, 1, CASE_TO_UPPER_ONLY},    // ς -> Σ
    {0x03A3, 0x03AB, 32, 1, CASE_BOTH},
    {0x03D8, 0x03EE, 1, 2, CASE_BOTH},
    {0x0400, 0x040F, 80, 1, CASE_BOTH},     // Cyrillic
    {0x0410, 0x042F, 32, 1, CASE_BOTH},
    {0x0460, 0x0480, 1, 2, CASE_BOTH},
    {0x048A, 0x04BE, 1, 2, CASE_BOTH},
    {0x04C0, 0x04C0, 15, 1, CASE_BOTH},
    {0x04C1, 0x04CD, 1, 2, CASE_BOTH},
    {0x04D0, 0x052E, 1, 2, CASE_BOTH},
    {0x1E00, 0x1E94, 1, 2, CASE_BOTH},      // Latin Extended Additional
    {0x1E9E, 0x1E9E, -7615, 1, CASE_TO_LOWER_ONLY},  // ẞ -> ß
    {0x1EA0, 0x1EFE, 1, 2, CASE_BOTH},
};

static bool case_in(const CaseRange &r, unsigned upper) {
  return upper >= r.first && upper <= r.last && (upper - r.first) % r.step == 0;
}

unsigned utf8_lower(unsigned cp) {
  for (const CaseRange &r : case_ranges)
    if (r.way != CASE_TO_UPPER_ONLY && case_in(r, cp))
      return cp + r.delta;
  return cp;
}

unsigned utf8_upper(unsigned cp) {
  for (const CaseRange &r : case_ranges) {
    unsigned upper = cp - r.delta;
    if (r.way != CASE_TO_LOWER_ONLY && case_in(r, upper))
      return upper;
  }
  return cp;
}

bool utf8_is_lower(unsigned cp) {
  return utf8_upper(cp) != cp || cp == 0xDF || cp == 0x138 || cp == 0x149 || cp == 0x390 || cp == 0x3B0;
}

// ---- letters and digits ----

struct LetterRange {
  unsigned first, last;
};

// Letters of the scripts above, with the combining marks (sorted).
static const LetterRange letter_ranges[] = {
    {0x00AA, 0x00AA}, {0x00B5, 0x00B5}, {0x00BA, 0x00BA}, {0x00C0, 0x00D6}, {0x00D8, 0x00F6},
    {0x00F8, 0x024F}, {0x0300, 0x036F}, {0x0370, 0x0373}, {0x0376, 0x0377}, {0x037B, 0x037D},
    {0x037F, 0x037F}, {0x0386, 0x0386}, {0x0388, 0x03F5}, {0x03F7, 0x0481}, {0x0483, 0x052F},
    {0x1E00, 0x1EFF},
};

template <size_t N>
static bool in_ranges(const LetterRange (&ranges)[N], unsigned cp) {
  for (const LetterRange &r : ranges)
    if (cp >= r.first && cp <= r.last)
      return true;
  return false;
}

bool utf8_is_alnum(unsigned cp) {
  if (cp < 0x80)
    return (cp >= '0' && cp <= '9') || ((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z');
  return in_ranges(letter_ranges, cp);
}

// Letters and digits of the East Asian scripts, which have no case (sorted).
static const LetterRange cjk_ranges[] = {
    {0x1100, 0x11FF}, {0x3005, 0x3007}, {0x3041, 0x3096}, {0x309D, 0x309F}, {0x30A1, 0x30FA},
    {0x30FC, 0x30FF}, {0x3131, 0x318E}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF}, {0xFF10, 0xFF19}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A}, {0xFF66, 0xFF9F},
    {0x20000, 0x3FFFD},
};

bool utf8_is_cjk_letter(unsigned cp) {
  return cp >= cjk_ranges[0].first && in_ranges(cjk_ranges, cp);
}

static_assert(std::size(case_ranges) > 0 && std::size(letter_ranges) > 0 && std::size(cjk_ranges) > 0);
