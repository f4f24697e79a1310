// The clipboard in the terminal: y sends the text to the terminal with OSC 52 (so
// that over ssh it reaches the local clipboard; set !osc52 turns it off), and keeps
// it as the paste, which the terminal's own paste replaces. Y pastes the kept text.
#include <cstring>
#include <string>
#include "sheet/cursor.h"
#include "sheet/sheet.h"
#include "tty/tty_private.h"

static std::string kept_paste;  // what Y pastes: the last copy or terminal paste

void tty_clipboard_keep_paste(const char *text, size_t length) { kept_paste.assign(text, length); }

static const char base64_digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// text[0..length) in base 64, with '=' padding.
static std::string clipboard_base64(const char *text, size_t length) {
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  for (size_t i = 0; i < length; i += 3) {
    unsigned bits = static_cast<unsigned char>(text[i]) << 16;
    if (i + 1 < length)
      bits |= static_cast<unsigned char>(text[i + 1]) << 8;
    if (i + 2 < length)
      bits |= static_cast<unsigned char>(text[i + 2]);
    out += base64_digits[(bits >> 18) & 63];
    out += base64_digits[(bits >> 12) & 63];
    out += i + 1 < length ? base64_digits[(bits >> 6) & 63] : '=';
    out += i + 2 < length ? base64_digits[bits & 63] : '=';
  }
  return out;
}

// OSC 52: the terminal puts the text on its clipboard ("c").
static void clipboard_send(const char *text, size_t length) {
  std::string sequence = "\033]52;c;" + clipboard_base64(text, length) + "\a";
  tty_push();  // after what the screen still has to send
  tty_write(sequence.data(), sequence.size());
}

int tty_window_own_selection(const char *text, size_t length) {
  if (!tty_screen_open())
    return 0;
  tty_clipboard_keep_paste(text, length);
  if (terminal_clipboard)
    clipboard_send(text, length);
  return 1;
}

char *tty_window_paste_text(SelectionId, size_t *length, int *why) {
  *length = 0;
  if (kept_paste.empty()) {
    *why = PASTE_NO_TEXT;
    return nullptr;
  }
  *why = PASTE_OK;
  char *text = static_cast<char *>(zarnxmalloc(kept_paste.size() + 1));
  memcpy(text, kept_paste.c_str(), kept_paste.size() + 1);
  *length = kept_paste.size();
  return text;
}

void tty_screen_forget_in_child() {}
