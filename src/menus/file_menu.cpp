// The File menu: pre-filled get, put, write, tbl, merge and mdir statements, with
// the default file name each would use shown on the message line.
#include <cstdio>
#include "files/files.h"
#include "frontend.h"
#include "menus/menu_layout.h"
#include "menus/menu_prefill.h"
#include "menus/menus.h"
#include "sheet/sheet.h"

// The current file's name with another extension, as the default of an export.
static void file_default_with(const char *extension) {
  char *name = change_extension(cur_file, extension);
  show_error("Default file is \"%s\"", name);
  zarnxfree(name);
}

// Extensions of the table export by tblstyle 0..7; frame and other styles propose nothing.
static const char *const table_extensions[] = {".cln", ".tbl", ".lat", ".tex", ".stx", nullptr, ".csv", ".tsv"};

static void file_table() {
  menu_prefill_insert("tbl [\"dest\" range] \"");
  if (cur_file[0] && tblstyle >= 0 && tblstyle < int(sizeof table_extensions / sizeof *table_extensions) &&
      table_extensions[tblstyle])
    file_default_with(table_extensions[tblstyle]);
}

static void file_combine() {
  if (!mdir) {
    menu_prefill_insert("merge [\"macro_file\"] \"");
    return;
  }
  char line[FILE_NAME_SIZE + 32];
  snprintf(line, sizeof line, "merge [\"macro_file\"] \"%s/", mdir);
  menu_prefill_insert(line);  // cut at the end of the command line if need be
}

static void file_item(int item) {
  switch (item) {
  case FILE_GET:
    menu_prefill_insert("get [\"source\"] \"");
    if (cur_file[0])
      show_error("Default file is \"%s\"", cur_file);
    break;
  case FILE_PUT:
    menu_prefill_insert("put [\"dest\" range] \"");
    if (cur_file[0])
      show_error("Default path is \"%s\"", cur_file);
    break;
  case FILE_WRITE:
    menu_prefill_insert("write [\"dest\" range] \"");
    if (cur_file[0])
      file_default_with(".asc");
    break;
  case FILE_TABLE: file_table(); break;
  case FILE_MERGE: menu_prefill_insert("merge [\"source\"] \""); break;
  case FILE_COMBINE: file_combine(); break;
  case FILE_DIRECTORY: menu_prefill_insert("mdir [\"macro_directory\"] \""); break;
  default: break;
  }
}

int file_menu(int item) {
  bool shown = item < 0;
  if (shown)
    item = menu_action(file_menu_items, run_menu(file_menu_items, FILE_MENU_ITEMS));
  if (item == 0)
    return shown ? MENU_BACK : MENU_DONE;
  file_item(item);
  return MENU_DONE;
}
