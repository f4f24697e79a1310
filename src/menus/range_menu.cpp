// The Range menu: pre-filled range statements, and the listing of the range names
// through sort and the pager.
#include <sys/types.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "files/files.h"
#include "frontend.h"
#include "menus/menu_layout.h"
#include "menus/menu_prefill.h"
#include "menus/menus.h"
#include "session/program.h"
#include "session/text_page.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"

static int range_line_compare(const void *a, const void *b) {
  return strcmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

// Shows the listing in a page of the window: its lines after the heading (the
// titles and a blank line) sorted by their bytes, as sort does.
static void range_show_names_page() {
  char *text = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&text, &size);
  if (!out) {
    show_error("No memory for the list of names");
    return;
  }
  list_range_names(out);
  fclose(out);
  size_t n = 0;
  for (size_t i = 0; i < size; i++)
    n += text[i] == '\n';
  char **lines = static_cast<char **>(zarnxmalloc((n + 1) * sizeof *lines));
  size_t count = 0;
  for (char *line = text; count < n; line = strchr(line, '\0') + 1) {
    lines[count++] = line;
    *strchr(line, '\n') = '\0';
  }
  size_t heading = count < 2 ? count : 2;
  qsort(lines + heading, count - heading, sizeof *lines, range_line_compare);
  PageText page;
  for (size_t i = 0; i < count; i++) {
    page_text_add(&page, lines[i], strlen(lines[i]));
    page_text_add(&page, "\n", 1);
  }
  zarnxfree(lines);
  free(text);  // open_memstream's own buffer
  text_page_show(page.text, page.length);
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
    range_show_names_page();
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
