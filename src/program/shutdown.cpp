// The ways out of the process: the quit path, the emergency save and fatal_error
// (the unsaved-changes question itself is check_modified of the file code, the
// emergency file emergency_file_write).
#include <cstdio>
#include <cstdlib>
#include "files/emergency.h"
#include "files/files.h"
#include "frontend.h"
#include "session/program.h"
#include "session/window.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// Where the emergency file goes: the home folder, else /tmp.
static const char *const emergency_folders[] = {"~", "/tmp"};

// Writes the emergency file and says on standard error where it went, or why
// nothing could be written: 0 when written.
static int shutdown_write_emergency_file() {
  EmergencySave result;
  emergency_writing_begin();
  emergency_file_write(emergency_folders, 2, &result);
  emergency_writing_end();
  char text[sizeof result.failures + FILE_NAME_SIZE + 256];
  emergency_file_report(&result, text, sizeof text);
  fprintf(stderr, "%s\n", text);
  return result.written ? 0 : -1;
}

// Standard error says what became of the changes when the question settled it.
static void shutdown_report_answer(int had_changes) {
  if (!had_changes)
    return;
  if (!modified)
    fprintf(stderr, "%s: the sheet was saved in \"%s\"\n", program_name, cur_file);
  else
    fprintf(stderr, "%s: the unsaved changes were not saved (the answer was no)\n", program_name);
}

void emergency_save() {
  int had_changes = modified != 0;
  emergency_question_begin();
  int answer = check_modified(" before Spreadsheet dies");
  emergency_question_end();
  if (answer != 1) {
    shutdown_report_answer(had_changes);
    return;
  }
  if (shutdown_write_emergency_file() != 0)
    show_error("Couldn't save current spreadsheet, Sorry");
}

int save_without_dialogue() {
  if (!modified || !table.rows)
    return 0;
  return shutdown_write_emergency_file();
}

void quit_program() {
  if (check_modified(" before exiting") == 0) {
    undo_clear();
    exit(0);
  }
}

// A second fatal error while the first one is saving must not recurse.
static volatile int fatal_error_running;

void fatal_error(const char *message) {
  alloc_release_reserve();  // room for the emergency save
  fprintf(stderr, "%s\n", message);
  if (!fatal_error_running) {
    fatal_error_running = 1;
    if (screen_open() && table.rows)
      emergency_save();
    else
      save_without_dialogue();
  }
  exit(1);
}
