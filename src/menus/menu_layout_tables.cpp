// The items of the line menus of the sheet, as data. The help line of a main menu
// item that opens a menu names that menu's items in its order, as its row shows
// them (two blanks apart).
#include "menus/menu_layout.h"

// Rows of constant data that run_menu draws and menu_action maps from a 1-based position to an
// action. The order has to match the enums in menu_layout.h: command keys pass an action number
// straight to a submenu, so a row out of step would make key and menu disagree. A new item also
// needs its enum value, its ITEMS count and, for a submenu, its word in the help line here.
const MenuItem main_menu_items[] = {
    {"Range", "Erase  Value  Copy  Fill  Define  Undefine  Show  Sort  Lock  Unlock  Fmt",
     MAIN_RANGE},
    {"Column/Row", "Insert  Append  Delete  Pull  Remove  Hide  Show  Format  Filter",
     MAIN_ROWCOL},
    {"Option", "Auto  Numeric  Top  Cell  Encrypt  Auto-Label  Set  MORE_OPTIONS", MAIN_OPTION},
    {"File", "Get  Put  Write  Table  Merge  Combine  Directory", MAIN_FILE},
    {"Graph", "Type  X  A  B  C  D  E  F  Reset  View  Options", MAIN_GRAPH},
    {"Matrix", "Transpose  Addition  Subtraction  Multiplication  Invert", MAIN_MATRIX},
    {"Quit", "Quit this spreadsheet", MAIN_QUIT},
    {"Undo", "Undo the last change to the sheet (u)", MAIN_UNDO},
    {"Redo", "Redo the change last undone (U)", MAIN_REDO},
};

// A typed initial picks the first match, so s gives Show rather than Sort, u Undefine rather than
// Unlock, and f Fill rather than Fmt; the later ones need the highlight or the pointer.
const MenuItem range_menu_items[] = {
    {"Erase", "Clear a range", RANGE_ERASE},
    {"Value", "Remove the expressions from a range, leaving just the values", RANGE_VALUE},
    {"Copy", "Copy a source range to a destination range", RANGE_COPY},
    {"Fill", "Fill a range with constant values", RANGE_FILL},
    {"Define", "Assign a name to a cell or a range of cells", RANGE_DEFINE},
    {"Undefine", "Use this command to undefine a previously defined range name", RANGE_UNDEFINE},
    {"Show", "Shows the currently defined range names", RANGE_SHOW},
    {"Sort", "Sort the rows of a range by key columns (o)", RANGE_SORT},
    {"Lock", "Lock a range of cells (disallow input)", RANGE_LOCK},
    {"Unlock", "Unlock a range of cells (allow input)", RANGE_UNLOCK},
    {"Fmt", "Format a range of cells", RANGE_FMT},
};

// The help names rows and columns together because the Row / Column question comes after the
// choice; Format and Filter skip it. Items up to Hide also need a verb in rowcol_verbs, whose size
// is asserted to equal ROWCOL_SHOW (7).
const MenuItem rowcol_menu_items[] = {
    {"Insert", "Insert a new, empty row (column)", ROWCOL_INSERT},
    {"Append", "Append a new copy of the current row (column)", ROWCOL_APPEND},
    {"Delete", "Delete the current row (column)", ROWCOL_DELETE},
    {"Pull", "Pull deleted cells back into the spreadsheet", ROWCOL_PULL},
    {"Remove", "Remove/Valuize expressions from the affected rows (columns)", ROWCOL_REMOVE},
    {"Hide", "Hide (``zap'') the current row (column)", ROWCOL_HIDE},
    {"Show", "Show hidden rows (columns)", ROWCOL_SHOW},
    {"Format", "Set the output format", ROWCOL_FORMAT},
    {"Filter", "Show only the rows of a range where a condition holds (V)", ROWCOL_FILTER},
};

// Cancelling here yields 0, on which rowcol_menu opens its full menu again instead of leaving.
const MenuItem rowcol_choice_items[] = {
    {"Row", "Make change to rows", CHOICE_ROW},
    {"Column", "Make change to columns", CHOICE_COLUMN},
};

// Actions 1 to 6 flip a flag through option_toggle_item. Cancelling the menu behind the last item
// goes back to the main menu, not to this one.
const MenuItem option_menu_items[] = {
    {"Auto", "Recalculate automatically or on ``@'' commands", OPTION_AUTO},
    {"Numeric", "Make a digit starts a numeric value", OPTION_NUMERIC},
    {"Top", "Top line display enable/disable", OPTION_TOP},
    {"Cell", "Current cell highlighting enable/disable", OPTION_CELL},
    {"Encrypt", "Encrypt/decrypt database and listing files", OPTION_ENCRYPT},
    {"Auto-Label", "Auto-Label cells", OPTION_AUTOLABEL},
    {"Set", "Set other options", OPTION_SET},
    {"MORE_OPTIONS", "NEXT OPTION MENU", OPTION_MORE},
};

// NL-action steps through three states, 0, 1, 2 and 0 again, so it has no plain on or off.
const MenuItem more_options_menu_items[] = {
    {"Pre-scale", "Numeric constants entered are multipled by 0.01", MORE_PRESCALE},
    {"Ext-funcs", "External function execution enable/disable", MORE_EXTFUN},
    {"NL-action", "Newline action (direction)", MORE_NL_ACTION},
    {"Row/Col-Limits", "Set the current cell to the limit for NL-Limit", MORE_LIMITS},
    {"Set", "Set other options", MORE_SET},
    {"Titles", "Keep the rows above and the columns left of the cursor on the screen (t)", MORE_TITLES},
};

// Each item only pre-fills a statement. Combine also starts a merge, but puts the macro directory
// first when one is set: with mdir "lib" the line ends in "lib/.
const MenuItem file_menu_items[] = {
    {"Get", "Get a new database from a file", FILE_GET},
    {"Put", "Put the current database into a file", FILE_PUT},
    {"Write", "Write the current database into a file in its screen format", FILE_WRITE},
    {"Table", "Write the current database to a file in table format", FILE_TABLE},
    {"Merge", "Merge files", FILE_MERGE},
    {"Combine", "Combine macro files", FILE_COMBINE},
    {"Directory", "Set directory", FILE_DIRECTORY},
};

const MenuItem matrix_menu_items[] = {
    {"Transpose", "Transpose the matrix", MATRIX_TRANSPOSE},
    {"Addition", "Add two matrices", MATRIX_ADD},
    {"Subtraction", "Subtract the 2nd matrix from the 1st one", MATRIX_SUBTRACT},
    {"Multiplication", "Multiply the 1st matrix by the 2nd one", MATRIX_MULTIPLY},
    {"Invert", "Invert the matrix", MATRIX_INVERT},
};
