// The letter-case tables of utf8_case.cpp, generated from the Unicode data by
// scripts/gen-utf8-case into utf8_case_tables.cpp. Every table is sorted.
#pragma once
#include <cstddef>
#include <cstdint>

struct Utf8CaseMap {
  uint32_t from, to;  // code points
};
struct Utf8CodeRange {
  uint32_t first, last;  // code points, both included
};

// Simple one-to-one mappings: upper case, lower case, and the title case where it
// is not the upper case (the digraphs: ǆ has the title form ǅ).
extern const Utf8CaseMap utf8_upper_map[], utf8_lower_map[], utf8_title_map[];
extern const size_t utf8_upper_map_size, utf8_lower_map_size, utf8_title_map_size;
// Letters from U+0080 up, as utf8_is_alnum takes them, and the lower-case letters.
extern const Utf8CodeRange utf8_letter_ranges[], utf8_lower_ranges[];
extern const size_t utf8_letter_ranges_size, utf8_lower_ranges_size;
