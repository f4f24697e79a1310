// Workbooks of other spreadsheets (.xlsx and .ods): reading one sheet of a file
// into a plain list of cells (workbook_read.cpp; the parts unpacked by libzip and
// parsed with liborcus's XML parser in workbook_xlsx_cells.cpp and
// workbook_ods_cells.cpp), putting that list into the sheet with its formulas
// translated (workbook_load.cpp), and writing a range as a workbook
// (workbook_xlsx_write.cpp through libxlsxwriter, workbook_ods_write.cpp over
// libzip). The formulas go both ways through workbook_formula.h.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

enum { WORKBOOK_NONE = 0, WORKBOOK_XLSX = 1, WORKBOOK_ODS = 2 };

// What a cell of the file holds (its value, or a formula's cached result).
enum {
  WB_EMPTY = 0,  // nothing (a formula without a cached result)
  WB_NUMBER,
  WB_STRING,
  WB_BOOL,       // number is 1 or 0
  WB_ERROR,      // text holds the error's name ("#DIV/0!")
};

// One cell as the file has it; rows and columns from 0.
struct WorkbookCell {
  int row, col;
  int kind;             // WB_*: the value, or the cached result of the formula
  double number;        // WB_NUMBER and WB_BOOL
  std::string text;     // WB_STRING, WB_ERROR
  std::string formula;  // the formula's text in the file's grammar, or empty
  int shared = -1;      // shared formula group (xlsx), or -1
  bool array = false;   // part of an array formula
  int format = -1;      // the label's alignment, WB_ALIGN_*
};
// A label's alignment as the file gives it.
enum { WB_ALIGN_NONE = -1, WB_ALIGN_LEFT = 0, WB_ALIGN_CENTRE = 1, WB_ALIGN_RIGHT = 2, WB_ALIGN_FILL = 3 };

// One sheet of a workbook as read.
struct WorkbookSheet {
  std::vector<WorkbookCell> cells;
  std::vector<double> col_width;  // characters, 0 where the file gives none
  std::vector<char> col_hidden, row_hidden;
  int kind;     // WORKBOOK_XLSX or WORKBOOK_ODS: the grammar of the formulas
  std::string name;  // the sheet's own name
  long beyond;  // cells repeated beyond the table's last row or column, not kept
};

// The most cells a read keeps; a file with more (a few bytes of .ods can repeat a
// cell over millions) is refused. As many as the table can hold; a fuzz target
// lowers it.
extern long workbook_max_cells;
// The largest part (a file inside the zip archive) a read unpacks, in bytes: the
// reading library makes room for a part's stated size at once, so a few bytes
// that state gigabytes are refused before it starts.
extern size_t workbook_max_part;

// --- names ---
// WORKBOOK_XLSX or WORKBOOK_ODS when name is a workbook: it ends in .xlsx or .ods
// (any case), or has ".xlsx:" or ".ods:" followed by a sheet's name. The file's
// path goes to path (FILE_NAME_SIZE bytes) and the sheet's name (empty: the
// first sheet) to sheet (same size). WORKBOOK_NONE for any other name.
int workbook_file_kind(const char *name, char *path, char *sheet);

// --- reading (no cell of the sheet changes) ---
// Reads the sheet named sheet (empty: the first) of the workbook in
// bytes[0..size). True when read; else false with the reason in error.
bool workbook_read(const char *bytes, size_t size, int kind, const char *sheet,
                   WorkbookSheet *out, std::string *error);

// --- into the sheet ---
// What workbook_put did, for its messages.
struct WorkbookResult {
  int cells;                  // cells set
  int formulas;               // formulas translated
  int kept[8];                // formulas kept as values, by WB_KEPT_* reason (workbook_formula.h)
  int outside;                // cells beyond the table's last row or column
  int locked;                 // cells not set because their cell is locked
};
// Puts the cells into the sheet with A1 of the file at (row, col): values as
// numbers and left-aligned labels, errors as error cells, formulas translated
// (or their cached values), widths and hidden rows and columns. The caller
// recalculates, then calls workbook_check.
void workbook_put(const WorkbookSheet &sheet, int row, int col, WorkbookResult *result);
// After the recalculation: the formulas whose value differs from the file's
// cached one (beyond 1e-9 relative) -- their count, and the first few cells' names
// into names (of size bytes).
int workbook_check(const WorkbookSheet &sheet, int row, int col, char *names, size_t size);
// Loads a workbook for load_file (get or merge, as a .csv file loads). False when
// nothing was loaded (the reason shown). Never becomes the current database.
bool workbook_load_file(const char *name, int replace);

// --- writing ---
// Writes rows row0..row1 and columns col0..col1 as a workbook of one sheet to
// out (which may be a pipe): numbers, labels with their alignment, formulas
// translated (and their values), column widths, hidden rows and columns. A
// formula without a translation is written as its value; *kept (may be null)
// gets their count. 0 done, -1 with the reason shown.
int workbook_write(FILE *out, int kind, int row0, int col0, int row1, int col1, int *kept);
