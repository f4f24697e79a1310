// The ways out of the process: the quit path, the emergency save and fatal_error
// (the unsaved-changes question itself is check_modified of the file code).
#include <cstdio>
#include <cstdlib>
#include "files/files.h"
#include "frontend.h"
#include "session/program.h"
#include "session/window.h"
#include "sheet/sheet.h"

static const char *const emergency_file = "ZARN.SAVE";

// Saves the whole used area of the sheet under name: 0 or -1.
static int shutdown_save_used_area(const char *name) {
  return save_file(name, 0, 0, table.last_row, table.last_col);
}

// Tries ZARN.SAVE in the home directory, then in /tmp: 0 when one was written.
static int shutdown_save_emergency_file() {
  char name[FILE_NAME_SIZE];
  snprintf(name, sizeof name, "~/%s", emergency_file);
  if (shutdown_save_used_area(name) == 0)
    return 0;
  snprintf(name, sizeof name, "/tmp/%s", emergency_file);
  return shutdown_save_used_area(name);
}

void emergency_save() {
  if (check_modified(" before Spreadsheet dies") != 1)
    return;
  if (shutdown_save_emergency_file() != 0)
    show_error("Couldn't save current spreadsheet, Sorry");
}

int save_without_dialogue() {
  if (!modified || !table.rows)
    return 0;
  return shutdown_save_emergency_file();
}

void quit_program() {
  if (check_modified(" before exiting") == 0)
    exit(0);
}

// A second fatal error while the first one is saving must not recurse.
static volatile int fatal_error_running;

void fatal_error(const char *message) {
  fprintf(stderr, "%s\n", message);
  if (!fatal_error_running) {
    fatal_error_running = 1;
    if (screen_open() && table.rows)
      emergency_save();
  }
  exit(1);
}
