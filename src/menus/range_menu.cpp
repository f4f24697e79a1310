// The Range menu: pre-filled range statements, and the listing of the range names
// through sort and the pager.
#include <sys/types.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "files/files.h"
#include "frontend.h"
#include "menus/menu_layout.h"
#include "menus/menu_prefill.h"
#include "menus/menus.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"

// Lists the range names, sorted, in the pager named by PAGER (default more; an
// empty PAGER counts as unset, since "| sort | " alone is no command).
static void range_show_names() {
  if (!any_range_names()) {
    show_error("No ranges defined");
    return;
  }
  const char *pager = getenv("PAGER");
  std::string command = std::string("| sort | ") + (pager && pager[0] ? pager : "more");
  pid_t child = 0;
  FILE *out = open_output(command.c_str(), &child);
  if (!out) {
    show_error("Can't open pipe to sort");
    return;
  }
  list_range_names(out);
  close_output(out, child);  // waits for the pager, then for a key
  redraw_all++;
}

int range_menu(int item) {
  bool shown = item < 0;
  if (shown)
    item = menu_action(range_menu_items, run_menu(range_menu_items, RANGE_MENU_ITEMS));
  switch (item) {
  case 0: return shown ? MENU_BACK : MENU_DONE;
  case RANGE_ERASE: menu_prefill_range("erase [range] "); break;
  case RANGE_VALUE: menu_prefill_range("value [range] "); break;
  case RANGE_COPY: menu_prefill_range("copy [dest_range src_range] "); break;
  case RANGE_FILL: menu_prefill_range("fill [range start inc] "); break;
  case RANGE_DEFINE:
    menu_prefill_range("define [string range] \"");
    modified++;
    break;
  case RANGE_UNDEFINE: menu_prefill_range("undefine [range] "); break;
  case RANGE_SHOW: range_show_names(); break;
  case RANGE_LOCK: menu_prefill_range("lock [range] "); break;
  case RANGE_UNLOCK: menu_prefill_range("unlock [range] "); break;
  case RANGE_FMT: menu_prefill_range("fmt [range \"format\"] "); break;
  case RANGE_SORT: data_sort_prompts(); break;
  default: break;
  }
  return MENU_DONE;
}
