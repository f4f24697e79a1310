// The session's answers to the engine's user-facing functions (frontend.h): the
// message line, the yes/no question, the prompt, the pause after a child, and the
// redraws. session_frontend.cpp makes them the frontend.h functions of the window
// program and of the tests' fake window; the session library itself defines none
// of the frontend.h names, so a test of session code may link its own fake.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <sys/types.h>

// --- messages.cpp ---
void message_error(const char *fmt, va_list args);
void message_note(const char *text);
int message_ask_yes_no(const char *question);
void message_finish_child(FILE *stream, pid_t pid);

// --- prompt.cpp ---
char *prompt_read(char *buf, int size, int echo);

// --- display.cpp, display_top_line.cpp ---
void display_update(int changed);
void top_line_draw();
