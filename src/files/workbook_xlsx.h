// The values of an .xlsx sheet read from its XML through liborcus's zip and XML
// layers (workbook_xlsx_cells.cpp): exact numbers, and the inline strings that
// liborcus's sheet reader skips.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>
#include "files/workbook.h"

// Reads the values and cached results of the sheet named sheet of the .xlsx in
// bytes[0..size) into out's cells (where maps row << 32 | col to the index of
// a cell already in out; new cells are added to both). strings are the file's
// shared strings. False with the reason in error.
bool xlsx_read_cells(const char *bytes, size_t size, const std::string &sheet,
                     const std::vector<std::string> &strings,
                     std::unordered_map<uint64_t, size_t> *where, WorkbookSheet *out,
                     std::string *error);
