// What the two workbook writers share (workbook_xlsx_write.cpp and
// workbook_ods_write.cpp): the range being written and the private folder the
// workbook is made in before it is copied to its output.
#pragma once
#include <cstdio>
#include "files/files.h"

// The range, corners in order and inside the table; its top left cell becomes A1.
struct WorkbookWriteState {
  int row0, col0, row1, col1;
};

// A folder only we can enter (mkdtemp, mode 0700) and the workbook's file in it.
struct WorkbookTemp {
  char dir[FILE_NAME_SIZE];
  char file[FILE_NAME_SIZE + 8];
};
bool workbook_temp_start(WorkbookTemp *t);  // false with the reason shown
bool workbook_temp_copy(const WorkbookTemp *t, FILE *out);
void workbook_temp_end(const WorkbookTemp *t);

// Makes the .ods in t.file; formulas without a workbook form are counted in *kept.
// False with the reason shown.
bool ods_make(const WorkbookTemp &t, const WorkbookWriteState &s, int *kept);
