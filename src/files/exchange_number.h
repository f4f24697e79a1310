// Number texts for the formats other programs read and write: CSV and TSV files,
// the clipboard, workbooks. Both ways round correctly (std::to_chars and
// std::from_chars), so a double crosses to Python, Gnumeric or LibreOffice and
// back unchanged. Typed formulas and database files keep the language's own
// number scanner (formula/lexer.h): never mix the two.
#pragma once
#include <cstddef>

// Holds every text of exchange_number_text with its NUL ("-1.2345678901234567e-308").
enum { EXCHANGE_NUMBER_SIZE = 32 };

// Whole numbers of magnitude below this are written in plain digits; from it up
// every number takes an exponent, so that a reader taking 16 or more plain digits
// for an identifier (a card number) still reads our numbers as numbers.
constexpr double EXCHANGE_PLAIN_LIMIT = 1e15;

// The shortest text that a correctly rounding reader reads back as value: plain
// digits for a whole number below EXCHANGE_PLAIN_LIMIT ("120", "-3"), an exponent
// for magnitudes from it up ("1e+15", "1.1805916207174113e+21"), otherwise the
// shorter of the plain and exponent forms ("0.30000000000000004", "1e-07").
// Both zeros are written "0". An infinity or NaN gives the empty text. Writes
// into buf (EXCHANGE_NUMBER_SIZE bytes) and returns the length.
int exchange_number_text(double value, char *buf);

// Whether text[0..length) is, whole, a decimal number: an optional sign, digits
// with at most one '.', at least one of them, an optional exponent ('e' or 'E', an
// optional sign, at least one digit). Nothing else: no blanks, "inf", "0x10",
// "1,5" or "1e". Its correctly rounded value goes to *value; a magnitude too small
// for a double reads as zero of its sign, one too large is not a number.
bool exchange_number_read(const char *text, size_t length, double *value);
