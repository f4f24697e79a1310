// The line editor's entry points: the mode switches, the keys of insert, replace
// and search mode, RETURN and abandonment, and the line primitives the other
// editor files use. Start at editor_key.
#include <cstring>
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"
#include "text/utf8.h"
#include "session/editor_state.h"
#include "session/session.h"
#include "sheet/sheet.h"

int editor_mode = EDITOR_INSERT;
char editor_mode_letter = '.';
EditorState editor = {{}, -1, -1, -1, {}, {}, 0, {}, 0, 0, 0, 0, 0, 0, 0, {}, 0, 0};

// ---------------------------------------------------------------- buffers

void editor_buffer_set(EditorBuffer *buf, const char *text) {
  int need = (int)strlen(text) + 1;
  if (buf->size < need) {
    buf->size = need + 40;
    buf->text = (char *)zarnxrealloc(buf->text, buf->size);
  }
  memcpy(buf->text, text, need);
}

int editor_line_length() { return (int)strlen(line_buf); }

// Makes text the line with the cursor at pos. The text comes from the program (a
// prefilled line, the history, the undo copy), not the keyboard, so it is kept
// whole even past the typing limit.
void editor_set_line(const char *text, int pos) {
  size_t n = strlen(text) + 1;
  line_buf_reserve(n);
  memcpy(line_buf, text, n);
  int len = editor_line_length();
  line_pos = pos > len ? len : pos;
}

// Opens an empty line when none is being edited, and keeps the cursor inside it.
static void editor_open_line() {
  if (line_pos < 0) {
    line_buf[0] = '\0';
    line_pos = 0;
  }
  int len = editor_line_length();
  if (line_pos > len)
    line_pos = len;
}

// Inserts one character at the cursor; 0 (with the bell) when the line is full.
int editor_insert_char(int key) {
  editor_open_line();
  int len = editor_line_length();
  if (len >= LINE_BUF_SIZE - 1) {
    show_error("%s", "");
    return 0;
  }
  memmove(line_buf + line_pos + 1, line_buf + line_pos, len - line_pos + 1);
  line_buf[line_pos++] = (char)key;
  return 1;
}

// Removes the characters between two positions (either order); cursor at the lower.
void editor_delete_span(int from, int to) {
  int len = editor_line_length();
  int lo = from < to ? from : to, hi = from < to ? to : from;
  if (lo < 0)
    lo = 0;
  if (hi > len)
    hi = len;
  if (lo < hi)
    memmove(line_buf + lo, line_buf + hi, len - hi + 1);
  line_pos = lo;
}

// ---------------------------------------------------------------- characters

// The line holds UTF-8: the cursor moves and deletes by whole characters (an
// invalid byte is one character).
int editor_next(int pos) {
  unsigned char c = static_cast<unsigned char>(line_buf[pos]);
  if (c < 0x80)
    return c ? pos + 1 : pos;
  unsigned cp;  // a character never reaches past the line's NUL
  return pos + utf8_decode(line_buf + pos, strnlen(line_buf + pos, UTF8_MAX_BYTES), &cp);
}

int editor_prev(int pos) { return static_cast<int>(utf8_prev(line_buf, editor_line_length(), pos)); }

static bool editor_is_continuation(int key) { return key >= -128 && key < -64; }  // 0x80..0xBF

static void editor_delete_before() {
  if (line_pos > 0)
    editor_delete_span(editor_prev(line_pos), line_pos);
}

// Overwrites the character at the cursor, extending the line at its end. The bytes
// after the first of a character beyond ASCII come as keys of their own: they join
// the character just written.
static void editor_overwrite(int key) {
  editor_open_line();
  if (line_buf[line_pos] != '\0' && !editor_is_continuation(key))
    editor_delete_span(line_pos, editor_next(line_pos));
  editor_insert_char(key);
}

// Keys the editor never puts into a line: NUL and the keysyms of the cursor block.
int editor_is_char(int key) { return key != 0 && key >= -128 && key <= 255; }

// ---------------------------------------------------------------- recording

// Appends a key to the repeat buffer (not while it is being replayed, nor when no
// change command started a record: text typed into a new line is no change to
// repeat). A keysym (Home, Page Up...) is not recorded: cut to one byte it would
// replay as a letter.
void editor_record(int key) {
  if (editor.replaying || !editor.recording || key == KEY_CR || key == KEY_LF || !editor_is_char(key))
    return;
  if (editor.repeat_len < EDITOR_REPEAT_SIZE - 1)
    editor.repeat[editor.repeat_len++] = (char)key;
}

// Before a change: keeps the line for undo and starts the repeat buffer anew.
void editor_save(int key) {
  editor_buffer_set(&editor.undo, line_pos < 0 ? "" : line_buf);
  editor.undo_pos = line_pos < 0 ? 0 : line_pos;
  if (!editor.replaying) {
    editor.repeat_len = 0;
    editor.recording = 1;
    editor_record(key);
  }
}

// ---------------------------------------------------------------- modes

void set_insert_mode() {
  editor_mode = EDITOR_INSERT;
  editor_mode_letter = 'i';
}

void set_edit_mode() {
  editor_mode = EDITOR_EDIT;
  editor_mode_letter = 'e';
  editor.browse = -1;
  if (line_pos > 0 && line_buf[line_pos] == '\0')
    line_pos = editor_prev(line_pos);
}

static void set_replace_mode() {
  editor_mode = EDITOR_REPLACE;
  editor_mode_letter = 'R';
}

// key is '/' (search the history backwards from the newest line) or '?' (forwards
// from the line being browsed, which therefore stays the starting point).
static void set_search_mode(int key) {
  editor_set_line(key == '?' ? "?" : "/", 1);
  editor_mode = EDITOR_SEARCH;
  editor_mode_letter = (char)key;
  editor.search_forward = key == '?';
  if (key == '/')
    editor.browse = -1;
}

// ---------------------------------------------------------------- whole lines

void editor_submit() {
  set_insert_mode();
  if (line_pos < 0) {
    line_buf[0] = '\0';
    line_pos = 0;
    return;
  }
  range_select = 0;
  editor.pending = editor.pending_motion = 0;
  editor.recording = 0;
  editor_history_store(line_buf);
  line_pos = 0;
  parse_line();
  line_pos = -1;
}

void editor_abandon() {
  range_select = 0;
  editor.pending = editor.pending_motion = 0;
  editor.recording = 0;
  line_pos = -1;
}

void editor_insert_text(const char *text) {
  for (const char *p = text; *p; p++)
    if (!editor_insert_char((unsigned char)*p))
      return;
}

void editor_prefill(const char *text) {
  editor_set_line(text, int(strlen(text)));
  editor.pending = editor.pending_motion = 0;
}

static void editor_buffer_free(EditorBuffer *buf) {
  if (buf->text)
    zarnxfree(buf->text);
}

void editor_reset() {
  for (EditorBuffer &b : editor.history)
    editor_buffer_free(&b);
  editor_buffer_free(&editor.search);
  editor_buffer_free(&editor.undo);
  editor = EditorState{{}, -1, -1, -1, {}, {}, 0, {}, 0, 0, 0, 0, 0, 0, 0, {}, 0, 0};
  editor_mode = EDITOR_INSERT;
  editor_mode_letter = '.';
}

// ---------------------------------------------------------------- modes' keys

// Insert and replace mode differ only in what a character does to the line.
static void editor_typing_key(int key, bool overwrite) {
  editor_record(key);
  switch (key) {
  case KEY_CR: case KEY_LF: editor_submit(); break;
  case KEY_CTRL_H: editor_delete_before(); break;
  case KEY_ESC:
    set_edit_mode();
    editor.recording = 0;  // the change ends with its ESC
    break;
  default:
    if (!editor_is_char(key))
      break;
    if (overwrite)
      editor_overwrite(key);
    else
      editor_insert_char(key);
  }
}

// RETURN in search mode: the text after the '/' searches the history backwards,
// after a '?' forwards.
static void editor_run_search() {
  if (line_pos <= 0) {
    line_pos = 0;
    set_edit_mode();
    return;
  }
  editor_buffer_set(&editor.search, line_buf + 1);
  editor_history_search();
  editor_mode = EDITOR_EDIT;  // the letter stays '/' or '?'
}

static void editor_search_key(int key) {
  switch (key) {
  case KEY_CR: case KEY_LF: editor_run_search(); break;
  case KEY_CTRL_H: editor_delete_before(); break;
  case KEY_ESC: set_edit_mode(); break;
  default:
    if (editor_is_char(key))
      editor_insert_char(key);
  }
}

int editor_awaiting_key() { return editor.pending != 0; }

void editor_key(int key) {
  if (line_pos > editor_line_length())
    line_pos = editor_line_length();
  if (editor.pending) {
    editor_argument_key(key);
    return;
  }
  if (line_pos < 0 && editor_mode != EDITOR_INSERT) {
    if (key == KEY_CR || key == KEY_LF)  // no line: only RETURN means something
      editor_submit();
    return;
  }
  switch (editor_mode) {
  case EDITOR_INSERT: editor_typing_key(key, false); break;
  case EDITOR_REPLACE: editor_typing_key(key, true); break;
  case EDITOR_SEARCH: editor_search_key(key); break;
  default:
    if (key == 'R') {
      set_replace_mode();
    } else if (key == '/' || key == '?') {
      set_search_mode(key);
    } else {
      editor_edit_key(key);
    }
  }
}
