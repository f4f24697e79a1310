// A sheet read from its XML: the parts unpacked by libzip, the XML read with
// liborcus's parser (workbook_xlsx_cells.cpp and workbook_ods_cells.cpp). liborcus's own
// spreadsheet readers (0.17) are not used: they read the numbers of .xlsx with
// inexact arithmetic, skip the inline strings Gnumeric writes, drop the booleans
// of .ods and the texts formulas had cached, crash without a styles interface,
// and take twice the time.
#pragma once
#include <zip.h>
#include <cstdint>
#include <string>
#include <vector>
#include "files/workbook.h"

// Reads the sheet named sheet (empty: the first) of the .xlsx open in zip into
// out: its cells in the file's order (rows and columns ascending in any
// file the peers write), widths and hidden rows and columns. False with the
// reason in error.
bool xlsx_read_cells(zip_t *zip, const std::string &sheet, WorkbookSheet *out, std::string *error);
// The same for the table named sheet of an .ods.
bool ods_read_cells(zip_t *zip, const std::string &sheet, WorkbookSheet *out, std::string *error);
// The reason when no sheet of that name (empty: none at all) was found, naming
// the sheets there are.
std::string workbook_no_sheet(const std::string &sheet, const std::vector<std::string> &names);

// A part of the archive (unpacked by libzip, at most workbook_max_part bytes),
// with WB_XML_PAD bytes after it: liborcus's XML parser reads past the end of a
// text cut short in places (found by the fuzz target) -- it skips blanks and
// control characters, NUL too, without looking for the end, and scans for
// quotes. The bytes after are quotes and '<', which stop those scans and which
// the parser refuses wherever it then stands. Parse the first size() - WB_XML_PAD
// bytes. False when the part is missing; throws std::length_error when it is too
// large or cannot be unpacked.
enum { WB_XML_PAD = 48 };
bool workbook_part(zip_t *zip, const std::string &name, std::vector<unsigned char> *buf);
