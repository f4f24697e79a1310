// The sheet as database text and back, in memory: what a save writes and what a
// load of that text makes. Shared by the unit-test support and the fuzz sandbox.
#pragma once
#include <string>

// The database text of the rectangle, as a save of it writes it.
std::string database_text(int row0, int col0, int row1, int col1);
// The database text of the whole sheet.
std::string database_text();
// Loads text as a database file is loaded (its name "saved"), into the sheet as it
// is: the unit tests' reload empties it first.
void database_load_text(const std::string &text);
// Every column's format and hidden flag that differs from the default, and every
// hidden row, of the whole table (not only the used extent): what the undo tests
// compare beside the cells, since a save leaves out what lies beyond the cells.
std::string table_layout_text();
