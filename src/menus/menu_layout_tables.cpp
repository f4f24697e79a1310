// The labels and help lines of every line menu, as data. The help lines are shown
// exactly as they stand, including the main menu's Range help that lists Show before
// Undefine and the trailing blank of its Matrix help.
#include "menus/menu_layout.h"

// ORDER: main_menu's switch.
const char *const main_menu_labels[] = {
    "Range", "Column/Row", "Option", "File", "Graph", "Matrix", "Quit",
};
const char *const main_menu_helps[] = {
    "Erase  Value  Copy  Fill  Define  Show  Undefine Lock Unlock Fmt",
    "Insert  Append  Delete  Pull  Remove  Hide  Show  Format",
    "Auto  Numeric  Top  Cell  Encrypt  Pre-scale  Ext-funcs  Set",
    "Get  Put  Write  Table  Merge  Combine  Directory",
    "Type  A  B  C  D  E  F  Reset  View  Option",
    "Transpose  Addition  Substraction  Multiplication  Invert ",
    "Quit this spreadsheet",
};

// ORDER: range_menu's switch.
const char *const range_menu_labels[] = {
    "Erase", "Value", "Copy", "Fill", "Define", "Undefine", "Show", "Lock", "Unlock", "Fmt",
};
const char *const range_menu_helps[] = {
    "Clear a range",
    "Remove the expressions from a range, leaving just the values",
    "Copy a source range to a destination range",
    "Fill a range with constant values",
    "Assign a name to a cell or a range of cells",
    "Use this command to undefine a previously defined range name",
    "Shows the currently defined range names",
    "Lock a range of cells (disallow input)",
    "Unlock a range of cells (allow input)",
    "Format a range of cells",
};

// ORDER: rowcol_menu's switch.
const char *const rowcol_menu_labels[] = {
    "Insert", "Append", "Delete", "Pull", "Remove", "Hide", "Show", "Format",
};
const char *const rowcol_menu_helps[] = {
    "Insert a new, empty row (column)",
    "Append a new copy of the current row (column)",
    "Delete the current row (column)",
    "Pull deleted cells back into the spreadsheet",
    "Remove/Valuize expressions from the affected rows (columns)",
    "Hide (``zap'') the current row (column)",
    "Show hidden rows (columns)",
    "Set the output format",
};

const char *const rowcol_choice_labels[] = {"Row", "Column"};
const char *const rowcol_choice_helps[] = {"Make change to rows", "Make change to columns"};

// ORDER: option_menu's switch.
const char *const option_menu_labels[] = {
    "Auto", "Numeric", "Top", "Cell", "Encrypt", "Auto-Label", "Set", "MORE_OPTIONS",
};
const char *const option_menu_helps[] = {
    "Recalculate automatically or on ``@'' commands",
    "Make a digit starts a numeric value",
    "Top line display enable/disable",
    "Current cell highlighting enable/disable",
    "Encrypt/decrypt database and listing files",
    "Auto-Label cells",
    "Set other options",
    "NEXT OPTION MENU",
};

// ORDER: more_options_menu's switch.
const char *const more_options_menu_labels[] = {
    "Pre-scale", "Ext-funcs", "NL-action", "Row/Col-Limits", "Set",
};
const char *const more_options_menu_helps[] = {
    "Numeric constants entered are multipled by 0.01",
    "External function execution enable/disable",
    "Newline action (direction)",
    "Set the current cell to the limit for NL-Limit",
    "Set other options",
};

// ORDER: file_menu's switch.
const char *const file_menu_labels[] = {
    "Get", "Put", "Write", "Table", "Merge", "Combine", "Directory",
};
const char *const file_menu_helps[] = {
    "Get a new database from a file",
    "Put the current database into a file",
    "Write the current database into a file in its screen format",
    "Write the current database to a file in table format",
    "Merge files",
    "Combine macro files",
    "Set directory",
};
