// The bytes of the selection transfer: the fuzzer's bytes as a paste owner's answers
// (each a kind, a format and up to 65535 bytes), assembled as the window assembles
// them, and as a text the window offers (as STRING, in pieces). The assembled text
// must be what the text answers held, in order, within the bound; the pieces must
// add up to the text; STRING made UTF-8 again must be valid UTF-8.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "text/utf8.h"
#include "fuzz_sandbox.h"
#include "sheet/sheet.h"
#include "x11/x11_selection_data.h"

static void require(bool ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "%s\n", what);
    abort();
  }
}

// The answers: kind % 3, format from {8, 16, 32}, a length of two bytes, the bytes.
static void fuzz_answers(const uint8_t *data, size_t size) {
  PasteAssembly a{};
  std::string expected;
  int step = PASTE_STEP_MORE;
  size_t at = 0;
  bool first = true;
  while (step == PASTE_STEP_MORE && at + 4 <= size) {
    int kind = data[at] % 3, format = data[at + 1] % 3 == 0 ? 8 : data[at + 1] % 3 == 1 ? 16 : 32;
    size_t n = size_t(data[at + 2]) | size_t(data[at + 3]) << 8;
    at += 4;
    if (n > size - at)
      n = size - at;
    size_t items = format == 8 ? n : n / size_t(format / 8);
    step = paste_assembly_add(&a, kind, format, data + at, items);
    bool kept = format == 8 && (first ? kind == PASTE_ANSWER_TEXT : kind != PASTE_ANSWER_INCR);
    if (kept && step != PASTE_STEP_TOO_BIG && step != PASTE_STEP_NOT_TEXT)
      expected.append(reinterpret_cast<const char *>(data + at), n);
    at += n;
    first = false;
  }
  if (step == PASTE_STEP_DONE) {
    require(a.length == expected.size() && memcmp(a.text, expected.data(), a.length) == 0,
            "the assembled text is not what the answers held");
    require(a.text[a.length] == '\0', "the assembled text is not NUL-terminated");
    require(a.length <= PASTE_MAX_BYTES, "past the bound");
  }
  paste_assembly_drop(&a);
}

// The bytes as a text offered: as STRING and back, and in pieces.
static void fuzz_offered(const uint8_t *data, size_t size) {
  const char *text = reinterpret_cast<const char *>(data);
  size_t latin1_length = 0;
  char *latin1 = selection_to_latin1(text, size, &latin1_length);
  require(latin1_length <= size, "STRING longer than the text");
  std::string first(latin1, latin1_length);
  size_t back_length = latin1_length;
  char *back = selection_from_latin1(latin1, &back_length);
  require(back && utf8_valid(back, back_length), "STRING made UTF-8 is not valid UTF-8");
  size_t n = 0;
  char *again = selection_to_latin1(back, back_length, &n);
  require(std::string(again, n) == first, "STRING through UTF-8 and back changed");
  zarnxfree(again);
  zarnxfree(back);
  size_t piece_max = 1 + (size % 97), sent = 0, pieces = 0;
  for (;;) {
    size_t n = selection_next_piece(size, sent, piece_max);
    require(n <= piece_max, "a piece past its size");
    if (n == 0)
      break;
    sent += n;
    pieces++;
  }
  require(sent == size && pieces == (size + piece_max - 1) / piece_max, "the pieces do not add up");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_init();
  fuzz_answers(data, size);
  fuzz_offered(data, size);
  return 0;
}
