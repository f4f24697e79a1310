// Pure rules of the line menus: where each label starts on the menu row, which item
// lies under the pointer, and what a typed key does to the highlighted item.
#pragma once

// One menu item: the word shown on the menu row, the sentence shown under it while
// it is highlighted, and what choosing it does (a value of the menu's own enum).
struct MenuItem {
  const char *label;
  const char *help;
  int action;
};

// The cursor-key block of keysyms (Home, Left, Up, Right, Down, Prior, Next, End,
// Begin): keys without characters that the menu still reads.
enum : unsigned long {
  MENU_KEYSYM_FIRST = 0xff50,
  MENU_KEYSYM_LEFT = 0xff51,
  MENU_KEYSYM_UP = 0xff52,
  MENU_KEYSYM_RIGHT = 0xff53,
  MENU_KEYSYM_DOWN = 0xff54,
  MENU_KEYSYM_LAST = 0xff5f,
};

// Column at which label k (1-based) starts: the labels before it, each followed by
// two blank columns.
int menu_label_column(const MenuItem items[], int k);

// The item under a pointer at pixel x on the menu row: the first whose right edge
// (its two blank columns included) is at or right of x; right of the last label,
// item n.
int menu_item_at(int n, const MenuItem items[], int x, int char_width);

// Whether pointer motion at pixel y may move the highlight: only over the lower part
// of row 0 and row 1 (9 < y <= 2 rows).
bool menu_motion_counts(int y, int char_height);

// The result of a button press at pixel y: 0 below the menu row, else current.
int menu_click_choice(int y, int char_height, int current);

// The first item whose label's initial is the typed character c: equal, or a
// lower-case c (above '[') for an upper-case initial. 0 when none.
int menu_initial_item(int n, const MenuItem items[], int c);

// What one key press does to an open menu.
enum MenuKeyKind {
  MENU_KEY_IGNORE,  // nothing at all (a key without characters outside the block)
  MENU_KEY_MOVE,    // the highlight moves to item (maybe the same one); redraw
  MENU_KEY_RETURN,  // the menu returns item (0: cancelled)
  MENU_KEY_BELL,    // no item has that initial: bell, redraw, stay
};
struct MenuKeyStep {
  MenuKeyKind kind;
  int item;
};

// Applies one key: keysym and the characters it produced (nchars of them, first the
// first one). The navigation keys are tested before the initials, so labels that
// begin with H, J, K or L cannot be chosen by their initial.
MenuKeyStep menu_key_step(int n, const MenuItem items[], int current,
                          unsigned long keysym, int nchars, int first);

// The action of the chosen item (1-based), 0 for a cancelled menu (so menus whose
// callers switch on it number their actions from 1).
int menu_action(const MenuItem items[], int choice);

// --- the menu tables (menu_layout_tables.cpp) ---
// Items of each menu in display order. Each menu's actions number its items from 1
// in that order, as the command loop's keys that run an item directly count them.
enum MainAction {
  MAIN_RANGE = 1, MAIN_ROWCOL, MAIN_OPTION, MAIN_FILE, MAIN_GRAPH, MAIN_MATRIX, MAIN_QUIT,
  MAIN_UNDO, MAIN_REDO,
};
enum RangeAction {
  RANGE_ERASE = 1, RANGE_VALUE, RANGE_COPY, RANGE_FILL, RANGE_DEFINE,
  RANGE_UNDEFINE, RANGE_SHOW, RANGE_SORT, RANGE_LOCK, RANGE_UNLOCK, RANGE_FMT,
};
enum RowcolAction {
  ROWCOL_INSERT = 1, ROWCOL_APPEND, ROWCOL_DELETE, ROWCOL_PULL,
  ROWCOL_REMOVE, ROWCOL_HIDE, ROWCOL_SHOW, ROWCOL_FORMAT, ROWCOL_FILTER,
};
enum RowcolChoice { CHOICE_ROW = 1, CHOICE_COLUMN };  // the Row / Column question
enum OptionAction {
  OPTION_AUTO = 1, OPTION_NUMERIC, OPTION_TOP, OPTION_CELL, OPTION_ENCRYPT,
  OPTION_AUTOLABEL, OPTION_SET, OPTION_MORE,
};
enum MoreOptionAction {
  MORE_PRESCALE = 1, MORE_EXTFUN, MORE_NL_ACTION, MORE_LIMITS, MORE_SET, MORE_TITLES,
};
enum FileAction { FILE_GET = 1, FILE_PUT, FILE_WRITE, FILE_TABLE, FILE_MERGE, FILE_COMBINE, FILE_DIRECTORY };
enum MatrixAction { MATRIX_TRANSPOSE = 1, MATRIX_ADD, MATRIX_SUBTRACT, MATRIX_MULTIPLY, MATRIX_INVERT };

enum {
  MAIN_MENU_ITEMS = 9,
  RANGE_MENU_ITEMS = 11,
  ROWCOL_MENU_ITEMS = 9,
  ROWCOL_CHOICE_ITEMS = 2,
  OPTION_MENU_ITEMS = 8,
  MORE_OPTIONS_MENU_ITEMS = 6,
  FILE_MENU_ITEMS = 7,
  MATRIX_MENU_ITEMS = 5,
};
extern const MenuItem main_menu_items[MAIN_MENU_ITEMS];
extern const MenuItem range_menu_items[RANGE_MENU_ITEMS];
extern const MenuItem rowcol_menu_items[ROWCOL_MENU_ITEMS];
extern const MenuItem rowcol_choice_items[ROWCOL_CHOICE_ITEMS];
extern const MenuItem option_menu_items[OPTION_MENU_ITEMS];
extern const MenuItem more_options_menu_items[MORE_OPTIONS_MENU_ITEMS];
extern const MenuItem file_menu_items[FILE_MENU_ITEMS];
extern const MenuItem matrix_menu_items[MATRIX_MENU_ITEMS];
