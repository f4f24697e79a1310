// The unsaved-changes question asked before work is replaced or the program ends;
// every front end asks it through its own ask_yes_no.
#include <cstdio>
#include "files/files.h"
#include "frontend.h"
#include "sheet/sheet.h"

int check_modified(const char *suffix) {
  if (!modified)
    return 0;
  if (!cur_file[0])
    return ask_yes_no("Do you want a chance to save the data? ") == 0 ? 0 : 1;
  char question[FILE_NAME_SIZE + 64];
  snprintf(question, sizeof question, "File \"%s\" is modified, save%s? ", cur_file, suffix);
  int answer = ask_yes_no(question);
  if (answer < 0)
    return 1;
  if (answer == 0)
    return 0;
  return save_file(cur_file, 0, 0, table.last_row, table.last_col) < 0 ? 1 : 0;
}
