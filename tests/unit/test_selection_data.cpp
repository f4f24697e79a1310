// The bytes of the selection transfer without an X server: a paste assembled from
// its owner's answers (a plain answer, INCR pieces, other types, the bound), the
// text offered as STRING, and the pieces of a long text.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "sheet/sheet.h"
#include "x11/x11_selection_data.h"

namespace {

struct Answer {
  int kind, format;
  std::string bytes;
};

// Feeds the answers; the last step and the text when it is done.
std::pair<int, std::string> assemble(const std::vector<Answer> &answers) {
  PasteAssembly a{};
  int step = PASTE_STEP_MORE;
  for (const Answer &x : answers) {
    size_t items = x.format == 8 ? x.bytes.size() : x.bytes.size() / size_t(x.format / 8);
    step = paste_assembly_add(&a, x.kind, x.format, reinterpret_cast<const unsigned char *>(x.bytes.data()), items);
    if (step != PASTE_STEP_MORE)
      break;
  }
  std::string text = step == PASTE_STEP_DONE ? std::string(a.text, a.length) : "";
  paste_assembly_drop(&a);
  return {step, text};
}

TEST(SelectionData, PasteAnswersAreAssembled) {
  const int T = PASTE_ANSWER_TEXT, I = PASTE_ANSWER_INCR, O = PASTE_ANSWER_OTHER;
  struct Case {
    const char *what;
    std::vector<Answer> answers;
    int step;
    std::string text;
  };
  const Case cases[] = {
      {"one answer", {{T, 8, "1,2\n"}}, PASTE_STEP_DONE, "1,2\n"},
      {"an empty answer", {{T, 8, ""}}, PASTE_STEP_DONE, ""},
      {"32-bit items are no text", {{T, 32, "abcd"}}, PASTE_STEP_DONE, ""},
      {"another type", {{O, 8, "x"}}, PASTE_STEP_NOT_TEXT, ""},
      {"INCR pieces to the empty one", {{I, 32, "size"}, {T, 8, "ab"}, {T, 8, "cd"}, {T, 8, ""}},
       PASTE_STEP_DONE, "abcd"},
      {"INCR still waiting", {{I, 32, "size"}, {T, 8, "ab"}}, PASTE_STEP_MORE, ""},
      {"an INCR piece of the INCR type keeps nothing", {{I, 32, "size"}, {I, 8, "zz"}, {T, 8, "a"}, {T, 8, ""}},
       PASTE_STEP_DONE, "a"},
  };
  for (const Case &c : cases) {
    auto [step, text] = assemble(c.answers);
    EXPECT_EQ(step, c.step) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
}

// An owner that sends pieces for ever is stopped at the bound.
TEST(SelectionData, EndlessPiecesStopAtTheBound) {
  PasteAssembly a{};
  std::string piece(1 << 20, 'p');
  ASSERT_EQ(paste_assembly_add(&a, PASTE_ANSWER_INCR, 32, nullptr, 0), PASTE_STEP_MORE);
  int step = PASTE_STEP_MORE;
  size_t pieces = 0;
  while (step == PASTE_STEP_MORE && pieces < 2 * (PASTE_MAX_BYTES >> 20)) {
    step = paste_assembly_add(&a, PASTE_ANSWER_TEXT, 8, reinterpret_cast<const unsigned char *>(piece.data()),
                              piece.size());
    pieces++;
  }
  EXPECT_EQ(step, PASTE_STEP_TOO_BIG);
  EXPECT_EQ(pieces, (PASTE_MAX_BYTES >> 20) + 1);
  paste_assembly_drop(&a);
}

TEST(SelectionData, StringAndPieces) {
  size_t n = 0;
  std::string text = "a\xc3\xa9\xe2\x82\xac!";  // a, e acute, the euro sign, !
  char *latin1 = selection_to_latin1(text.data(), text.size(), &n);
  EXPECT_EQ(std::string(latin1, n), "a\xe9?!");
  char *back = selection_from_latin1(latin1, &n);
  EXPECT_EQ(std::string(back, n), "a\xc3\xa9?!");
  zarnxfree(back);
  EXPECT_EQ(selection_next_piece(10, 0, 4), 4u);
  EXPECT_EQ(selection_next_piece(10, 8, 4), 2u);
  EXPECT_EQ(selection_next_piece(10, 10, 4), 0u);
}

}  // namespace
