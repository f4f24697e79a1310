// The line-menu routine: draws the labels on row 1 and the highlighted item's help
// on row 2, and is the only reader of X events until the user chooses or cancels.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstring>
#include "frontend.h"
#include "menus/menu_layout.h"
#include "menus/menus.h"
#include "screen/screen.h"
#include "sheet/sheet.h"

// One open menu: its items, the highlighted one and whether it must be drawn again.
struct MenuState {
  int n;
  const char *const *labels;
  const char *const *helps;
  int current;  // 1-based
  bool redraw;
};

enum { MENU_KEEP_GOING = -1 };

// Row 1 is not cleared first: image text paints over the old labels.
static void menu_draw(const MenuState *menu) {
  for (int k = 1; k <= menu->n; k++) {
    const char *label = menu->labels[k - 1];
    GC gc = k == menu->current ? inverse_gc : normal_gc;
    draw_text(1, menu_label_column(menu->labels, k), label, int(strlen(label)), gc);
  }
  clear_rows(2, 2);
  const char *help = menu->helps[menu->current - 1];
  draw_text(2, 0, help, int(strlen(help)), normal_gc);
  screen_flush();
}

static int menu_key(MenuState *menu, XKeyEvent *event) {
  char chars[8];
  KeySym keysym = 0;
  int nchars = XLookupString(event, chars, sizeof chars, &keysym, nullptr);
  MenuKeyStep step = menu_key_step(menu->n, menu->labels, menu->current, keysym, nchars,
                                   nchars > 0 ? (unsigned char)chars[0] : 0);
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
    fputc('\a', stderr);  // the terminal's bell, not the X bell
    menu->redraw = true;
    return MENU_KEEP_GOING;
  }
  return MENU_KEEP_GOING;
}

static void menu_motion(MenuState *menu, const XMotionEvent *event) {
  if (!menu_motion_counts(event->y, char_height))
    return;
  int item = menu_item_at(menu->n, menu->labels, event->x, char_width);
  if (item != menu->current) {
    menu->current = item;
    menu->redraw = true;
  }
}

// The sheet is drawn anew under the menu; the menu then goes over it. Only the last
// piece of an exposure redraws, as the key reader does.
static void menu_expose(MenuState *menu, const XExposeEvent *event) {
  if (event->count != 0)
    return;
  redraw_all++;
  update_screen(0);
  menu->redraw = true;
}

// One event: the chosen item (0 cancelled), or MENU_KEEP_GOING.
static int menu_event(MenuState *menu, XEvent *event) {
  switch (event->type) {
  case KeyPress:
    return menu_key(menu, &event->xkey);
  case ButtonPress:
    return menu_click_choice(event->xbutton.y, char_height, menu->current);
  case MotionNotify:
    menu_motion(menu, &event->xmotion);
    return MENU_KEEP_GOING;
  case Expose:
    menu_expose(menu, &event->xexpose);
    return MENU_KEEP_GOING;
  case ConfigureNotify:
    resize_screen(event);
    return MENU_KEEP_GOING;
  case MappingNotify:
    XRefreshKeyboardMapping(&event->xmapping);
    return MENU_KEEP_GOING;
  case ClientMessage:
    // Closing the window from the window manager runs the quit path even here.
    window_client_message(event);
    menu->redraw = true;
    return MENU_KEEP_GOING;
  default:
    return MENU_KEEP_GOING;
  }
}

int run_menu(int n, const char *const labels[], const char *const helps[]) {
  if (n < 1)
    return 0;  // nothing to choose; there would be no help line to show
  MenuState menu = {n, labels, helps, 1, true};
  clear_rows(1, 1);
  int choice = MENU_KEEP_GOING;
  while (choice == MENU_KEEP_GOING) {
    if (menu.redraw) {
      menu_draw(&menu);
      menu.redraw = false;
    }
    XEvent event;
    wait_for_event(&event);
    choice = menu_event(&menu, &event);
  }
  clear_rows(1, 2);
  return choice;
}
