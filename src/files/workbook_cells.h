// The values of a sheet read from its XML through liborcus's zip and XML layers:
// exact numbers, and what liborcus's sheet readers skip (the inline strings of
// .xlsx in workbook_xlsx_cells.cpp; the booleans and the formulas' cached texts
// of .ods in workbook_ods_cells.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "files/workbook.h"

// Reads the values and cached results of the sheet named sheet of the .xlsx in
// bytes[0..size) into values (in the file's order, rows and columns ascending),
// its widths and hidden rows and columns into out. strings are the file's shared
// strings. False with the reason in error.
bool xlsx_read_cells(const char *bytes, size_t size, const std::string &sheet,
                     const std::vector<std::string> &strings, std::vector<WorkbookCell> *values,
                     WorkbookSheet *out, std::string *error);

// The same for the table named sheet of the .ods in bytes[0..size): values,
// alignment, widths, hidden rows and columns.
bool ods_read_cells(const char *bytes, size_t size, const std::string &sheet,
                    std::vector<WorkbookCell> *values, WorkbookSheet *out, std::string *error);
