// Every key that the help page of the line editor names does something: for each
// key found on the page a case shows that the line, the cursor or the mode end up
// otherwise with the key than without it. A key added to the page without a case,
// or a case whose key has no effect, fails.
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>
#include "sheet_fixture.h"
#include "formula/lexer.h"
#include "session/editor.h"
#include "session/help_pages.h"

namespace {

const int LINE_EDITOR_PAGE = 5;  // page F

void feed(const std::string &keys) {
  for (char c : keys)
    editor_key((signed char)c);
}

// The keys of the page: the words of every part of a line (parts are set apart by
// two blanks) that consists of key names only, such as "f t F T" or "q or ESC".
std::vector<std::string> page_keys() {
  std::vector<std::string> keys;
  static const std::regex gap("  +");
  for (const char *const *line = help_page(LINE_EDITOR_PAGE); *line; line++) {
    std::string text = *line;
    std::sregex_token_iterator it(text.begin(), text.end(), gap, -1), end;
    for (; it != end; ++it) {
      std::istringstream in(it->str());
      std::vector<std::string> words;
      bool all_keys = true;
      for (std::string word; in >> word;) {
        if (word == "or" || word == "motion") continue;
        all_keys = all_keys && (word.size() == 1 || word == "ESC" || word == "^H");
        words.push_back(word);
      }
      if (all_keys) keys.insert(keys.end(), words.begin(), words.end());
    }
  }
  return keys;
}

// What a key may change: the line, the cursor, the mode and its letter, a command
// waiting for its key.
using EditorView = std::tuple<std::string, int, int, char, int>;

EditorView editor_view() {
  return {line_pos >= 0 ? line_buf : "", line_pos, editor_mode, editor_mode_letter,
          editor_awaiting_key()};
}

// before: keys typed first (a change to undo, a search to repeat); keys: the key
// itself, then the key it reads, if any. The line is "let ab = cd=ef", cursor on
// "c", after the lines "goto A1", "let A0 = 1" and "goto B2" were executed.
struct KeyCase {
  const char *before;
  const char *keys;
};

EditorView editor_after(const std::string &before, const std::string &keys) {
  reset_sheet();
  editor_reset();
  for (const char *line : {"goto A1", "let A0 = 1", "goto B2"}) {
    editor_prefill(line);
    editor_submit();
  }
  editor_prefill("let ab = cd=ef");
  set_edit_mode();
  line_pos = 9;
  feed(before);
  feed(keys);
  return editor_view();
}

const std::map<std::string, KeyCase> key_cases = {
    {"h", {"", "h"}},     {"l", {"", "l"}},     {"w", {"", "w"}},     {"b", {"", "b"}},
    {"e", {"", "e"}},     {"0", {"", "0"}},     {"$", {"", "$"}},     {"f", {"", "f="}},
    {"t", {"", "t="}},    {"F", {"", "F="}},    {"T", {"", "T="}},    {"i", {"", "i"}},
    {"a", {"", "aZ"}},    {"I", {"", "I"}},     {"A", {"", "A"}},     {"R", {"", "R"}},
    {"r", {"", "rZ"}},    {"x", {"", "x"}},     {"X", {"", "X"}},     {"d", {"", "dw"}},
    {"c", {"", "cw"}},    {"D", {"", "D"}},     {"u", {"x", "u"}},    {".", {"x", "."}},
    {"k", {"", "k"}},     {"j", {"", "j"}},     {"+", {"", "+"}},     {"-", {"", "-"}},
    {"/", {"", "/"}},     {"?", {"", "?"}},     {"n", {"/goto\r", "n"}},
    {"q", {"", "q"}},     {"ESC", {"", "\x1b"}}, {"^H", {"", "\b"}},
};

TEST(HelpPageKeys, EveryKeyOfTheLineEditorPageActs) {
  std::vector<std::string> keys = page_keys();
  EXPECT_GE(keys.size(), 30u);
  for (const std::string &key : keys) {
    auto found = key_cases.find(key);
    if (found == key_cases.end()) {
      ADD_FAILURE() << "the help page names " << key << ", no case shows what it does";
      continue;
    }
    std::string keys_typed = found->second.keys;
    EXPECT_NE(editor_after(found->second.before, keys_typed),
              editor_after(found->second.before, keys_typed.substr(1)))
        << "key " << key << " did nothing";
  }
}

}  // namespace
