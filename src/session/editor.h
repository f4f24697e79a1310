// The line editor of the top line: insert, edit (vi-like), replace and history
// search modes over line_buf/line_pos, with a 10-line history, a one-level undo
// and a repeat of the last change. Headless: the command loop feeds it keys.
#pragma once

enum { EDITOR_INSERT = 0, EDITOR_EDIT = 1, EDITOR_REPLACE = 2, EDITOR_SEARCH = 3 };
enum { EDITOR_HISTORY = 10, EDITOR_REPEAT_SIZE = 200 };

// Key codes the editor gives a meaning of its own.
enum { KEY_CTRL_H = 8, KEY_LF = 10, KEY_CR = 13, KEY_ESC = 27 };

extern int editor_mode;          // EDITOR_*; the mode and the history outlive a line
extern char editor_mode_letter;  // 'i', 'e', 'R', '/'; '.' before the first mode change

// Feeds one key to the editor in its current mode.
void editor_key(int key);
// Non-zero while a command (f, t, r, d, c) waits for the key it reads; the command
// loop then hands it the next key whatever it is.
int editor_awaiting_key();
// RETURN: executes the line being edited with parse_line, or opens an empty line.
void editor_submit();
// Abandons the line being edited without executing it (ESC then q, ^G).
void editor_abandon();
// Inserts the characters of text at the edit cursor, as far as the line has room.
void editor_insert_text(const char *text);
// Writes text as the whole line and puts the edit cursor at its end (a pre-fill);
// the caller then picks the mode. Text longer than the line is cut.
void editor_prefill(const char *text);
void set_insert_mode();
void set_edit_mode();
// Forgets the history, the undo copy, the repeat buffer and the mode (tests).
void editor_reset();
