// Stand-ins for the window program's ways out (session/program.h) and fatal_error:
// the quit path is counted and never exits, there are no signals to serve.
#include <cstdio>
#include <cstdlib>
#include "fake_window.h"
#include "frontend.h"
#include "session/program.h"

const char *program_name = "plexa";

int signal_pipe_fd = -1;

void quit_program() { fake_window.quits++; }
void emergency_save() {}
void install_signal_handlers() {}
int save_without_dialogue() { return 0; }
void serve_noted_signals() {}
bool fake_output_terminal, fake_input_terminal;
int program_output_is_terminal() { return fake_output_terminal; }
int program_input_is_terminal() { return fake_input_terminal; }
void serve_pending_signals() {}
void emergency_writing_begin() {}
void emergency_writing_end() {}

void fatal_error(const char *message) {
  fprintf(stderr, "%s\n", message);
  abort();
}
