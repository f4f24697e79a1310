// Edit mode of the line editor: cursor motions, words, the change commands and
// the commands that read one more key (f, t, F, T, r, d, c).
#include <cctype>
#include <cstring>
#include "formula/lexer.h"
#include "session/editor_state.h"

// ---------------------------------------------------------------- words

// Character classes of a word: a run of letters, digits and '_', or a run of
// other characters that are neither blank nor NUL. Letters and digits beyond
// ASCII are word characters as ASCII ones are; an invalid byte is punctuation. A
// combining mark joins the character before it, so the motions treat the two as
// one.
enum { CLASS_END, CLASS_BLANK, CLASS_WORD, CLASS_OTHER };

static unsigned editor_code_at(int pos, bool *valid) {
  unsigned cp;
  utf8_decode(line_buf + pos, strnlen(line_buf + pos, UTF8_MAX_BYTES), &cp, valid);
  return cp;
}

// A character of width 0 (a combining mark, a joiner) at pos.
static bool editor_is_mark(int pos) {
  if (static_cast<unsigned char>(line_buf[pos]) < 0x80)
    return false;
  bool valid;
  unsigned cp = editor_code_at(pos, &valid);
  return valid && utf8_char_width(cp) == 0;
}

static int editor_char_class_own(int pos) {
  unsigned char c = static_cast<unsigned char>(line_buf[pos]);
  if (c == '\0')
    return CLASS_END;
  if (c == ' ' || c == '\t')
    return CLASS_BLANK;
  if (c < 0x80)
    return isalnum(c) || c == '_' ? CLASS_WORD : CLASS_OTHER;
  bool valid;
  unsigned cp = editor_code_at(pos, &valid);
  return valid && (utf8_is_alnum(cp) || utf8_is_cjk_letter(cp)) ? CLASS_WORD : CLASS_OTHER;
}

// The class of the character at pos; a mark takes its base's.
static int editor_char_class(int pos) {
  while (pos > 0 && editor_is_mark(pos))
    pos = editor_prev(pos);
  return editor_char_class_own(pos);
}

// The character after the one at pos, past the marks that join it.
static int editor_next_char(int pos) {
  pos = editor_next(pos);
  while (line_buf[pos] != '\0' && editor_is_mark(pos))
    pos = editor_next(pos);
  return pos;
}

// The start of the character before pos, with the marks that join it.
static int editor_prev_char(int pos) {
  if (pos > 0 && static_cast<unsigned char>(line_buf[pos - 1]) < 0x80)
    return pos - 1;  // an ASCII byte is a character of its own, and no mark
  pos = editor_prev(pos);
  while (pos > 0 && editor_is_mark(pos))
    pos = editor_prev(pos);
  return pos;
}

// w: over the word's class, then over blanks. Without may_reach_end the motion
// stays on the last character instead of the end of the line.
static int editor_word_forward(int pos, int may_reach_end) {
  int cls = editor_char_class(pos);
  if (cls != CLASS_BLANK)
    while (cls != CLASS_END && editor_char_class(pos) == cls)
      pos = editor_next_char(pos);
  while (editor_char_class(pos) == CLASS_BLANK)
    pos = editor_next_char(pos);
  if (!may_reach_end && line_buf[pos] == '\0' && pos > 0)
    pos = editor_prev_char(pos);
  return pos;
}

// b: back over blanks to the start of the previous word, stopping at 0.
static int editor_word_back(int pos) {
  if (pos <= 0)
    return 0;
  pos = editor_prev_char(pos);
  while (pos > 0 && editor_char_class(pos) == CLASS_BLANK)
    pos = editor_prev_char(pos);
  int cls = editor_char_class(pos);
  while (pos > 0 && cls != CLASS_BLANK && editor_char_class(editor_prev_char(pos)) == cls)
    pos = editor_prev_char(pos);
  return pos;
}

// e: forward to the last character of a word (at least one step), over blanks
// first; at the end of the line it stays on the last character.
static int editor_word_end(int pos) {
  int last = editor_prev_char(editor_line_length());
  if (pos >= last)
    return last;
  pos = editor_next_char(pos);
  while (editor_char_class(pos) == CLASS_BLANK)
    pos = editor_next_char(pos);
  int cls = editor_char_class(pos);
  if (cls == CLASS_END)
    return last;
  while (editor_char_class(editor_next_char(pos)) == cls)
    pos = editor_next_char(pos);
  return pos;
}

// ---------------------------------------------------------------- finds

// The character f, t, F and T look for arrives as its bytes, one key each, as r's
// does. Takes one; true once the character is whole.
static bool editor_find_take(int key) {
  unsigned char byte = static_cast<unsigned char>(key);
  if (editor.find_len == 0)
    editor.find_need = byte >= 0xF5 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 1;
  editor.find_text[editor.find_len++] = static_cast<char>(byte);
  return editor.find_len >= editor.find_need;
}

// Whether the character at pos is the one looked for, all its bytes.
static bool editor_find_matches(int pos) {
  int n = editor.find_len;
  return editor_next(pos) - pos == n && memcmp(line_buf + pos, editor.find_text, n) == 0;
}

// The first such character at or after the cursor, or -1.
static int editor_find_char() {
  for (int pos = line_pos; line_buf[pos] != '\0'; pos = editor_next(pos))
    if (editor_find_matches(pos))
      return pos;
  return -1;
}

// The nearest one before the cursor, or -1. Characters are found from the start of
// the line, so that backwards and forwards agree where bytes are invalid.
static int editor_find_char_back() {
  int hit = -1;
  for (int pos = 0; pos < line_pos; pos = editor_next(pos))
    if (editor_find_matches(pos))
      hit = pos;
  return hit;
}

// Where f, t, F or T with the character read would put the cursor, or -1. A find
// that is a motion of d or c (for_delete) takes f's character along.
static int editor_find_target(int command, int for_delete) {
  if (editor.find_len == 0)
    return -1;
  int hit = command == 'f' || command == 't' ? editor_find_char() : editor_find_char_back();
  if (hit < 0)
    return -1;
  if (command == 't' && hit > line_pos && !for_delete)
    hit = editor_prev(hit);
  if (command == 'T' && hit < line_pos)
    hit = editor_next(hit);
  if (command == 'f' && for_delete)
    hit = editor_next(hit);
  return hit;
}

static int editor_is_find(int key) { return key == 'f' || key == 't' || key == 'F' || key == 'T'; }

// ---------------------------------------------------------------- plain motions

static void editor_left() { line_pos = editor_prev(line_pos); }

static void editor_right() {
  int next = editor_next(line_pos);
  if (line_buf[line_pos] != '\0' && line_buf[next] != '\0')
    line_pos = next;
}

static int editor_last_char() { return editor_prev(editor_line_length()); }

// f, t, F and T as cursor motions.
static void editor_find_motion(int command) {
  int hit = editor_find_target(command, 0);
  if (hit >= 0)
    line_pos = hit;
}

// A find starts reading the character it looks for.
static void editor_find_start() { editor.find_len = editor.find_need = 0; }

enum { FIND_MORE, FIND_WHOLE, FIND_CUT };

// One key read by a find: FIND_MORE while the character's bytes are still coming,
// FIND_WHOLE once it is complete, FIND_CUT when the key cannot continue it (no
// continuation byte, a keysym): the find then looks for the bytes it has, and the
// key is a key of its own.
static int editor_find_key(int key) {
  bool continues = editor_is_char(key) && (static_cast<unsigned char>(key) & 0xC0) == 0x80;
  if (editor.find_len > 0)
    return !continues ? FIND_CUT : editor_find_take(key) ? FIND_WHOLE : FIND_MORE;
  if (!editor_is_char(key))
    return FIND_WHOLE;  // nothing to look for
  return editor_find_take(key) ? FIND_WHOLE : FIND_MORE;
}

// ---------------------------------------------------------------- changes

// a: one right when on a character, then insert mode.
static void editor_append() {
  line_pos = editor_next(line_pos);
  set_insert_mode();
}

// x: the character at the cursor (the last one at the end of the line).
static void editor_delete_at() {
  int len = editor_line_length();
  if (len == 0)
    return;
  if (line_pos >= len)
    line_pos = editor_prev(len);
  editor_delete_span(line_pos, editor_next(line_pos));
  if (line_pos > 0 && line_buf[line_pos] == '\0')
    line_pos = editor_prev(line_pos);
}

// D: cut the line at the cursor, cursor back one.
static void editor_cut() {
  line_buf[line_pos] = '\0';
  editor_left();
}

// r c: replace the character at the cursor; append at the end of the line.
// A character beyond ASCII comes as its bytes, one key each: the first replaces the
// character at the cursor, the others join it while r still waits (editor.r_left).
static void editor_replace_char(int key) {
  if (key == 0 || key < -128 || key > 255)
    return;
  unsigned char byte = static_cast<unsigned char>(key);
  if (editor.r_left > 0 && (byte & 0xC0) == 0x80) {
    editor_insert_char(key);
    if (--editor.r_left > 0)
      editor.pending = 'r';
    else
      line_pos = editor_prev(line_pos);
    return;
  }
  int start = line_pos;
  if (line_buf[line_pos] != '\0')
    editor_delete_span(line_pos, editor_next(line_pos));
  editor_insert_char(key);
  editor.r_left = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC2 ? 1 : 0;
  if (editor.r_left > 0)
    editor.pending = 'r';
  else
    line_pos = start;
}

// Where the motion key m of d or c goes; -1 when m is no motion.
static int editor_motion_target(int key) {
  int len = editor_line_length();
  switch (key) {
  case 'h': return editor_prev(line_pos);
  case 'l': return line_pos < len ? editor_next(line_pos) : len;
  case 'w': return editor_word_forward(line_pos, 1);
  case 'b': return editor_word_back(line_pos);
  case 'e': return len > 0 ? editor_next_char(editor_word_end(line_pos)) : 0;
  default: return -1;
  }
}

// d or c with the motion's target found (or -1 for none).
static void editor_finish_delete(int command, int target) {
  editor.pending = editor.pending_motion = 0;
  if (target >= 0)
    editor_delete_span(line_pos, target);
  if (command == 'c')
    set_insert_mode();
}

// The key read by d or c: a motion, or a find that reads one more character.
static void editor_delete_motion(int command, int key) {
  if (editor.pending_motion) {
    int got = editor_find_key(key);
    if (got == FIND_MORE)
      return;
    editor_finish_delete(command, editor_find_target(editor.pending_motion, 1));
    if (got == FIND_CUT)
      editor_key(key);
  } else if (editor_is_find(key)) {
    editor.pending_motion = key;
    editor_find_start();
  } else {
    editor_finish_delete(command, editor_motion_target(key));
  }
}

// The key a waiting command reads.
void editor_argument_key(int key) {
  int command = editor.pending;
  if (!editor_is_find(command))
    editor_record(key);
  switch (command) {
  case 'f': case 't': case 'F': case 'T': {
    int got = editor_find_key(key);
    if (got == FIND_MORE)
      return;
    editor.pending = 0;
    editor_find_motion(command);
    if (got == FIND_CUT)
      editor_key(key);
    break;
  }
  case 'r':
    editor.pending = 0;
    editor_replace_char(key);
    break;
  default:
    editor_delete_motion(command, key);
  }
}

// ---------------------------------------------------------------- edit mode

// The commands that save the line for undo and start a new repeat record.
static void editor_change_key(int key) {
  editor_save(key);
  switch (key) {
  case 'i': set_insert_mode(); break;
  case 'a': editor_append(); break;
  case 'I': line_pos = 0; set_insert_mode(); break;
  case 'A': line_pos = editor_last_char(); editor_append(); break;
  case 'x': editor_delete_at(); break;
  case 'X': if (line_pos > 0) editor_delete_span(editor_prev(line_pos), line_pos); break;
  case 'D': editor_cut(); break;
  default: editor.pending = key; break;  // r, d, c read one more key
  }
}

void editor_edit_key(int key) {
  switch (key) {
  case KEY_CTRL_H: case 'h': editor_left(); break;
  case ' ': case 'l': editor_right(); break;
  case '0': line_pos = 0; break;
  case '$': line_pos = editor_last_char(); break;
  case 'w': line_pos = editor_word_forward(line_pos, 0); break;
  case 'b': line_pos = editor_word_back(line_pos); break;
  case 'e': line_pos = editor_word_end(line_pos); break;
  case 'f': case 't': case 'F': case 'T':
    editor.pending = key;
    editor_find_start();
    break;
  case 'i': case 'a': case 'I': case 'A': case 'x': case 'X': case 'D':
  case 'r': case 'd': case 'c':
    editor_change_key(key);
    break;
  case 'u': editor_undo(); break;
  case '.': editor_repeat(); break;
  case 'k': case '-': editor_history_prev(); break;
  case 'j': case '+': editor_history_next(); break;
  case 'n': editor_history_search(); break;
  case KEY_CR: case KEY_LF: editor_submit(); break;
  case KEY_ESC: case 'q': editor_abandon(); break;
  default: break;
  }
}
