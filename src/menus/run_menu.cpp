// The line-menu routine: draws the labels on row 1 and the highlighted item's help
// on row 2, and is the only reader of events until the user chooses or cancels.
#include <cstdio>
#include <cstring>
#include "frontend.h"
#include "menus/menu_layout.h"
#include "menus/menus.h"
#include "session/screen.h"
#include "sheet/sheet.h"

// One open menu: its items, the highlighted one and whether it must be drawn again.
struct MenuState {
  int n;
  const MenuItem *items;
  int current;  // 1-based
  bool redraw;
};

enum { MENU_KEEP_GOING = -1 };

// Row 1 is not cleared first: image text paints over the old labels.
static void menu_draw(const MenuState *menu) {
  for (int k = 1; k <= menu->n; k++) {
    const char *label = menu->items[k - 1].label;
    TextAttr attr = k == menu->current ? TEXT_INVERSE : TEXT_NORMAL;
    draw_text(1, menu_label_column(menu->items, k), label, int(strlen(label)), attr);
  }
  clear_rows(2, 2);
  const char *help = menu->items[menu->current - 1].help;
  draw_text(2, 0, help, int(strlen(help)), TEXT_NORMAL);
  screen_flush();
}

// The cursor-block keysym of a key without characters (the key reader gives the
// arrows as the control keys of their motions), or 0.
static unsigned long menu_keysym(const WindowEvent *event) {
  if (event->has_char)
    return 0;
  switch (event->key) {
  case KEY_LEFT: return MENU_KEYSYM_LEFT;
  case KEY_UP: return MENU_KEYSYM_UP;
  case KEY_RIGHT: return MENU_KEYSYM_RIGHT;
  case KEY_DOWN: return MENU_KEYSYM_DOWN;
  default: break;
  }
  bool block = event->key >= int(MENU_KEYSYM_FIRST) && event->key <= int(MENU_KEYSYM_LAST);
  return block ? static_cast<unsigned long>(event->key) : 0;
}

static int menu_key(MenuState *menu, const WindowEvent *event) {
  int nchars = event->has_char ? 1 : 0;
  MenuKeyStep step = menu_key_step(menu->n, menu->items, menu->current, menu_keysym(event),
                                   nchars, nchars > 0 ? (unsigned char)event->key : 0);
  switch (step.kind) {
  case MENU_KEY_IGNORE:
    return MENU_KEEP_GOING;
  case MENU_KEY_MOVE:
    menu->current = step.item;
    menu->redraw = true;
    return MENU_KEEP_GOING;
  case MENU_KEY_RETURN:
    return step.item;
  case MENU_KEY_BELL:
    fputc('\a', stderr);  // the terminal's bell, not the window's
    menu->redraw = true;
    return MENU_KEEP_GOING;
  }
  return MENU_KEEP_GOING;
}

static void menu_motion(MenuState *menu, const WindowEvent *event) {
  if (!menu_motion_counts(event->y, char_height))
    return;
  int item = menu_item_at(menu->n, menu->items, event->x, char_width);
  if (item != menu->current) {
    menu->current = item;
    menu->redraw = true;
  }
}

// The sheet is drawn anew under the menu; the menu then goes over it. Only the last
// piece of an exposure redraws, as the key reader does.
static void menu_expose(MenuState *menu, const WindowEvent *event) {
  if (!event->last)
    return;
  redraw_all++;
  update_screen(0);
  menu->redraw = true;
}

// One event: the chosen item (0 cancelled), or MENU_KEEP_GOING.
static int menu_event(MenuState *menu, const WindowEvent *event) {
  switch (event->kind) {
  case EVENT_KEY:
    return menu_key(menu, event);
  case EVENT_BUTTON:
    return menu_click_choice(event->y, char_height, menu->current);
  case EVENT_MOTION:
    menu_motion(menu, event);
    return MENU_KEEP_GOING;
  case EVENT_EXPOSE:
    menu_expose(menu, event);
    return MENU_KEEP_GOING;
  case EVENT_RESIZE:
    resize_screen(event);
    return MENU_KEEP_GOING;
  default:
    return MENU_KEEP_GOING;
  }
}

int run_menu(const MenuItem items[], int n) {
  if (n < 1)
    return 0;  // nothing to choose; there would be no help line to show
  MenuState menu = {n, items, 1, true};
  clear_rows(1, 1);
  int choice = MENU_KEEP_GOING;
  while (choice == MENU_KEEP_GOING) {
    if (menu.redraw) {
      menu_draw(&menu);
      menu.redraw = false;
    }
    WindowEvent event = wait_event();
    choice = menu_event(&menu, &event);
  }
  clear_rows(1, 2);
  return choice;
}
