// Numbers as text the way printf's "%.*f", "%.*e", "%.*E" and "%.*g" write them,
// made with std::to_chars: the same exact digits, many times faster than the C
// library. Start at number_chars.
#pragma once
#include <cstddef>

// Writes value with the conversion conv ('f', 'e', 'E' or 'g') and precision into
// buf (size bytes with the terminator), right-aligned in width characters when
// width > 0: the text snprintf(buf, size, "%*.*<conv>", width, precision, value)
// writes, and its return value. Infinities, NaN, a negative precision or width, and
// a text that does not fit take the slow path, which is snprintf itself.
int number_chars(char *buf, size_t size, int width, int precision, char conv, double value);
// The slow path alone, callable so that the two can be compared.
int number_chars_slow(char *buf, size_t size, int width, int precision, char conv, double value);
