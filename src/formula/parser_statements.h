// The statements of the command language, one function each, shared by the
// parser's files. Each reads the rest of its line after the statement word and
// runs its action only once the whole line was read without an error.
#pragma once

void stmt_load(int replace);  // parser_files.cpp
void stmt_mdir();
void stmt_output(int kind);   // K_PUT, K_WRITE or K_TBL
void stmt_set();              // parser_set.cpp
void stmt_sort();             // parser_data.cpp
void stmt_filter();
void stmt_replace();
// The words a statement reads in its own places (lex_place_words), or null.
struct PlaceWord;
const PlaceWord *statement_place_words(int word);
