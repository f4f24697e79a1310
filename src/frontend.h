// The few functions through which the engine reaches the user. The engine only
// declares them and defines none: the interactive session (src/session, for the
// window program and the tests' fake window), the headless front end (src/batch), the
// unit tests' recording fake (tests/support), the quiet front end (tests/quiet) and
// the fuzz targets each define them once.
#pragma once
#include <cstdio>
#include <sys/types.h>

// Writes a printf-style message on the message line and rings the bell; it stays
// until the user has pressed one more key. An empty text only rings the bell.
void show_error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Writes a text on the message line without the bell, and only when no message is
// showing yet (the parse-error report uses it).
void show_note(const char *text);

// Non-zero while a message drawn during the current key is showing; the command
// loop clears it after each key. Defined by the engine (src/sheet/globals.cpp).
extern int message_shown;

// Asks a yes/no question: 1 yes, 0 no, -1 no answer.
int ask_yes_no(const char *question);

// A blocking prompt: buf holds the prompt text on entry and the answer on return;
// the answer has at most size-1 bytes (typed characters are UTF-8). Returns buf, or
// null (buf empty) when ESC or ^G cancelled it. When echo is 0 the typed characters
// are not drawn (encryption keys).
char *prompt_string(char *buf, int size, int echo = 1);

// A child about to start may write on the terminal the program was started from (a
// pipe's command, the pager): a screen on that terminal hands it over until
// finish_child.
void terminal_to_child();

// Closes a stream opened by open_output; when pid is not 0 waits for that child,
// then writes "Press RETURN to continue " on standard output and waits for a key.
void finish_child(FILE *stream, pid_t pid);

// Redraws the sheet; changed is non-zero when the last recalculation changed values.
void update_screen(int changed);
// Redraws the top line (row 0).
void draw_top_line();

// Called by the engine inside long work (each line of a load, a wait for a child):
// the window program acts on a fatal signal noted meanwhile (the emergency save and
// exit); the other front ends do nothing.
void serve_pending_signals();

// The name the program runs under (the last path component of argv[0]), set by the
// front end at start-up; the exports name it in their header comments.
extern const char *program_name;

// Writes the message and a newline to standard error, runs the emergency save where
// the front end has one, and exits with status 1.
[[noreturn]] void fatal_error(const char *message);
