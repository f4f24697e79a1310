// The bytes of the selection transfer, free of X so that they can be tested and
// fuzzed without a server: the text offered as STRING, the pieces a long text goes
// in, and the assembly of a paste from its owner's answers (INCR pieces included).
// x11_selection.cpp moves them through the X properties.
#pragma once
#include <cstddef>

// The most a paste takes: more is refused (an owner that sends INCR pieces for
// ever must not run the memory out).
enum : size_t { PASTE_MAX_BYTES = size_t(1) << 29 };

// The UTF-8 text as ISO 8859-1 (STRING): a character beyond it becomes '?'. A new
// NUL-terminated buffer from zarnxmalloc; its length in *out_length.
char *selection_to_latin1(const char *text, size_t length, size_t *out_length);
// The ISO 8859-1 text as UTF-8, in a new buffer; text is freed. Null (text freed)
// when memory is short.
char *selection_from_latin1(char *text, size_t *length);
// The size of the next piece of a text of length bytes of which sent went already;
// 0 once all went (the closing empty piece).
size_t selection_next_piece(size_t length, size_t sent, size_t piece_max);

// What an answer's property type is.
enum { PASTE_ANSWER_TEXT, PASTE_ANSWER_INCR, PASTE_ANSWER_OTHER };
// The paste being read: text from zarnxmalloc (NUL-terminated) once started.
struct PasteAssembly {
  char *text;
  size_t length;
  int started, incr;
};
enum { PASTE_STEP_MORE, PASTE_STEP_DONE, PASTE_STEP_NOT_TEXT, PASTE_STEP_TOO_BIG };
// Takes one answer (the first, or a piece of an INCR transfer): kind PASTE_ANSWER_*,
// format 8, 16 or 32 and items of that size at data. PASTE_STEP_MORE while pieces
// are awaited; DONE with the text whole; NOT_TEXT for a first answer of another
// type; TOO_BIG past PASTE_MAX_BYTES or the memory. After anything but MORE the
// caller takes the text (DONE) or paste_assembly_drop frees it.
int paste_assembly_add(PasteAssembly *a, int kind, int format, const unsigned char *data, size_t items);
void paste_assembly_drop(PasteAssembly *a);
