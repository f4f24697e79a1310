// The window program's start-up and ways out of the process, declared here because
// the session and the window reach them. src/program defines them (the unit tests
// have stand-ins); check_modified (files/files.h) asks about unsaved changes.
#pragma once

// Asks whether to save the changes, then saves to ZARN.SAVE (home, then /tmp).
void emergency_save();
// The quit path: exits with status 0 when check_modified lets it, else returns.
void quit_program();
void install_signal_handlers();
// Writes the emergency file (ZARN.SAVE or ZARN.SAVE.N, home, then /tmp) without any
// dialogue when the sheet has unsaved changes, naming it on standard error; 0 when
// saved or nothing needed saving.
int save_without_dialogue();
// Around the emergency question: a deadline after which a noted SIGALRM saves the
// emergency file without the answer (signals.cpp).
void emergency_question_begin();
void emergency_question_end();
// The read end of the self-pipe the signal handlers write their signal number to;
// -1 when there is none or it is being served.
extern int signal_pipe_fd;
// Runs what a noted signal asks for (the emergency save and exit); called from the
// event wait when signal_pipe_fd is readable.
void serve_noted_signals();
// Whether the program's standard output is a terminal someone reads, and its
// standard input one someone types on (a program started from a desktop menu has
// neither): when not, the window shows the output and asks for the input itself.
int program_output_is_terminal();
int program_input_is_terminal();
// Around the writing of the emergency file: serve_pending_signals waits until it
// is over.
void emergency_writing_begin();
void emergency_writing_end();

