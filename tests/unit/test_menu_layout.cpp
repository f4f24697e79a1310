// The headless rules of the line menus: label columns, the item under the pointer,
// the pointer's rows, and what each key does, over the real menu tables.
#include <gtest/gtest.h>
#include <string>
#include <cstring>
#include "menus/menu_layout.h"

static const MenuItem abc_items[] = {{"Alpha", "", 1}, {"Be", "", 2}, {"Charlie", "", 3}};  // columns 0, 7, 11

TEST(MenuLayout, LabelColumnsLeaveTwoBlanks) {
  // Items count from 1, and a column is the sum of the earlier labels with two blanks after each:
  // 5 + 2 = 7 for the second item, then 7 + 2 + 2 = 11 for the third.
  EXPECT_EQ(menu_label_column(abc_items, 1), 0);
  EXPECT_EQ(menu_label_column(abc_items, 2), 7);
  EXPECT_EQ(menu_label_column(abc_items, 3), 11);
  // "Range" 5+2, "Column/Row" 10+2, "Option" 6+2, "File" 4+2 before "Graph".
  EXPECT_EQ(menu_label_column(main_menu_items, 5), 7 + 12 + 8 + 6);
}

TEST(MenuLayout, ItemUnderThePointer) {
  // Positions are given in pixels and divided into characters of this width. A boundary pixel
  // belongs to the item on its left: x = 63 is still the first item and 64 is the second.
  const int w = 9;  // a 9-pixel font
  struct Case {
    const char *name;
    int x, item;
  } cases[] = {
      {"left edge", 0, 1},
      {"inside the first label", 20, 1},
      {"first label's blanks, last pixel", 7 * w, 1},
      {"one pixel into the second", 7 * w + 1, 2},
      {"second label's right edge", 11 * w, 2},
      {"third label", 12 * w, 3},
      {"third label's right edge", 20 * w, 3},
      {"right of the last label", 21 * w, 3},
      {"far right", 5000, 3},
  };
  // Past the last label the answer stays at the last item, so a pointer far to the right still has
  // an item under it.
  for (const Case &c : cases)
    EXPECT_EQ(menu_item_at(3, abc_items, c.x, w), c.item) << c.name;
}

TEST(MenuLayout, PointerRows) {
  // With this font height, row 1 ends at y = 30 inclusive and y = 31 is already row 2.
  const int h = 15;
  struct Case {
    const char *name;
    int y;
    bool moves;
    int click;  // with item 3 highlighted
  } cases[] = {
      {"top of row 0", 0, false, 3},
      {"y 9 is still too high", 9, false, 3},
      {"y 10 moves", 10, true, 3},
      {"row 1", 20, true, 3},
      {"last pixel of row 1", 30, true, 3},
      {"row 2", 31, false, 0},
      {"row 3", 50, false, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(menu_motion_counts(c.y, h), c.moves) << c.name;
    // Clicks and motion differ near the top: at y = 9 motion is ignored but a click still chooses
    // the highlighted item. Below row 1 a click gives 0, which is no item.
    EXPECT_EQ(menu_click_choice(c.y, h, 3), c.click) << c.name;
  }
}

// One key on a menu with `current` highlighted: no characters when first is 0.
static MenuKeyStep key(const MenuItem items[], int n, int current, int first,
                       unsigned long keysym = 0) {
  // The length passed is 1 or 0 depending on first, so a case with a character tests the character
  // path and one without it tests the keysym. The helper takes the items before their count, the
  // reverse of menu_key_step.
  return menu_key_step(n, items, current, keysym, first ? 1 : 0, first);
}

TEST(MenuKeys, NavigationWrapsAndJumps) {
  // The main menu has nine items, so wrapping back from 1 gives 9. Control characters are the
  // letter's place in the alphabet: ^B is 2, ^F is 6, ^N is 14 and ^P is 16.
  struct Case {
    const char *name;
    int current;
    int first;
    unsigned long keysym;
    int item;
  } cases[] = {
      {"Left on the first wraps to the last", 1, 0, MENU_KEYSYM_LEFT, 9},
      {"Left steps back", 4, 0, MENU_KEYSYM_LEFT, 3},
      {"Right on the last wraps to the first", 9, 0, MENU_KEYSYM_RIGHT, 1},
      {"Right steps on", 2, 0, MENU_KEYSYM_RIGHT, 3},
      {"Up jumps to the first", 5, 0, MENU_KEYSYM_UP, 1},
      {"Down jumps to the last", 2, 0, MENU_KEYSYM_DOWN, 9},
      {"Home stays", 4, 0, 0xff50, 4},
      {"End stays", 4, 0, 0xff57, 4},
      {"^B back, wrapping", 1, 2, 0, 9},
      {"space back", 3, ' ', 0, 2},
      {"h back", 3, 'h', 0, 2},
      {"H back", 1, 'H', 0, 9},
      {"^F on, wrapping", 9, 6, 0, 1},
      {"l on", 3, 'l', 0, 4},
      {"L on", 3, 'L', 0, 4},
      {"^N last", 1, 14, 0, 9},
      {"j last", 1, 'j', 0, 9},
      {"J last", 1, 'J', 0, 9},
      {"^P first", 6, 16, 0, 1},
      {"k first", 6, 'k', 0, 1},
      {"K first", 6, 'K', 0, 1},
  };
  for (const Case &c : cases) {
    MenuKeyStep step = key(main_menu_items, MAIN_MENU_ITEMS, c.current, c.first, c.keysym);
    // Home and End must also give a move, one that ends on the item it started from, and not an
    // ignored key.
    EXPECT_EQ(step.kind, MENU_KEY_MOVE) << c.name;
    EXPECT_EQ(step.item, c.item) << c.name;
  }
}

TEST(MenuKeys, ReturnsAndCancels) {
  // Cancelling and choosing share one kind of step; item 0 is what tells a cancel from a choice.
  // An initial picks its item whatever item is highlighted.
  struct Case {
    const char *name;
    int current;
    int first;
    int item;
  } cases[] = {
      {"ESC cancels", 3, 27, 0},
      {"^G cancels", 3, 7, 0},
      {"RETURN takes the highlighted item", 3, '\r', 3},
      {"LF takes the highlighted item", 5, '\n', 5},
      {"r picks Range", 4, 'r', 1},
      {"R picks Range", 4, 'R', 1},
      {"c picks Column/Row", 1, 'c', 2},
      {"g picks Graph", 1, 'g', 5},
      {"M picks Matrix", 1, 'M', 6},
      {"q picks Quit", 1, 'q', 7},
      {"u picks Undo", 1, 'u', 8},
  };
  for (const Case &c : cases) {
    MenuKeyStep step = key(main_menu_items, MAIN_MENU_ITEMS, c.current, c.first);
    EXPECT_EQ(step.kind, MENU_KEY_RETURN) << c.name;
    EXPECT_EQ(step.item, c.item) << c.name;
  }
}

TEST(MenuKeys, UnknownKeysRingAndKeysWithoutCharactersAreIgnored) {
  MenuKeyStep step = key(main_menu_items, MAIN_MENU_ITEMS, 4, 'z');
  EXPECT_EQ(step.kind, MENU_KEY_BELL);
  // The bell keeps the highlighted item, so a mistyped key doesn't move the choice.
  EXPECT_EQ(step.item, 4);
  step = key(main_menu_items, MAIN_MENU_ITEMS, 4, '[');  // not a case of any initial
  EXPECT_EQ(step.kind, MENU_KEY_BELL);
  // A key that yields no characters, such as a modifier, must be ignored without a bell, or
  // pressing Shift for a capital letter would ring.
  step = menu_key_step(MAIN_MENU_ITEMS, main_menu_items, 4, 0xffe1 /* Shift */, 0, 0);
  EXPECT_EQ(step.kind, MENU_KEY_IGNORE);
  step = menu_key_step(MAIN_MENU_ITEMS, main_menu_items, 4, 0xffbe /* F1 */, 0, 0);
  EXPECT_EQ(step.kind, MENU_KEY_IGNORE);
}

TEST(MenuKeys, NavigationLettersShadowInitials) {
  // h moves in the Column/Row menu instead of choosing Hide; so does H.
  MenuKeyStep step = key(rowcol_menu_items, ROWCOL_MENU_ITEMS, 3, 'h');
  // Movement letters are tried before initials, so from item 3 this steps back to item 2. An item
  // whose initial is h, j, k or l can't be picked by that letter.
  EXPECT_EQ(step.kind, MENU_KEY_MOVE);
  EXPECT_EQ(step.item, 2);
  step = key(range_menu_items, RANGE_MENU_ITEMS, 3, 'l');  // not Lock
  EXPECT_EQ(step.kind, MENU_KEY_MOVE);
  EXPECT_EQ(step.item, 4);
  // Of several labels with one initial the first wins: u is Undefine, never Unlock.
  step = key(range_menu_items, RANGE_MENU_ITEMS, 1, 'u');
  EXPECT_EQ(step.kind, MENU_KEY_RETURN);
  // The search begins at the first item and not at the highlighted one, so the order of the table
  // decides between equal initials.
  EXPECT_EQ(step.item, 6);
  step = key(option_menu_items, OPTION_MENU_ITEMS, 1, 'a');
  EXPECT_EQ(step.item, 1);  // Auto, not Auto-Label
}

TEST(MenuKeys, InitialRule) {
  struct Case {
    const char *name;
    // The rule works in one direction: a lower-case key also matches an upper-case initial, but an
    // upper-case key doesn't match a lower-case one. The last case passes a byte above 127, which
    // must find nothing; 0 means no match.
    int c;
    int item;
  } cases[] = {
      {"exact upper case", 'B', 2},
      {"lower case selects upper-case initial", 'b', 2},
      {"upper case does not select a lower-case initial", 'X', 0},
      {"lower-case initial matched exactly", 'x', 3},
      {"byte above 127", 0xe1, 0},
  };
  static const MenuItem items[] = {{"Alpha", "", 1}, {"Beta", "", 2}, {"xray", "", 3}};
  for (const Case &c : cases)
    EXPECT_EQ(menu_initial_item(3, items, c.c), c.item) << c.name;
}

// The actions number the items from 1 in display order: the command loop's keys
// that run an item directly count them that way.
TEST(MenuTables, EveryMenuHasDistinctNonEmptyEntries) {
  struct Menu {
    const char *name;
    int n;
    const MenuItem *items;
  } menus[] = {
      {"main", MAIN_MENU_ITEMS, main_menu_items},
      {"range", RANGE_MENU_ITEMS, range_menu_items},
      {"rowcol", ROWCOL_MENU_ITEMS, rowcol_menu_items},
      {"row or column", ROWCOL_CHOICE_ITEMS, rowcol_choice_items},
      {"option", OPTION_MENU_ITEMS, option_menu_items},
      {"more options", MORE_OPTIONS_MENU_ITEMS, more_options_menu_items},
      {"file", FILE_MENU_ITEMS, file_menu_items},
      {"matrix", MATRIX_MENU_ITEMS, matrix_menu_items},
  };
  for (const Menu &m : menus) {
    int width = 0;
    for (int k = 0; k < m.n; k++) {
      // ASSERT guards the strlen calls below, which can't take a null pointer.
      ASSERT_NE(m.items[k].label, nullptr) << m.name << " " << k;
      ASSERT_NE(m.items[k].help, nullptr) << m.name << " " << k;
      EXPECT_GT(strlen(m.items[k].label), 0u) << m.name << " " << k;
      // The action must equal the place in the table counted from 1, so inserting or moving an
      // item means renumbering those after it.
      EXPECT_EQ(m.items[k].action, k + 1) << m.name << " " << k;
      // Comparing with the earlier labels alone is enough to test each pair once.
      for (int j = 0; j < k; j++)
        EXPECT_STRNE(m.items[j].label, m.items[k].label) << m.name;
      width += int(strlen(m.items[k].label)) + 2;
    }
    // width counts two blanks after the last label as well, and these are taken off again: labels
    // of 5, 2 and 7 characters add up to 20 and take 18 columns.
    EXPECT_LE(width - 2, 80) << m.name << " fits the narrowest window";
    EXPECT_LE(int(strlen(m.items[0].help)), 80) << m.name;
  }
}

// A main item's help line names the items of the menu it opens, in their order, as
// that menu's row shows them (the Graph menu's table is the graph code's own; the
// window test of the menus reads it from the screen).
TEST(MenuTables, HelpLinesNameTheItemsInTheirOrder) {
  struct {
    int main_item;
    const MenuItem *items;
    int n;
  } menus[] = {
      {0, range_menu_items, RANGE_MENU_ITEMS},   {1, rowcol_menu_items, ROWCOL_MENU_ITEMS},
      {2, option_menu_items, OPTION_MENU_ITEMS}, {3, file_menu_items, FILE_MENU_ITEMS},
      {5, matrix_menu_items, MATRIX_MENU_ITEMS},
  };
  for (const auto &m : menus) {
    std::string row;
    for (int k = 0; k < m.n; k++)
      row += std::string(k ? "  " : "") + m.items[k].label;
    EXPECT_EQ(main_menu_items[m.main_item].help, row) << main_menu_items[m.main_item].label;
  }
}
