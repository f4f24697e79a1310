// Loading and merging databases: names (current file, "*" and the macro
// directory, "~"), replace and merge, "#" lines, lines longer than a typed line,
// hostile input, statements refused from files, external functions
// switched on by a file, nesting, and the unsaved-changes question.
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include "fake_ui.h"
#include "files/files.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

bool file_exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

// Looks at a place without making a cell there. A null result means that no cell exists, which is
// how the tests tell an erased or skipped cell from one that is merely empty.
const Cell *cell_at(int row, int col) {
  return row < table.alloc_rows && col < table.alloc_cols ? cell_peek(row, col) : nullptr;
}

// Gives -12345 where there is no valid number, so that a test expecting 0 cannot pass on a missing
// cell.
double value_at(int row, int col) {
  const Cell *c = cell_at(row, col);
  return c && (c->flags & CELL_VALID) ? c->value : -12345.0;
}

std::string label_at(int row, int col) {
  const Cell *c = cell_at(row, col);
  return c && c->label ? c->label : "";
}

// Puts the sheet and the global settings that a load reads or changes into a known state. Tests
// that loop over cases call SetUp themselves at the start of a round, so it must be able to run
// many times.
struct LoadTest : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    reset_sheet();
    cur_file[0] = '\0';
    // The mdir statement leaves allocated memory here. It is released with the program's own
    // function and the pointer cleared, so a repeated SetUp does not free it twice.
    if (mdir)
      zarnxfree(mdir);
    mdir = nullptr;
    extfun = 0;
    allow_file_extfun = 0;
    encrypt_files = 0;
    load_failures = 0;
  }
  void TearDown() override {
    // The check has to come first: the SetUp call after it resets the sheet that the test left,
    // and with it whatever was to be checked.
    EXPECT_EQ(check_table_invariants(), "");
    SetUp();
  }
  // Writes the text as a file in the test's own directory and returns its full path, ready for
  // load_file.
  std::string file(const std::string &name, const std::string &text) {
    write_file(dir / name, text);
    return dir / name;
  }
};

// --- the statements a file may not run ---

TEST(RefusedStatement, FirstWordAsTheLexerSeesIt) {
  // Leading blanks and any number of [...] hints are passed over, case is ignored, and the word
  // must match whole: "putx" and "put1" are other words. A bracket that is never closed swallows
  // the rest of the line, so the put behind it is not a statement. The result is the word in lower
  // case, as the refusal message shows it.
  struct { const char *line; const char *refused; } cases[] = {
      {"put \"x\"", "put"},
      {"PUT \"x\" A0:B2", "put"},
      {"  \tPuT \"|cat\"", "put"},
      {"write \"x.asc\"", "write"},
      {"tbl \"|lpr\"", "tbl"},
      {"[hint] put \"x\"", "put"},
      {"[a] [b]tbl \"x\"", "tbl"},
      {"putx \"x\"", nullptr},
      {"put1", nullptr},
      {"let A0 = 1", nullptr},
      {"label A0 = \"put\"", nullptr},
      {"get \"x\"", nullptr},
      {"merge \"x\"", nullptr},
      {"", nullptr},
      {"[unclosed put", nullptr},
      {"# put", nullptr},
  };
  for (auto &c : cases) {
    const char *got = load_refused_statement(c.line);
    if (c.refused)
      EXPECT_STREQ(got, c.refused) << c.line;
    else
      EXPECT_EQ(got, nullptr) << c.line;
  }
}

TEST_F(LoadTest, PutWriteTblFromFileRefusedAndLoadingGoesOn) {
  std::string out = dir / "out";
  // The three refused lines would each leave a trace on disk if they ran, the last one through a
  // shell command. The good line comes after them, so A0 = 5 shows that a refusal skips one line
  // and not the rest.
  std::string name = file("macro", "put \"" + out + "\"\n"
                                   "write \"" + out + ".asc\"\n"
                                   "tbl \"|touch " + out + ".tbl\"\n"
                                   "let A0 = 5\n");
  load_file(name.c_str(), 0);
  EXPECT_FALSE(file_exists(out));
  EXPECT_FALSE(file_exists(out + ".asc"));
  EXPECT_FALSE(file_exists(out + ".tbl"));
  EXPECT_EQ(value_at(0, 0), 5);
  EXPECT_EQ(load_failures, 3);
  ASSERT_EQ(fake_ui.messages.size(), 3u);
  EXPECT_EQ(fake_ui.messages[0], "Refused \"put\" from a file (line 1 of file \"" + name + "\")");
  EXPECT_EQ(fake_ui.messages[2], "Refused \"tbl\" from a file (line 3 of file \"" + name + "\")");
}

// The counterpart to the test above: the same statement typed by the user still writes its file.
TEST_F(LoadTest, TypedPutKeepsItsPower) {
  type_line("let A0 = 3");
  type_line("put \"" + (dir / "typed") + "\"");
  EXPECT_TRUE(file_exists(dir / "typed"));
}

TEST_F(LoadTest, FileSwitchingExternalFunctionsOnAsks) {
  std::string name = file("ext", "set extfun\nlet A0 = 1\n");
  // An answer of -1 stands for a question that nobody answers, and it counts as a no.
  struct { const char *what; int answer; int allow; int extfun; size_t questions; } cases[] = {
      {"no answer leaves them off", -1, 0, 0, 1},
      {"no leaves them off", 0, 0, 0, 1},
      {"yes switches them on", 1, 0, 1, 1},
      {"the batch flag needs no question", -1, 1, 1, 0},
  };
  for (auto &c : cases) {
    // Comes before the answers and the flag are set, because it clears allow_file_extfun and takes
    // extfun back to 0 after the case that switched it on.
    SetUp();
    fake_ui.yes_no_answers = {c.answer};
    allow_file_extfun = c.allow;
    load_file(name.c_str(), 0);
    EXPECT_EQ(extfun, c.extfun) << c.what;
    // An ASSERT, because the next lines read questions[0] and need it to exist.
    ASSERT_EQ(fake_ui.questions.size(), c.questions) << c.what;
    if (c.questions) {
      EXPECT_EQ(fake_ui.questions[0],
                "File \"" + name + "\" turns external functions on, allow?: (y,n)");
    }
    // The line after set extfun is run whatever the answer was.
    EXPECT_EQ(value_at(0, 0), 1) << c.what;
  }
}

TEST_F(LoadTest, StartUpLoadDefersTheQuestionUntilAskedFor) {
  std::string name = file("ext", "let A0 = 1\nset extfun\nset extfun\n");
  for (int answer : {1, 0}) {
    SetUp();
    // On during the load alone. With it set, a set extfun in a file is noted for later instead of
    // asked about, and external functions stay off until ask_deferred_extfun gets a yes.
    defer_file_extfun = 1;
    load_file(name.c_str(), 0);
    defer_file_extfun = 0;
    EXPECT_TRUE(fake_ui.questions.empty()) << "nothing can answer yet";
    EXPECT_EQ(extfun, 0) << "off while the question waits";
    ASSERT_EQ(deferred_extfun_waiting(), 1);
    fake_ui.yes_no_answers = {answer};
    ask_deferred_extfun();
    EXPECT_EQ(deferred_extfun_waiting(), 0);
    ASSERT_EQ(fake_ui.questions,
              std::vector<std::string>{"File \"" + name + "\" turns external functions on, allow?: (y,n)"});
    EXPECT_EQ(extfun, answer);
    if (!answer) {
      EXPECT_EQ(fake_ui_last_message(),
                "External functions left off (line 2 of file \"" + name + "\")");
    }
  }
  // The last round has already asked, so this call finds nothing waiting and the count of
  // questions stays at 1.
  ask_deferred_extfun();  // asked once only
  EXPECT_EQ(fake_ui.questions.size(), 1u);
}

TEST_F(LoadTest, TypedSetExtfunNeedsNoQuestion) {
  type_line("set extfun");
  EXPECT_EQ(extfun, 1);
  EXPECT_TRUE(fake_ui.questions.empty());
}

// --- replace and merge ---

TEST_F(LoadTest, MergeKeepsNameAndLeavesSheetModified) {
  snprintf(cur_file, sizeof cur_file, "current");
  type_line("let B0 = 2");
  std::string name = file("more", "let A0 = 1\n");
  // Cleared after B0 was typed, so a nonzero value afterwards can come from the merge alone.
  modified = 0;
  load_file(name.c_str(), 0);
  EXPECT_STREQ(cur_file, "current");
  EXPECT_NE(modified, 0);
  EXPECT_EQ(value_at(0, 0), 1);
  EXPECT_EQ(value_at(0, 1), 2);
}

TEST_F(LoadTest, ReplaceErasesTakesTheNameAndIsUnmodified) {
  type_line("let B0 = 2");
  // With no unsaved work the replacing load asks nothing and goes straight on.
  modified = 0;
  std::string name = file("other", "let A0 = 1\n");
  load_file(name.c_str(), 1);
  EXPECT_EQ(cur_file, name);
  EXPECT_EQ(modified, 0);
  EXPECT_EQ(value_at(0, 0), 1);
  EXPECT_EQ(cell_at(0, 1), nullptr);
}

TEST_F(LoadTest, ReplaceEmptiesThePullBufferToo) {
  type_line("let A0 = 1");
  type_line("let B0 = A0*2");
  type_line("erase B0");
  // Makes sure that the erase really filled the pull buffer; without this, the check after the
  // load would prove nothing.
  ASSERT_NE(pull_buffer_newest(), nullptr);
  modified = 0;
  std::string name = file("other", "let C5 = 3\n");
  load_file(name.c_str(), 1);
  EXPECT_EQ(pull_buffer_newest(), nullptr);
  // Emptying the buffer belongs to the load and must not make the new sheet count as changed.
  EXPECT_EQ(modified, 0);
  EXPECT_EQ(value_at(5, 2), 3);
}

// Runs the same load twice. The first finds no answer and stops with sheet, name and options as
// they were; the second gets a "no" to saving and replaces the sheet, so B0 is gone.
TEST_F(LoadTest, ReplaceOverUnsavedWorkAsksFirst) {
  std::string name = file("other", "let A0 = 1\n");
  snprintf(cur_file, sizeof cur_file, "current");
  type_line("let B0 = 2");
  autolabel = 1;
  load_file(name.c_str(), 1);  // no answer: stop
  EXPECT_EQ(autolabel, 1);     // a declined load leaves the option as it was
  EXPECT_EQ(fake_ui.questions, std::vector<std::string>{"File \"current\" is modified, save first? "});
  EXPECT_EQ(value_at(0, 1), 2);
  EXPECT_STREQ(cur_file, "current");
  fake_ui.yes_no_answers = {0};  // n: go on without saving
  load_file(name.c_str(), 1);
  EXPECT_EQ(value_at(0, 0), 1);
  EXPECT_EQ(cell_at(0, 1), nullptr);
}

// Getting the file that is already current is taken as a wish to go back to it: the unsaved 9 is
// dropped without a question.
TEST_F(LoadTest, ReloadingTheCurrentFileDoesNotAsk) {
  std::string name = file("same", "let A0 = 1\n");
  snprintf(cur_file, sizeof cur_file, "%s", name.c_str());
  type_line("let A0 = 9");
  load_file(name.c_str(), 1);
  EXPECT_TRUE(fake_ui.questions.empty());
  EXPECT_EQ(value_at(0, 0), 1);
}

TEST_F(LoadTest, EmptyNameMeansTheCurrentFile) {
  std::string name = file("cur", "let A0 = 4\n");
  snprintf(cur_file, sizeof cur_file, "%s", name.c_str());
  load_file("", 0);
  EXPECT_EQ(value_at(0, 0), 4);
}

TEST_F(LoadTest, FormulasWaitForTheRecalculationAtTheEnd) {
  // A1 comes first and uses A0, which is still empty at that point. The value 42 can only come
  // from a recalculation after the last line.
  std::string name = file("f", "let A1 = A0*2\nlet A0 = 21\n");
  load_file(name.c_str(), 0);
  EXPECT_EQ(value_at(1, 0), 42);
  // Depth 0 and line position -1 are the state outside any load; a load that left them otherwise
  // would affect the next typed line.
  EXPECT_EQ(loading_depth, 0);
  EXPECT_EQ(line_pos, -1);
}

// --- failures ---

TEST_F(LoadTest, UnreadableNamesLeaveTheSheet) {
  type_line("let A0 = 7");
  modified = 0;  // no question before the replacing loads
  std::string missing = dir / "missing";
  // For the unknown user, the text between the quotes is the error from expanding the name, not
  // the name itself. In all three cases the sheet must survive although the load was to replace
  // it, so the name is checked before anything is erased.
  struct { const char *what; std::string name; std::string message; } cases[] = {
      {"missing file", missing, "Can't read file \"" + missing + "\""},
      {"a directory", dir.path, "Can't read file \"" + dir.path + "\": not a regular file"},
      {"unknown user", "~nosuchuserqq/f", "Can't read file \"Can't find user nosuchuserqq\""},
  };
  for (auto &c : cases) {
    fake_ui_reset();
    autolabel = 1;
    load_file(c.name.c_str(), 1);
    EXPECT_EQ(fake_ui_last_message(), c.message) << c.what;
    EXPECT_EQ(value_at(0, 0), 7) << c.what;
    EXPECT_EQ(autolabel, 1) << c.what;
  }
  EXPECT_EQ(load_failures, 3);
}

// With autolabel on, naming B0 would put the label "total" into A0, the cell to its left. A file
// brings its own labels, so the option is off during the load and back at 1 afterwards.
TEST_F(LoadTest, AutolabelOffWhileLoadingAndRestored) {
  std::string name = file("names", "define \"total\" B0\n");
  autolabel = 1;
  load_file(name.c_str(), 0);
  EXPECT_EQ(autolabel, 1);
  EXPECT_EQ(label_at(0, 0), "");  // no label made for the name
  ASSERT_NE(range_names, nullptr);
  EXPECT_STREQ(range_names->name, "total");
}

// --- "*" and the macro directory ---

TEST_F(LoadTest, StarNameLooksInTheMacroDirectory) {
  file("macro", "let A0 = 11\n");
  // Set by the typed statement, so the star in "*macro" is replaced by this directory and the file
  // inside it is read.
  type_line("mdir \"" + dir.path + "\"");
  ASSERT_NE(mdir, nullptr);
  load_file("*macro", 0);
  EXPECT_EQ(value_at(0, 0), 11);
}

TEST_F(LoadTest, StarNameWithoutMacroDirectoryIsLiteral) {
  file("*macro", "let A0 = 12\n");
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // The name is relative and includes the star itself, so the test has to stand in the directory
  // of that file. It goes back right after the load, because later tests and the removal of the
  // directory depend on it.
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  load_file("*macro", 0);
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(value_at(0, 0), 12);
}

TEST_F(LoadTest, MacroFilesMayLoadFiles) {
  std::string inner = file("inner", "let A1 = 2\n");
  // The merge stands between two other lines: A2 = 3 shows that reading goes on in the outer file
  // at the right place after the inner one ends.
  std::string outer = file("outer", "let A0 = 1\nmerge \"" + inner + "\"\nlet A2 = 3\n");
  load_file(outer.c_str(), 0);
  EXPECT_EQ(value_at(0, 0), 1);
  EXPECT_EQ(value_at(1, 0), 2);
  EXPECT_EQ(value_at(2, 0), 3);
}

// A file that is being loaded is not loaded again, however it is named: each such
// line is refused once and the file goes on (no 2^16 loads for two self-merges).
TEST_F(LoadTest, FileThatMergesItselfIsRefused) {
  std::string name = dir / "loop";
  // Another spelling of the same path. Comparing names as text would miss it, so the get line
  // tests that the file itself is recognised.
  std::string same = dir.path + "/./loop";
  write_file(name, "let A0 = 1\nmerge \"" + name + "\"\nget \"" + same + "\"\nlet A1 = 2\n");
  load_file(name.c_str(), 0);
  EXPECT_EQ(fake_ui.messages,
            (std::vector<std::string>{"File \"" + name + "\" is already being loaded, not read again",
                                      "File \"" + same + "\" is already being loaded, not read again"}));
  EXPECT_EQ(load_failures, 2);
  EXPECT_EQ(value_at(0, 0), 1);
  EXPECT_EQ(value_at(1, 0), 2);
  EXPECT_EQ(loading_depth, 0);
  fake_ui_reset();
  // The second load must give the same two messages, not a refusal of the outer file, so the
  // record of running loads has to be emptied when a load ends.
  load_file(name.c_str(), 0);
  EXPECT_EQ(fake_ui.messages.size(), 2u) << "a finished load is not remembered as running";
}

// --- "get" and "merge" lines inside a file ---

// They neither ask about unsaved work (which might save half a load over the
// user's file) nor change the current file; a "get" inside a merged file does
// not erase the user's sheet, inside a replacing load it erases what came before.
TEST_F(LoadTest, LoadsInsideAFileLeaveTheCurrentFileAndAskNothing) {
  std::string victim = file("victim", "let C0 = 3\n");
  // B0 and B1 stand before the inner get and B2 after it, so the values show what that get erased
  // and that the outer file was read to its end.
  std::string outer = file("outer", "let B0 = 2\nlet B1 = 5\nget \"" + victim + "\"\nlet B2 = 4\n");
  // In the merge, the inner get erases nothing, so the user's A0 and the file's B0 both stay. In
  // the replacing load, the user's get removes A0 and the inner get removes B0, leaving C0 and the
  // later B2. The null name stands for the outer file, which becomes the current one; the inner
  // file never does.
  struct { const char *what; int replace; const char *cur_file_after; bool user_kept, first_kept; } cases[] = {
      {"merged by the user", 0, "mine", true, true},
      {"got by the user", 1, nullptr, false, false},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    snprintf(cur_file, sizeof cur_file, "mine");
    type_line("let A0 = 1");  // unsaved work
    fake_ui.yes_no_answers = {0};  // the user's own get: n, go on without saving
    load_file(outer.c_str(), c.replace);
    EXPECT_EQ(fake_ui.questions.size(), size_t(c.replace)) << "only the user's load asks";
    EXPECT_EQ(std::string(cur_file), c.cur_file_after ? c.cur_file_after : outer);
    EXPECT_EQ(value_at(0, 0) == 1, c.user_kept);
    EXPECT_EQ(value_at(0, 1) == 2, c.first_kept);
    EXPECT_EQ(value_at(0, 2), 3);
    EXPECT_EQ(value_at(2, 1), 4);
    EXPECT_EQ(modified == 0, c.replace == 1);
  }
}

// A sheet loaded with "get" starts with external functions off: a "set extfun"
// allowed for the sheet before is not inherited (a merge is the same sheet).
TEST_F(LoadTest, GetResetsExternalFunctions) {
  std::string plain = file("plain", "let A0 = 1\n");
  std::string asking = file("asking", "set extfun\nlet A0 = 1\n");
  struct { const char *what; int replace; std::string name; int answer; int extfun; size_t questions; } cases[] = {
      {"get of a file without set extfun", 1, plain, -1, 0, 0},
      {"get of a file with set extfun asks anew", 1, asking, -1, 0, 1},
      {"get of a file with set extfun, allowed", 1, asking, 1, 1, 1},
      {"merge keeps the sheet's permission", 0, plain, -1, 1, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    type_line("set extfun");
    ASSERT_EQ(extfun, 1);
    // Typing may have marked the sheet as changed. Cleared, so that a question counted below is
    // about external functions and not about saving.
    modified = 0;
    fake_ui.yes_no_answers = {c.answer};
    load_file(c.name.c_str(), c.replace);
    EXPECT_EQ(extfun, c.extfun);
    EXPECT_EQ(fake_ui.questions.size(), c.questions);
    EXPECT_EQ(value_at(0, 0), 1);
  }
}

// --- "#" lines and pieces ---

TEST_F(LoadTest, HashLinesSkippedAnywhere) {
  std::string name = file("c", "# let A0 = 1\nlet A1 = 2\n#let A2 = 3\n  # not a comment\n");
  load_file(name.c_str(), 0);
  EXPECT_EQ(cell_at(0, 0), nullptr);
  EXPECT_EQ(value_at(1, 0), 2);
  EXPECT_EQ(cell_at(2, 0), nullptr);
}

TEST_F(LoadTest, LongLineIsReadWhole) {
  // Past 1023 characters the line goes on: no piece of it is a statement of its own.
  std::string head = "leftstring A0 = \"";
  // The head has 17 characters, so 1006 x's fill the line up to 1023 and "let B0 = 7" begins
  // exactly at the next one. A reader that cut the line there would run it as a statement and make
  // B0; read whole, it is the end of the label.
  std::string text = std::string(1023 - head.size(), 'x') + "let B0 = 7";
  std::string name = file("long", head + text + "\nlet C0 = 8\n");
  load_file(name.c_str(), 0);
  EXPECT_EQ(label_at(0, 0), text);
  EXPECT_EQ(cell_at(0, 1), nullptr);
  EXPECT_EQ(value_at(0, 2), 8);
}

TEST_F(LoadTest, LineOfExactly1023CharactersIsOnePiece) {
  std::string head = "leftstring A0 = \"";
  // With 17 characters of head and the closing quote, 1005 y's make a line of exactly 1023. The
  // empty notes show that no leftover piece reached the parser as a line of its own.
  std::string text(1023 - head.size() - 1, 'y');
  std::string name = file("exact", head + text + "\"\nlet B0 = 1\n");
  load_file(name.c_str(), 0);
  EXPECT_EQ(label_at(0, 0), text);
  EXPECT_EQ(value_at(0, 1), 1);
  EXPECT_TRUE(fake_ui.notes.empty());
}

// --- hostile input ---

// A NUL byte is no text (a write cut short leaves them): the load stops at its line
// and says so, instead of reading the line as if it ended there.
TEST_F(LoadTest, NulByteStopsTheLoadAtItsLine) {
  // The NUL is added as a character to a std::string, since a C string literal would end there and
  // the garbage behind it would never reach the file.
  std::string text = std::string("let A0 = 5\nlet A1 = 6") + '\0' + "garbage\nlet A2 = 7\n";
  std::string name = file("nul", text);
  load_file(name.c_str(), 0);
  EXPECT_EQ(fake_ui_last_message(), "Line 2 of file \"" + name + "\" holds a NUL byte, the rest of the file is not read");
  EXPECT_EQ(value_at(0, 0), 5);
  EXPECT_EQ(value_at(1, 0), -12345) << "not read as \"let A1 = 6\"";
  EXPECT_EQ(load_failures, 1);
}

// The reader looks at eight bytes at a time: a newline, a NUL byte or a byte past
// ASCII is found at every place in the word and across the words of a line.
TEST_F(LoadTest, EveryPlaceOfNewlineNulAndAccentInTheWord) {
  // The label text starts 12 characters into its line, so the tested byte moves from place 12 to
  // 31. That covers all eight places in a word more than twice, and the newlines shift along with
  // it.
  for (int k = 0; k < 20; k++) {
    SCOPED_TRACE(k);
    std::string pad(size_t(k), 'p');
    // The single byte \xe9 is not valid UTF-8 and is taken as ISO 8859-1, becoming \xc3\xa9. The
    // second line already holds those two bytes and must not be converted again, so both labels
    // end up equal.
    std::string text = "label A0 = \"" + pad + "\xe9\"\n" +   // ISO 8859-1, converted
                       "label A1 = \"" + pad + "\xc3\xa9\"\n" +  // UTF-8, kept
                       "label A2 = \"" + pad + "\"\nlet A3 = " + std::to_string(k) + "\n";
    reset_sheet();
    load_file(file("places", text).c_str(), 0);
    EXPECT_EQ(label_at(0, 0), pad + "\xc3\xa9");
    EXPECT_EQ(label_at(1, 0), pad + "\xc3\xa9");
    EXPECT_EQ(label_at(2, 0), pad);
    EXPECT_EQ(value_at(3, 0), k);
    std::string name = file("nul", "let A0 = 1\nlabel A1 = \"" + pad + std::string(1, '\0') + "\"\nlet A2 = 2\n");
    reset_sheet();
    // Set back in every round, because reset_sheet is not what clears it here and the check below
    // wants exactly one failure from this load.
    load_failures = 0;
    load_file(name.c_str(), 0);
    EXPECT_EQ(fake_ui_last_message(), "Line 2 of file \"" + name + "\" holds a NUL byte, the rest of the file is not read");
    EXPECT_EQ(value_at(0, 0), 1);
    EXPECT_EQ(cell_at(1, 0), nullptr);
    EXPECT_EQ(cell_at(2, 0), nullptr);
    EXPECT_EQ(load_failures, 1);
  }
}

TEST_F(LoadTest, RandomBytesAroundGoodLines) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(4711);
  std::string text;
  for (int i = 0; i < 200; i++) {
    text += "let A" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    for (int k = int(rng() % 300); k > 0; k--) {
      char ch = char(rng() % 256);
      // A newline in the junk becomes a blank, so the up to 299 random bytes stay one bad line
      // between two good ones and cannot begin statements of their own.
      text += ch == '\n' ? ' ' : ch == '\0' ? '\1' : ch;  // a NUL stops the load (above)
    }
    text += "\n";
  }
  load_file(file("random", text).c_str(), 0);
  for (int i = 0; i < 200; i++)
    ASSERT_EQ(value_at(i, 0), i) << i;
}

TEST_F(LoadTest, HugeLineAndManyBadLines) {
  // The middle line is 10 << 20, about 10.5 million, characters long. Good lines stand before it,
  // after it and behind the 100,000 bad ones, so each value shows that reading got past one more
  // obstacle.
  std::string text = "let A0 = 1\n" + std::string(10 << 20, 'x') + "\nlet A1 = 2\n";
  for (int i = 0; i < 100000; i++)
    text += "let = = syntax\n";
  text += "let A2 = 3\n";
  load_file(file("huge", text).c_str(), 0);
  EXPECT_EQ(value_at(0, 0), 1);
  EXPECT_EQ(value_at(1, 0), 2);
  EXPECT_EQ(value_at(2, 0), 3);
  EXPECT_FALSE(fake_ui.notes.empty());  // the first bad line is reported
}

TEST_F(LoadTest, StreamLoadIsAMergeWithoutRecalculation) {
  // The size 25 is 11 characters for the first line and 14 for the second, without the literal's
  // closing NUL, which would stop the load. The cast is needed because fmemopen takes a plain
  // pointer; opened with "r", it does not write to the text.
  FILE *in = fmemopen(const_cast<char *>("let A0 = 2\nlet A1 = A0+1\n"), 25, "r");
  load_stream(in, "-");
  // load_stream leaves the stream open, so closing it is the caller's part.
  fclose(in);
  EXPECT_EQ(value_at(0, 0), 2);
  EXPECT_NE(modified, 0);
  // A load from a stream does not recalculate by itself, so A1 is compared after this call and not
  // before.
  recalc();
  EXPECT_EQ(value_at(1, 0), 3);
}

}  // namespace
