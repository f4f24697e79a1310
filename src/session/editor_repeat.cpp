// The line editor's one-level undo (u) and the repeat of the last change (.).
#include <cstring>
#include "formula/lexer.h"
#include "session/editor_state.h"

// u: exchanges the line and cursor with the undo copy, so u twice restores.
void editor_undo() {
  if (!editor.undo.text)
    return;
  LineKept line = line_buf_keep();
  editor_set_line(editor.undo.text, editor.undo_pos);
  editor_buffer_set(&editor.undo, line.text);
  editor.undo_pos = line.pos;
  zarnxfree(line.text);
}

// .: feeds the keys of the last change back through editor_key. A command left
// waiting when the keys run out takes its key from the keyboard.
void editor_repeat() {
  if (editor.replaying)
    return;
  char keys[EDITOR_REPEAT_SIZE];
  int n = editor.repeat_len;
  memcpy(keys, editor.repeat, n);
  editor.replaying = 1;
  for (int i = 0; i < n && line_pos >= 0; i++)
    editor_key((signed char)keys[i]);
  editor.replaying = 0;
}
