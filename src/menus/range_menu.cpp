// The Range menu: pre-filled range statements, and the listing of the range names
// through sort and the pager.
#include <sys/types.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "files/files.h"
#include "frontend.h"
#include "menus/menu_layout.h"
#include "menus/menu_prefill.h"
#include "menus/menus.h"
#include "session/program.h"
#include "session/text_page.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"

// The listing's lines after its heading, sorted by their bytes as sort does.
static std::string range_names_sorted() {
  char *buf = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&buf, &size);
  if (!out)
    return "";
  list_range_names(out);
  fclose(out);
  std::string text(buf, size);
  free(buf);
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  size_t heading = lines.size() < 2 ? lines.size() : 2;  // the titles and a blank line
  std::sort(lines.begin() + heading, lines.end());
  std::string sorted;
  for (const std::string &line : lines)
    sorted += line + "\n";
  return sorted;
}

// Lists the range names, sorted, in the pager named by PAGER (default more; an
// empty PAGER counts as unset, since "| sort | " alone is no command); in a page of
// the window when the standard output, where a pager writes, is no terminal.
static void range_show_names() {
  if (!any_range_names()) {
    show_error("No ranges defined");
    return;
  }
  if (!program_output_is_terminal()) {
    std::string text = range_names_sorted();
    text_page_show(text.data(), text.size());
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

void range_menu(int item) {
  bool shown = item < 0;
  if (shown)
    item = menu_action(range_menu_items, run_menu(range_menu_items, RANGE_MENU_ITEMS));
  switch (item) {
  case 0: if (shown) main_menu(); break;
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
  default: break;
  }
}
