// Pure rules of the line menus: where each label starts on the menu row, which item
// lies under the pointer, and what a typed key does to the highlighted item.
#pragma once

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
int menu_label_column(const char *const labels[], int k);

// The item under a pointer at pixel x on the menu row: the first whose right edge
// (its two blank columns included) is at or right of x; right of the last label,
// item n.
int menu_item_at(int n, const char *const labels[], int x, int char_width);

// Whether pointer motion at pixel y may move the highlight: only over the lower part
// of row 0 and row 1 (9 < y <= 2 rows).
bool menu_motion_counts(int y, int char_height);

// The result of a button press at pixel y: 0 below the menu row, else current.
int menu_click_choice(int y, int char_height, int current);

// The first item whose label's initial is the typed character c: equal, or a
// lower-case c (above '[') for an upper-case initial. 0 when none.
int menu_initial_item(int n, const char *const labels[], int c);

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
MenuKeyStep menu_key_step(int n, const char *const labels[], int current,
                          unsigned long keysym, int nchars, int first);

// --- the menu tables (menu_layout_tables.cpp) ---
// Labels and help lines of each menu, in display order; ORDER: the item numbers of
// the menu functions follow these tables.
enum {
  MAIN_MENU_ITEMS = 7,
  RANGE_MENU_ITEMS = 10,
  ROWCOL_MENU_ITEMS = 8,
  ROWCOL_CHOICE_ITEMS = 2,  // the Row / Column question of the Column/Row items
  OPTION_MENU_ITEMS = 8,
  MORE_OPTIONS_MENU_ITEMS = 5,
  FILE_MENU_ITEMS = 7,
};
extern const char *const main_menu_labels[MAIN_MENU_ITEMS];
extern const char *const main_menu_helps[MAIN_MENU_ITEMS];
extern const char *const range_menu_labels[RANGE_MENU_ITEMS];
extern const char *const range_menu_helps[RANGE_MENU_ITEMS];
extern const char *const rowcol_menu_labels[ROWCOL_MENU_ITEMS];
extern const char *const rowcol_menu_helps[ROWCOL_MENU_ITEMS];
extern const char *const rowcol_choice_labels[ROWCOL_CHOICE_ITEMS];
extern const char *const rowcol_choice_helps[ROWCOL_CHOICE_ITEMS];
extern const char *const option_menu_labels[OPTION_MENU_ITEMS];
extern const char *const option_menu_helps[OPTION_MENU_ITEMS];
extern const char *const more_options_menu_labels[MORE_OPTIONS_MENU_ITEMS];
extern const char *const more_options_menu_helps[MORE_OPTIONS_MENU_ITEMS];
extern const char *const file_menu_labels[FILE_MENU_ITEMS];
extern const char *const file_menu_helps[FILE_MENU_ITEMS];
