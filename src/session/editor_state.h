// State shared by the line editor's files (editor*.cpp): its growable buffers, the
// history ring, the undo copy, the repeat buffer and the command waiting for a key.
#pragma once
#include "text/utf8.h"
#include "session/editor.h"

// A text buffer from the checked allocator, grown to the needed length + 40.
struct EditorBuffer {
  char *text;  // null until first used
  int size;    // bytes allocated
};

struct EditorState {
  EditorBuffer history[EDITOR_HISTORY];  // ring of executed lines
  int newest;   // index of the newest entry; -1 while the history is empty
  int highest;  // highest index used so far; -1 while empty
  int browse;   // entry shown by k/j/search; -1 when not browsing
  EditorBuffer search;  // text of the last history search
  EditorBuffer undo;    // line before the last change; text null until a change
  int undo_pos;         // cursor that goes with the undo copy
  char repeat[EDITOR_REPEAT_SIZE];  // keys of the last change, not NUL-terminated
  int repeat_len;
  int replaying;        // '.' is feeding the repeat buffer back
  int recording;        // a change command started the repeat record; keys go into it
  int pending;          // command key waiting for its argument (f t r d c), or 0
  int pending_motion;   // for d and c: 'f', 't', 'F' or 'T' waiting for its character, or 0
  int search_forward;   // the last history search was ? (towards newer lines), not /
  int r_left;           // r: bytes of the replacing character still to come
  // f, t, F, T (alone or as the motion of d and c): the bytes of the character
  // looked for read so far, and how many it has in all (from its first byte).
  char find_text[UTF8_MAX_BYTES];
  int find_len, find_need;
};
extern EditorState editor;

void editor_buffer_set(EditorBuffer *buf, const char *text);
void editor_record(int key);
void editor_save(int key);
void editor_set_line(const char *text, int pos);
int editor_line_length();
int editor_insert_char(int key);
// Whether a key is a byte of text: not NUL, nor a keysym of the cursor block.
int editor_is_char(int key);
void editor_delete_span(int from, int to);
// The end of the character at pos, and the start of the one before pos (UTF-8).
int editor_next(int pos);
int editor_prev(int pos);

// --- edit mode (editor_commands.cpp) ---
void editor_edit_key(int key);
void editor_argument_key(int key);

// --- history (editor_history.cpp) ---
void editor_history_store(const char *line);
void editor_history_prev();
void editor_history_next();
void editor_history_search();

// --- undo and repeat (editor_repeat.cpp) ---
void editor_undo();
void editor_repeat();
