// The text of a number that the language's number scanner reads back as the same
// double (see number_text.cpp).
#pragma once
#include <cstddef>

// Holds every text number_text writes, with its NUL: a tiny value may need its
// fraction written out with some 330 zeros after the point.
enum { NUMBER_TEXT_SIZE = 400 };

// Writes into out the text of a finite value: "%.15g" when the number scanner
// reads that back as value exactly (so a typed number keeps its text), else the
// shortest text found that it reads back exactly, else the text found that it
// reads back nearest. Returns the length of the text.
int number_text(double value, char out[NUMBER_TEXT_SIZE]);
// The same search without the "%.15g" shortcut: the shortest text found that reads
// back as value, else the nearest; what number_text falls back on.
int number_text_searched(double value, char out[NUMBER_TEXT_SIZE]);
// 1: the search goes the plain way, through binary searches over the scanner's
// multiplications and the scanner reading every candidate text; 0 (the default):
// through the same arithmetic worked backwards and done without the texts, which
// gives the same text faster (the tests compare the two).
extern int number_text_reference;
