// Definitions of the cell table's globals (declared in sheet.h and range_names.h).
#include "sheet/range_names.h"
#include "sheet/sheet.h"

CellTable table;
Cell *free_cells;
PullBuffer pull_buffer;
int modified;
int changed_count;
int redraw_all;
int sheet_refusals;
int screen_lines = 26;
int screen_cols = 80;
int message_shown;

RangeName *range_names;
int autolabel = 1;
