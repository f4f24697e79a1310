// The bytes of the selection transfer (x11_selection_data.h).
#include "x11/x11_selection_data.h"
#include <cstring>
#include "sheet/sheet.h"

// Converts selection text between UTF-8 and Latin-1, sizes outgoing pieces and gathers a paste
// into one buffer. The two converters each make a single pass into a buffer sized for the worst
// case. A paste runs through paste_assembly_add, whose first call sets up the PasteAssembly and
// whose later calls append to it, so the struct must start zeroed.
char *selection_to_latin1(const char *text, size_t length, size_t *out_length) {
  char *out = static_cast<char *>(zarnxmalloc(length + 1));
  size_t n = 0;
  for (size_t i = 0; i < length;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out[n++] = static_cast<char>(c);
      i++;
      continue;
    }
    int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
    // Only a two-byte sequence can land in Latin-1, so other leads start at 0x100, out of range.
    // C3 A9 gives 3 << 6 | 0x29 = 0xE9.
    unsigned code = extra == 1 ? c & 0x1f : 0x100;
    size_t j = i + 1;
    for (int k = 0; k < extra && j < length && (static_cast<unsigned char>(text[j]) & 0xc0) == 0x80; k++, j++)
      code = (code << 6) | (static_cast<unsigned char>(text[j]) & 0x3f);
    out[n++] = extra == 1 && j == i + 2 && code >= 0x80 && code <= 0xff ? static_cast<char>(code) : '?';
    i = j;
  }
  out[n] = '\0';
  *out_length = n;
  return out;
}

char *selection_from_latin1(char *text, size_t *length) {
  // Each byte grows to at most two, plus the NUL.
  char *out = static_cast<char *>(zarnxtry_realloc(nullptr, *length * 2 + 1));
  if (!out) {
    zarnxfree(text);
    return nullptr;
  }
  size_t n = 0;
  for (size_t i = 0; i < *length; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out[n++] = static_cast<char>(c);
    } else {
      // 0xE9 becomes C3 A9.
      out[n++] = static_cast<char>(0xc0 | (c >> 6));
      out[n++] = static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  out[n] = '\0';
  zarnxfree(text);
  *length = n;
  return out;
}

size_t selection_next_piece(size_t length, size_t sent, size_t piece_max) {
  // Guards the unsigned subtraction from wrapping when sent exceeds length.
  size_t left = sent < length ? length - sent : 0;
  return left < piece_max ? left : piece_max;
}

// --- a paste's answers ---

// Appends n bytes; false when the paste would pass its bound or the memory.
static bool assembly_append(PasteAssembly *a, const unsigned char *data, size_t n) {
  if (n == 0)
    return true;
  // Subtracting keeps the test from overflowing; length never exceeds the bound.
  if (n > PASTE_MAX_BYTES - a->length)
    return false;
  char *grown = static_cast<char *>(zarnxtry_realloc(a->text, a->length + n + 1));
  if (!grown)
    return false;
  // Replaced only on success, so after a failure paste_assembly_drop still has the old block to
  // free.
  a->text = grown;
  memcpy(a->text + a->length, data, n);
  a->length += n;
  a->text[a->length] = '\0';
  return true;
}

// Only bytes (format 8) are text; 16- and 32-bit items are none.
static size_t answer_bytes(int format, size_t items) { return format == 8 ? items : 0; }

int paste_assembly_add(PasteAssembly *a, int kind, int format, const unsigned char *data, size_t items) {
  size_t bytes = answer_bytes(format, items);
  if (!a->started) {
    a->started = 1;
    // Allocated before the kind is looked at, so even an empty answer yields a terminated string.
    a->text = static_cast<char *>(zarnxmalloc(1));
    a->text[0] = '\0';
    a->length = 0;
    if (kind == PASTE_ANSWER_INCR) {
      a->incr = 1;
      return PASTE_STEP_MORE;
    }
    if (kind != PASTE_ANSWER_TEXT)
      return PASTE_STEP_NOT_TEXT;
    return assembly_append(a, data, bytes) ? PASTE_STEP_DONE : PASTE_STEP_TOO_BIG;
  }
  // Items of 16 or 32 bits count as zero bytes, so such a piece also ends the transfer.
  if (bytes == 0)
    return PASTE_STEP_DONE;  // the closing empty piece
  if (kind == PASTE_ANSWER_INCR)
    return PASTE_STEP_MORE;  // not text: nothing kept
  return assembly_append(a, data, bytes) ? PASTE_STEP_MORE : PASTE_STEP_TOO_BIG;
}

// Zeroing the struct makes a second drop harmless and readies it for another paste.
void paste_assembly_drop(PasteAssembly *a) {
  if (a->text)
    zarnxfree(a->text);
  *a = PasteAssembly{};
}
