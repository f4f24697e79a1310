// The line menus: the generic menu routine and the menu tree reached from "/" and
// mouse button 3. The pure geometry and key rules are in menu_layout.h.
#pragma once
#include "menus/menu_layout.h"

// Draws the labels of the n items on row 1 and the current item's help on row 2, and
// reads events until the user chooses. Returns the chosen item, 1-based, or 0 when
// the menu was cancelled (ESC, ^G, a click below the menu row); menu_action gives
// what it does. Rows 1 and 2 are cleared on the way out.
int run_menu(const MenuItem items[], int n);

// What a submenu returns: MENU_BACK when the menu it showed was cancelled, and the
// main menu (loop/main_menu.cpp, the top of the tree) is shown again.
enum { MENU_DONE = 0, MENU_BACK = 1 };

// The submenus. item < 0 shows the menu (ESC then steps back to the main menu); an
// action (menu_layout.h) runs that item at once, which is how the command loop binds
// keys to menu items.
int range_menu(int item);         // 1..11
int rowcol_menu(int item);        // 1..9
int option_menu(int item);        // 1..8
int more_options_menu(int item);  // 1..6
int file_menu(int item);          // 1..7
// The matrix menu: runs one of the matrix operations (matrix/matrix.h).
int matrix_menu();

// The data commands (data_menu.cpp): questions on the top line, then the statement.
void data_sort_prompts();     // the range, then the keys: "sort"
void data_filter_prompts();   // the range, then the condition: "filter"
void data_replace_prompts();  // the text to find, then its replacement: "replace" over the sheet
// Titles at the cursor: the rows above it and the columns left of it ("set titlerows").
void data_titles_at_cursor();
