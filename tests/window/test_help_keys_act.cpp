// Every key that a help page of command keys names does something in the command
// loop. The keys are read from the pages' own text; for each, a case sets up the
// state in which the key acts and shows that the session (the screen, the cursor,
// the line, the mark, the selection, the loop) ends up otherwise with the key than
// without it. A key added to a page without a case, or a case whose key has no
// effect, fails. The line editor's page F has its own test (tests/man).
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "formula/formula.h"
#include "formula/lexer.h"
#include "session/help_pages.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"
#include "window_fixture.h"

namespace {

// The pages of command keys: B toggles, D motions, E entries, G files, H rows and
// columns, I ranges, J the rest. (The others list statements and functions.)
const char *const key_pages = "BDEGHIJ";

bool is_named_key(const std::string &w) {
  static const std::set<std::string> names = {"SPACE", "TAB", "DEL", "Home", "ESC", "RETURN"};
  return names.count(w) || (w.size() == 2 && w[0] == '^');
}

// A short key: one character, or a letter pair of the row and column commands
// ("ir", "dc").
bool is_short_key(const std::string &w) {
  return w.size() == 1 || (w.size() == 2 && islower((unsigned char)w[0]) && islower((unsigned char)w[1]));
}

// The keys of a page: the leading keys of every part of a line (parts are set apart
// by two blanks or more), as in "h ^B Left", "q Q ^C  Quit" or "r x  Erase". A short
// key counts only when another key, the end of the part or a word that does not
// begin in lower case follows it, so that "A number typed first" names no key.
std::vector<std::string> page_keys(int page) {
  std::vector<std::string> keys;
  static const std::regex gap("  +");
  for (const char *const *line = help_page(page); *line; line++) {
    std::string text = *line;
    std::sregex_token_iterator it(text.begin(), text.end(), gap, -1), end;
    for (; it != end; ++it) {
      std::istringstream in(it->str());
      std::vector<std::string> words;
      for (std::string word; in >> word;)
        if (word != "or")
          words.push_back(word);
      for (size_t i = 0; i < words.size(); i++) {
        const std::string &w = words[i];
        bool next_ok = i + 1 == words.size() || is_named_key(words[i + 1]) ||
                       is_short_key(words[i + 1]) || !islower((unsigned char)words[i + 1][0]);
        if (!(is_named_key(w) || (is_short_key(w) && next_ok)))
          break;
        keys.push_back(w);
      }
    }
  }
  return keys;
}

// A case: lines executed first, keys typed before the key (with the key that reads
// it, such as ^T), the key's own keys (the key, then what it reads), and keys typed
// after it that show its effect; undo switches the undo history on.
struct KeyCase {
  std::vector<const char *> lines;
  const char *before;
  const char *keys;
  const char *after;
  bool undo = false;
};

// The state of the session as the user meets it.
std::string session_view() {
  std::string v;
  for (size_t r = 0; r < fake_window.text.size(); r++)
    v += fake_row((int)r) + "|" + fake_inverse_row((int)r) + "\n";
  char state[300];
  snprintf(state, sizeof state, "cursor %d %d view %d %d line %d mark %d %d modified %d loop %d select %d "
           "quits %d owns %d pastes %zu\n",
           cursor_row, cursor_col, top_row, left_col, line_pos, mark_row, mark_col, modified,
           loop_running, range_select, fake_window.quits, fake_window.owns, fake_window.pastes.size());
  v += state;
  v += line_pos >= 0 ? std::string(line_buf) : "";
  return v + "\n" + fake_window.owned_text;
}

// Queues keys: each byte a key with its character, "{Home}" the Home key.
void queue_keys(const std::string &keys) {
  const std::string home = "{Home}";
  for (size_t i = 0; i < keys.size(); i++) {
    if (keys.compare(i, home.size(), home) == 0) {
      fake_key(KEY_HOME, false);
      i += home.size() - 1;
    } else {
      fake_key((signed char)keys[i], true);
    }
  }
}

// A mess on the screen that only a full redraw takes away.
void scribble() { draw_text(10, 20, "scribbled", 9, TEXT_INVERSE); }

// The view after the case's keys, with the key's own keys or without them.
std::string view_after(const KeyCase &c, bool with_key, bool mess) {
  reset_window_session();
  fake_window.offered[SELECTION_CLIPBOARD] = "42";
  for (const char *line : c.lines)
    run_line(line);
  redraw_screen();
  undo_enable(c.undo);
  if (mess)
    scribble();
  queue_keys(std::string(c.before) + (with_key ? c.keys : "") + c.after);
  fake_run_loop();
  std::string view = session_view();
  undo_enable(0);
  // A refusal is no effect: the message of a key that is no command.
  std::string message = fake_row(1);
  for (const char *refusal : {"No such command", "Weird character", "Invalid"})
    if (message.find(refusal) != std::string::npos)
      return "refused: " + message;
  return view;
}

// The sheet of most cases: numbers in A0, B0, C2 and F5, a formula in B1, a label
// in A3; the cursor starts at A0.
const std::vector<const char *> sheet = {"let A0 = 5", "let B0 = 7", "let B1 = A0*2", "let C2 = 1",
                                         "let F5 = 3", "label A3 = \"x\""};

// "page letter + key" -> its case.
const std::map<std::string, KeyCase> key_cases = {
    // B: ^T and the letter of an option; ESC or ^G leave the prompt (j then moves).
    {"B ^T", {sheet, "", "\x14", ""}},
    {"B a", {sheet, "\x14", "a", ""}},
    {"B c", {sheet, "\x14", "c", ""}},
    {"B e", {sheet, "\x14", "e", ""}},
    {"B n", {sheet, "\x14", "n", ""}},
    {"B t", {sheet, "\x14", "t", ""}},
    {"B x", {sheet, "\x14", "x", ""}},
    {"B l", {sheet, "\x14", "l", ""}},
    {"B $", {sheet, "\x14", "$", ""}},
    {"B r", {sheet, "\x14", "r", ""}},
    {"B z", {sheet, "\x14", "z", ""}},
    {"B ESC", {sheet, "\x14", "\x1b", "j"}},
    {"B ^G", {sheet, "\x14", "\x07", "j"}},
    // D: motions from C3, in a sheet with filled cells around.
    {"D h", {sheet, "3j2l", "h", ""}},
    {"D ^B", {sheet, "3j2l", "\x02", ""}},
    {"D l", {sheet, "3j2l", "l", ""}},
    {"D ^F", {sheet, "3j2l", "\x06", ""}},
    {"D j", {sheet, "3j2l", "j", ""}},
    {"D ^N", {sheet, "3j2l", "\x0e", ""}},
    {"D k", {sheet, "3j2l", "k", ""}},
    {"D ^P", {sheet, "3j2l", "\x10", ""}},
    {"D SPACE", {sheet, "3j2l", " ", ""}},
    {"D ^H", {sheet, "3j2l", "\x08", ""}},
    {"D DEL", {sheet, "3j2l", "\x7f", ""}},
    {"D TAB", {sheet, "3j2l", "\t", ""}},
    {"D H", {sheet, "3j2l", "H", ""}},
    {"D L", {sheet, "3j2l", "L", ""}},
    {"D J", {sheet, "3j2l", "J", ""}},
    {"D K", {sheet, "3j2l", "K", ""}},
    {"D ^", {sheet, "3j2l", "^", ""}},
    {"D 0", {sheet, "3j2l", "0", ""}},
    {"D Home", {sheet, "3j2l", "{Home}", ""}},
    {"D #", {sheet, "2l", "#", ""}},
    {"D $", {sheet, "5j", "$", ""}},
    {"D w", {sheet, "", "w", ""}},
    {"D b", {sheet, "3j2l", "b", ""}},
    {"D ^E", {sheet, "", "\x05", "j"}},
    {"D g", {sheet, "", "g", ""}},
    {"D ^U", {sheet, "", "\x15", "j"}},
    {"D %", {sheet, "", "%", "x\ry\r"}},
    {"D t", {sheet, "jjl", "t", ""}},
    // E: entries and edits of the cursor cell.
    {"E =", {sheet, "", "=", ""}},
    {"E \"", {sheet, "", "\"", ""}},
    {"E <", {sheet, "", "<", ""}},
    {"E >", {sheet, "", ">", ""}},
    {"E e", {sheet, "", "e", ""}},
    {"E E", {sheet, "3j", "E", ""}},
    {"E F", {sheet, "", "F", ""}},
    {"E x", {sheet, "", "x", ""}},
    {"E m", {sheet, "l", "m", "jc"}},  // without the mark, A0 would be copied
    {"E c", {sheet, "jl", "c", ""}},
    {"E y", {sheet, "", "y", ""}},
    {"E Y", {sheet, "4j", "Y", ""}},
    {"E +", {sheet, "", "+", ""}},
    {"E -", {sheet, "", "-", ""}},
    {"E RETURN", {sheet, "", "\r", ""}},
    // G: the File menu's items.
    {"G G", {sheet, "", "G", ""}},
    {"G M", {sheet, "", "M", ""}},
    {"G R", {sheet, "", "R", ""}},
    {"G D", {sheet, "", "D", ""}},
    {"G P", {sheet, "", "P", ""}},
    {"G W", {sheet, "", "W", ""}},
    {"G T", {sheet, "", "T", ""}},
    // H: rows and columns; the pull after a delete, the show after a hide.
    {"H ir", {sheet, "", "ir", ""}},
    {"H ic", {sheet, "", "ic", ""}},
    {"H ar", {sheet, "", "ar", ""}},
    {"H ac", {sheet, "", "ac", ""}},
    {"H dr", {sheet, "", "dr", ""}},
    {"H dc", {sheet, "", "dc", ""}},
    {"H pr", {sheet, "dr", "pr", ""}},
    {"H pc", {sheet, "dc", "pc", ""}},
    {"H vr", {sheet, "jl", "vr", ""}},
    {"H vc", {sheet, "jl", "vc", ""}},
    {"H zr", {sheet, "", "zr", ""}},
    {"H zc", {sheet, "", "zc", ""}},
    {"H sr", {sheet, "zr", "sr", ""}},
    {"H sc", {sheet, "zc", "sc", ""}},
    {"H f", {sheet, "", "f", ""}},
    // I: r and the letter of a range command.
    {"I r", {sheet, "", "r", ""}},
    {"I x", {sheet, "r", "x", ""}},
    {"I v", {sheet, "r", "v", ""}},
    {"I c", {sheet, "r", "c", ""}},
    {"I f", {sheet, "r", "f", ""}},
    {"I d", {sheet, "r", "d", ""}},
    {"I l", {sheet, "r", "l", ""}},
    {"I U", {sheet, "r", "U", ""}},
    {"I s", {sheet, "r", "s", ""}},
    {"I u", {sheet, "r", "u", ""}},
    {"I F", {sheet, "r", "F", ""}},
    // The questions answered: a prompt left waiting would hold its line.
    {"I o", {sheet, "", "o", "A0:B1\rB desc\r"}},
    {"I V", {sheet, "", "V", "A0:B1\rA0>1\r"}},
    {"I TAB", {sheet, "=", "\t", "j\t"}},
    // J: the rest. u and U with the undo history on.
    {"J q", {sheet, "", "q", ""}},
    {"J Q", {sheet, "", "Q", ""}},
    {"J ^C", {sheet, "", "\x03", ""}},
    {"J u", {sheet, "=6\r", "u", "", true}},
    {"J U", {sheet, "=6\ru", "U", "", true}},
    {"J ^G", {sheet, "=1", "\x07", ""}},
    {"J ?", {sheet, "", "?", ""}},
    {"J !", {sheet, "", "!", ""}},
    {"J ^L", {sheet, "", "\x0c", ""}},  // after a mess on the screen
    {"J ^R", {sheet, "", "\x12", ""}},
    {"J ^X", {sheet, "", "\x18", ""}},
    {"J @", {{"set !autocalc", "let A0 = 5", "let B1 = A0*2"}, "=3\r", "@", ""}},
    {"J ^V", {sheet, "=", "\x16", ""}},
    {"J ^W", {sheet, "jl=", "\x17", ""}},
    {"J ^A", {sheet, "=", "\x01", ""}},
    {"J TAB", {sheet, "=", "\t", "j\t"}},
    {"J /", {sheet, "", "/", ""}},
};

// The shell escape reads its command from standard input: a pipe holding "true".
struct ShellInput {
  int saved = dup(0);
  ShellInput() {
    int fds[2];
    if (pipe(fds) == 0) {
      if (write(fds[1], "true\n", 5) != 5)
        ADD_FAILURE() << "the pipe took no command";
      close(fds[1]);
      dup2(fds[0], 0);
      close(fds[0]);
    }
    clearerr(stdin);
    setenv("SHELL", "/bin/sh", 1);
    fake_input_terminal = fake_output_terminal = true;  // the pipe stands for a terminal
  }
  ~ShellInput() {
    dup2(saved, 0);
    close(saved);
    clearerr(stdin);
    fake_input_terminal = fake_output_terminal = false;
  }
};

TEST(HelpKeysAct, EveryKeyOfTheCommandPagesActs) {
  size_t named = 0;
  for (const char *p = key_pages; *p; p++) {
    int page = *p - 'A';
    std::vector<std::string> keys = page_keys(page);
    EXPECT_GE(keys.size(), 3u) << "page " << *p << " names hardly any key";
    for (const std::string &key : std::set<std::string>(keys.begin(), keys.end())) {
      std::string name = std::string(1, *p) + " " + key;
      auto found = key_cases.find(name);
      if (found == key_cases.end()) {
        ADD_FAILURE() << "page " << *p << " names " << key << ", no case shows what it does";
        continue;
      }
      named++;
      const KeyCase &c = found->second;
      bool mess = name == "J ^L";
      std::string with, without;
      if (name == "J !") {
        ShellInput input;
        with = view_after(c, true, mess);
      } else {
        with = view_after(c, true, mess);
      }
      without = view_after(c, false, mess);
      EXPECT_NE(with, without) << "key " << key << " of page " << *p << " did nothing";
      EXPECT_NE(with.rfind("refused: ", 0), 0u) << "key " << key << " of page " << *p << ": " << with;
    }
  }
  EXPECT_EQ(named, key_cases.size()) << "a case for a key that no page names";
}

// The shell escape tells the window that it waits for RETURN, as the terminal.
TEST(HelpKeysAct, TheShellEscapeSaysOnTheMessageLineThatItWaits) {
  ShellInput input;
  reset_window_session();
  redraw_screen();
  fake_keys("!");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "Press RETURN to continue");
  fake_keys("\r");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "");
}

}  // namespace
