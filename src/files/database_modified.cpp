// The unsaved-changes question asked before work is replaced or the program ends;
// every front end asks it through its own ask_yes_no.
#include <cstdio>
#include <cstring>
#include "files/files.h"
#include "frontend.h"
#include "sheet/sheet.h"

// Without a file name y means "do not go on" and n "go on, losing the changes",
// the reverse of the question with a name (where y saves): the question says so.
static const char *check_modified_hint(const char *suffix) {
  if (strcmp(suffix, " before exiting") == 0)
    return "[y: back to save, n: quit unsaved] ";
  if (strcmp(suffix, " before Spreadsheet dies") == 0)
    return "[y: emergency file, n: end unsaved] ";
  return "[y: back to save, n: load unsaved] ";
}

int check_modified(const char *suffix) {
  if (!modified)
    return 0;
  if (!cur_file[0]) {
    char question[128];
    snprintf(question, sizeof question, "Do you want a chance to save the data? %s",
             check_modified_hint(suffix));
    return ask_yes_no(question) == 0 ? 0 : 1;
  }
  char question[FILE_NAME_SIZE + 64];
  snprintf(question, sizeof question, "File \"%s\" is modified, save%s? ", cur_file, suffix);
  int answer = ask_yes_no(question);
  if (answer < 0)
    return 1;
  if (answer == 0)
    return 0;
  return save_file(cur_file, 0, 0, table.last_row, table.last_col) < 0 ? 1 : 0;
}
