// The window program's entry: the start-up order, then the command loop until the
// quit path lets the program end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "files/emergency.h"
#include "files/files.h"
#include "frontend.h"
#include "graphs/graphs.h"
#include "loop/keys_loop.h"
#include "program/options.h"
#include "session/program.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// The window cannot answer a question before it is up: the file's "set extfun"
// question waits for startup_ask_extfun.
static void startup_load(const char *file) {
  snprintf(cur_file, sizeof cur_file, "%s", file);
  defer_file_extfun = 1;
  load_file(cur_file, 0);  // a merge into the empty sheet: nothing to ask
  defer_file_extfun = 0;
}

static void startup_ask_extfun() {
  if (!deferred_extfun_waiting())
    return;
  wait_for_exposure();
  ask_deferred_extfun();
}

int main(int argc, char **argv) {
  DeferredOptions deferred;
  const char *file = parse_options(argc, argv, &deferred);
  open_screen(argc, argv);
  cur_file[0] = '\0';
  graph_settings_reset();
  install_signal_handlers();
  emergency_stream_prepare();
  if (!grow_table(TABLE_CREATE, 0, 0))
    exit(1);
  title_set_start(program_name);
  if (file)
    startup_load(file);
  apply_deferred_options(&deferred);
  startup_ask_extfun();
  modified = 0;
  undo_enable(1);  // what the start-up file made is no step to undo
  redraw_all++;
  for (;;) {
    main_loop();
    quit_program();
    loop_running = 1;
  }
}
