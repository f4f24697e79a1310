// Pure rules of the line menus: label columns, the item under the pointer, and the
// meaning of each key (navigation first, then label initials).
#include "menus/menu_layout.h"
#include <cstring>

// --- geometry ---

int menu_label_column(const MenuItem items[], int k) {
  // Character columns, not pixels, since nothing is scaled here. In the main menu, label 1 starts
  // at 0, Column/Row at 5 + 2 = 7 and Option at 7 + 10 + 2 = 19.
  int column = 0;
  for (int j = 0; j < k - 1; j++)
    column += int(strlen(items[j].label)) + 2;
  return column;
}

int menu_item_at(int n, const MenuItem items[], int x, int char_width) {
  // Running right edge in pixels. With 8-pixel characters Range ends at (5 + 2) * 8 = 56, so x =
  // 56 still gives item 1 and x = 57 gives item 2.
  int right = 0;
  for (int k = 1; k <= n; k++) {
    right += (int(strlen(items[k - 1].label)) + 2) * char_width;
    if (right >= x)
      return k;
  }
  return n;
}

bool menu_motion_counts(int y, int char_height) {
  return y > 9 && y <= 2 * char_height;
}

int menu_click_choice(int y, int char_height, int current) {
  // The press takes the item already highlighted; its x position plays no part here.
  return y > 2 * char_height ? 0 : current;
}

// The test keeps a cancelled choice of 0 from reading items[-1]. There is no upper check, so
// choice must not exceed the table's length.
int menu_action(const MenuItem items[], int choice) { return choice > 0 ? items[choice - 1].action : 0; }

// --- keys ---

int menu_initial_item(int n, const MenuItem items[], int c) {
  for (int k = 1; k <= n; k++) {
    int initial = (unsigned char)items[k - 1].label[0];
    // The 0x5b bound limits the case shift to lower-case input: 'r' (0x72) matches 'R' (0x52), but
    // 'Q' (0x51) cannot match a label starting with '1' (0x31).
    if (c == initial || (c > 0x5b && c == initial + 0x20))
      return k;
  }
  return 0;
}

// Both steps wrap around the ends, so left from item 1 gives item n.
static int menu_previous(int n, int current) { return current == 1 ? n : current - 1; }
static int menu_next(int n, int current) { return current == n ? 1 : current + 1; }

// The cursor-key block: arrows move, the other keys of the block only redraw.
static MenuKeyStep menu_cursor_key(int n, int current, unsigned long keysym) {
  switch (keysym) {
  case MENU_KEYSYM_LEFT: return {MENU_KEY_MOVE, menu_previous(n, current)};
  case MENU_KEYSYM_RIGHT: return {MENU_KEY_MOVE, menu_next(n, current)};
  case MENU_KEYSYM_UP: return {MENU_KEY_MOVE, 1};
  case MENU_KEYSYM_DOWN: return {MENU_KEY_MOVE, n};
  default: return {MENU_KEY_MOVE, current};
  }
}

static MenuKeyStep menu_character_key(int n, const MenuItem items[], int current, int c) {
  switch (c) {
  // A letter minus 64 is its control code, so 'B' - 64 is 2, or ^B.
  case 'B' - 64: case ' ': case 'H': case 'h': return {MENU_KEY_MOVE, menu_previous(n, current)};
  case 'F' - 64: case 'L': case 'l': return {MENU_KEY_MOVE, menu_next(n, current)};
  case 'N' - 64: case 'J': case 'j': return {MENU_KEY_MOVE, n};
  case 'P' - 64: case 'K': case 'k': return {MENU_KEY_MOVE, 1};
  case 'G' - 64: case 27: return {MENU_KEY_RETURN, 0};
  case '\n': case '\r': return {MENU_KEY_RETURN, current};
  default: break;
  }
  // Reached only by characters that the switch left over.
  int item = menu_initial_item(n, items, c);
  if (item)
    return {MENU_KEY_RETURN, item};
  return {MENU_KEY_BELL, current};
}

MenuKeyStep menu_key_step(int n, const MenuItem items[], int current,
                          unsigned long keysym, int nchars, int first) {
  // Tested before nchars, because these keys count even when they produce no characters.
  bool cursor_block = keysym >= MENU_KEYSYM_FIRST && keysym <= MENU_KEYSYM_LAST;
  if (cursor_block)
    return menu_cursor_key(n, current, keysym);
  // Without characters, first holds nothing to interpret.
  if (nchars <= 0)
    return {MENU_KEY_IGNORE, current};
  return menu_character_key(n, items, current, first);
}
