// An arbitrary key sequence fed to the line editor, starting in each of its modes
// in turn. After every key line_buf must be terminated within its line_buf_size
// bytes, no longer than the longest pre-fill, and line_pos must be -1 or inside the line. RETURN executes the line with parse_line;
// a line that would read or write files, or name cells of a huge table, is
// abandoned instead.
//
// Input bytes: a plain byte is that key. 0xFF takes the next byte as a control of
// the target (a pre-fill, a mode change, an abandon), 0xFE the next two bytes as
// a key code beyond one byte (keysyms of the cursor block and the like).
#include <cstdlib>
#include <cstring>
#include "formula/lexer.h"
#include "fuzz_sandbox.h"
#include "session/editor.h"

// Lines a control byte can pre-fill: short, and longer than typing may make one.
static void editor_fuzz_prefill(int which) {
  static char full[LINE_BUF_SIZE + 8];
  switch (which % 4) {
  case 0: editor_prefill("let A0 = "); break;
  case 1: editor_prefill("label B2 = \"x\" # a b_c"); break;
  case 2:
    memset(full, 'w', sizeof full - 1);
    full[sizeof full - 1] = '\0';
    editor_prefill(full);  // longer than typing allows: kept whole
    break;
  default: editor_prefill(""); break;
  }
}

static void editor_fuzz_control(int c) {
  switch (c % 6) {
  case 0: set_insert_mode(); break;
  case 1: set_edit_mode(); break;
  case 2: editor_abandon(); break;
  case 3: editor_insert_text("abc def"); break;
  default: editor_fuzz_prefill(c / 6); break;
  }
}

static void editor_fuzz_check() {
  const void *end = memchr(line_buf, '\0', size_t(line_buf_size));
  if (!end || static_cast<const char *>(end) - line_buf > LINE_BUF_SIZE + 7)
    abort();
  if (line_pos < -1 || (line_pos >= 0 && line_pos > (int)strlen(line_buf)))
    abort();
  if (editor_mode < EDITOR_INSERT || editor_mode > EDITOR_SEARCH)
    abort();
}

// One key through editor_key, keeping RETURN away from lines naming files.
static void editor_fuzz_key(int key) {
  int submits = (key == KEY_CR || key == KEY_LF) && !editor_awaiting_key() &&
                editor_mode != EDITOR_SEARCH && line_pos >= 0;
  if (submits && (fuzz_mentions_files(line_buf, strlen(line_buf)) ||
                  fuzz_names_huge_table(line_buf, strlen(line_buf)))) {
    editor_abandon();
    return;
  }
  editor_key(key);
}

// The whole input once from a fresh editor in the mode given by start.
static void editor_fuzz_run(const uint8_t *data, size_t size, int start) {
  fuzz_reset_sheet();
  editor_reset();
  editor_prefill("let A0 = 1+2");
  if (start != 0)
    set_edit_mode();
  if (start == 2)
    editor_key('R');
  else if (start == 3)
    editor_key('/');
  for (size_t i = 0; i < size; i++) {
    if (data[i] == 0xFF && i + 1 < size) {
      editor_fuzz_control(data[++i]);
    } else if (data[i] == 0xFE && i + 2 < size) {
      editor_fuzz_key(data[i + 1] << 8 | data[i + 2]);
      i += 2;
    } else {
      editor_fuzz_key((signed char)data[i]);
    }
    editor_fuzz_check();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_init();
  for (int start = 0; start < 4; start++)
    editor_fuzz_run(data, size, start);
  return 0;
}
