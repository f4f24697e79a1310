// Encrypted loads and saves through the crypt command: the key prompts, the key
// handed over through a descriptor and never on a command line, 0600 files and
// backups, the refused pipe, and the sheet kept intact on a wrong key or a damaged
// file. A small stand-in crypt checks our side; the real one, when built, the rest.
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "fake_ui.h"
#include "files/files.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

// The bounds are tested before cell_peek is called, since a position past the allocated table has
// no entry to look at. The odd number -12345 stands for "no value here", so a cell that holds 0 is
// told apart from a missing one or a label.
double value_at(int row, int col) {
  const Cell *c = row < table.alloc_rows && col < table.alloc_cols ? cell_peek(row, col) : nullptr;
  return c && (c->flags & CELL_VALID) ? c->value : -12345.0;
}

// A stand-in for crypt: "encrypts" to a magic line, the key and base64 text;
// decrypting checks the key and writes nothing when it is wrong. It records its
// argument count and whether the key arrived through CRYPT_KEY_FD.
const char *const stand_in =
    "#!/bin/sh\n"
    "eval \"key=\\$(cat <&$CRYPT_KEY_FD)\"\n"
    "echo \"args=$# env=${CRYPT_KEY:-none}\" > \"$0.log\"\n"
    "tmp=$(mktemp)\n"
    "cat > \"$tmp\"\n"
    "if [ \"$(head -c 8 \"$tmp\")\" = PLXCRYPT ]; then\n"
    "  if [ \"$(sed -n 2p \"$tmp\")\" != \"$key\" ]; then rm -f \"$tmp\"; echo bad key >&2; exit 1; fi\n"
    "  tail -n +3 \"$tmp\" | base64 -d || { rm -f \"$tmp\"; exit 1; }\n"
    "else\n"
    "  printf 'PLXCRYPT\\n%s\\n' \"$key\"; base64 < \"$tmp\"\n"
    "fi\n"
    "rm -f \"$tmp\"\n";

// Points PLEXA_CRYPT at a script in a fresh directory for every test, and turns encryption on so
// that plain save_file and load_file calls go through it. The caller's own setting is kept in
// saved_crypt, both to put it back and to let the last test run the real command.
struct CryptTest : ::testing::Test {
  TempDir dir;
  std::string saved_crypt;
  std::string crypt_path;
  void SetUp() override {
    // Copied into a string at once: getenv may return null, and a pointer into the environment
    // need not survive the setenv below.
    if (const char *c = getenv("PLEXA_CRYPT"))
      saved_crypt = c;
    crypt_path = dir / "crypt";
    // The temporary stream is closed at the end of this statement, so the script is fully on disk
    // before it is made executable and run.
    std::ofstream(crypt_path) << stand_in;
    chmod(crypt_path.c_str(), 0755);
    setenv("PLEXA_CRYPT", crypt_path.c_str(), 1);
    reset_sheet();
    cur_file[0] = '\0';
    encrypt_files = 1;
    load_failures = 0;
  }
  void TearDown() override {
    encrypt_files = 0;
    EXPECT_EQ(check_table_invariants(), "");
    // An empty string means the variable was not set before; it is then removed again instead of
    // being left behind with an empty value.
    if (saved_crypt.empty())
      unsetenv("PLEXA_CRYPT");
    else
      setenv("PLEXA_CRYPT", saved_crypt.c_str(), 1);
  }
  // Saves the sheet encrypted with key; the result of save_file.
  int save_with(const std::string &name, const char *key, const char *confirm = nullptr) {
    // The answers are used up in the order of the prompts, key first and confirmation second.
    // Without a confirm argument the same key is given twice, which is the normal save.
    fake_ui.prompt_answers = {key, confirm ? confirm : key};
    return save_file(name.c_str(), 0, 0, table.last_row, table.last_col);
  }
};

TEST_F(CryptTest, SaveAsksTwiceAndWritesAnOwnerOnlyFile) {
  type_line("let A0 = 42");
  std::string name = dir / "secret";
  EXPECT_EQ(save_with(name, "sesame"), 0);
  EXPECT_EQ(fake_ui.prompts, (std::vector<std::string>{"Enter Key:", "Confirm Key:"}));
  EXPECT_EQ(fake_ui_last_message(), "File \"" + name + "\" written (encrypted).");
  EXPECT_EQ(mode_of(name), 0600u);
  EXPECT_EQ(read_file(name).substr(0, 16), "PLXCRYPT\nsesame\n");
  EXPECT_EQ(cur_file, name);
  EXPECT_EQ(modified, 0);
  // The script writes this log beside itself on every run. It counts its arguments and looks for a
  // key in the CRYPT_KEY variable, so the line also shows that the environment did not carry it.
  EXPECT_EQ(read_file(crypt_path + ".log"), "args=0 env=none\n");  // no key on the command line
}

TEST_F(CryptTest, LoadWithTheRightKeyRestoresTheSheet) {
  type_line("let A0 = 42");
  type_line("let A1 = A0+1");
  std::string name = dir / "secret";
  ASSERT_EQ(save_with(name, "sesame"), 0);
  reset_sheet();
  fake_ui.prompt_answers = {"sesame"};
  load_file(name.c_str(), 1);
  EXPECT_EQ(fake_ui.prompts, std::vector<std::string>{"Enter key:"});
  EXPECT_EQ(value_at(0, 0), 42);
  // A1 is saved as a formula, so 43 shows that the load also recalculated and did not just read
  // A0.
  EXPECT_EQ(value_at(1, 0), 43);
  EXPECT_EQ(cur_file, name);
  EXPECT_EQ(modified, 0);
}

TEST_F(CryptTest, WrongKeyOrDamageLeavesTheSheet) {
  type_line("let A0 = 42");
  std::string name = dir / "secret";
  ASSERT_EQ(save_with(name, "sesame"), 0);
  std::string damaged = dir / "damaged";
  std::ofstream(damaged) << "PLXCRYPT\nsesame\n%%%% not base64 %%%%\n";
  snprintf(cur_file, sizeof cur_file, "%s", name.c_str());
  // Typed after the save, so B0 exists nowhere but in memory; its value 7 afterwards proves that
  // the failed load erased nothing.
  type_line("let B0 = 7");
  struct { const char *what; std::string file; const char *key; std::string message; } cases[] = {
      {"wrong key", name, "guess", "Can't read file \"" + name + "\": wrong key or damaged file"},
      {"damaged file", damaged, "sesame",
       "Can't read file \"" + damaged + "\": wrong key or damaged file"},
  };
  for (auto &c : cases) {
    fake_ui_reset();
    fake_ui.yes_no_answers = {0};  // "save first?" no
    fake_ui.prompt_answers = {c.key};
    load_file(c.file.c_str(), 1);
    EXPECT_EQ(fake_ui_last_message(), c.message) << c.what;
    EXPECT_EQ(value_at(0, 1), 7) << c.what;  // the unsaved cell is still there
    EXPECT_EQ(cur_file, name) << c.what;
  }
  // One failure for each case. SetUp sets the count to 0, and fake_ui_reset inside the loop does
  // not touch it.
  EXPECT_EQ(load_failures, 2);
}

// A file that is not encrypted is refused before any key is asked: crypt would
// encrypt it, and its output would go into the parser line by line.
TEST_F(CryptTest, FileThatIsNotEncryptedIsRefused) {
  type_line("let A0 = 7");
  // Marks the sheet as saved, so that the replacing load has no reason to ask about unsaved work
  // and the refusal is the one message.
  modified = 0;
  struct { const char *what; const char *text; } cases[] = {
      {"a plain database", "let A0 = 2\n"},
      {"shorter than the mark", "PLX"},
      {"an empty file", ""},
      {"the mark further in", " PLXCRYPT\nk\n"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = dir / "plain";
    write_file(name, c.text);
    fake_ui_reset();
    load_failures = 0;
    // An answer is ready although none should be taken: if the key were asked for, the prompt
    // would succeed and show up in the list checked below.
    fake_ui.prompt_answers = {"k"};
    load_file(name.c_str(), 1);
    EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"Can't read file \"" + name + "\": not an encrypted file"});
    EXPECT_TRUE(fake_ui.prompts.empty()) << "no key asked";
    EXPECT_EQ(value_at(0, 0), 7);
    EXPECT_EQ(cur_file[0], '\0');
    EXPECT_EQ(load_failures, 1);
  }
}

TEST_F(CryptTest, ReloadingTheCurrentFileDoesNotAsk) {
  type_line("let A0 = 1");
  std::string name = dir / "secret";
  ASSERT_EQ(save_with(name, "k"), 0);
  type_line("let A0 = 2");  // unsaved
  // Clears the prompts and messages of the save, so that the empty list of questions speaks for
  // the load alone.
  fake_ui_reset();
  fake_ui.prompt_answers = {"k"};
  load_file(name.c_str(), 1);
  EXPECT_TRUE(fake_ui.questions.empty());
  EXPECT_EQ(value_at(0, 0), 1);
}

TEST_F(CryptTest, MissingCommandFailsWithoutTouchingTheSheet) {
  type_line("let A0 = 1");
  std::string name = dir / "sealed";
  // The file has to begin with the mark, or the load would refuse it before trying to start the
  // command that is missing.
  std::ofstream(name) << "PLXCRYPT\nk\nbGV0IEEwID0gMgo=\n";
  setenv("PLEXA_CRYPT", (dir / "no-such-crypt").c_str(), 1);
  fake_ui.prompt_answers = {"k"};
  load_file(name.c_str(), 0);
  EXPECT_EQ(fake_ui_last_message(), "Can't read file \"" + name + "\": the crypt command failed");
  EXPECT_EQ(value_at(0, 0), 1);
  fake_ui.prompt_answers = {"k", "k"};
  // Both keys are given and agree, so the save gets as far as running the command. It must then
  // report -1 and leave no empty or partial output file, which the access call checks.
  EXPECT_EQ(save_file((dir / "out").c_str(), 0, 0, 0, 0), -1);
  EXPECT_EQ(fake_ui_last_message(),
            "Can't write file \"" + (dir / "out") + "\": the crypt command failed");
  EXPECT_EQ(access((dir / "out").c_str(), F_OK), -1);
}

// The two keys are compared before the file is opened for writing, so a typing mistake costs
// nothing: the old contents stay byte for byte.
TEST_F(CryptTest, KeysThatDifferTouchNothing) {
  std::string name = dir / "secret";
  std::ofstream(name) << "old contents\n";
  EXPECT_EQ(save_with(name, "one", "two"), -1);
  EXPECT_EQ(fake_ui_last_message(), "Keys do not match!");
  EXPECT_EQ(read_file(name), "old contents\n");
}

// Blanks before the bar do not hide the pipe, and the refusal comes before any key is asked for.
TEST_F(CryptTest, EncryptedPipeRefused) {
  EXPECT_EQ(save_file("  |cat", 0, 0, 0, 0), -1);
  EXPECT_EQ(fake_ui_last_message(), "Can't have encrypted pipe");
  EXPECT_TRUE(fake_ui.prompts.empty());
}

TEST_F(CryptTest, EmptyKeyAskedAgainThenGivenUp) {
  type_line("let A0 = 1");
  std::string name = dir / "secret";
  // Two empty answers lead to two more "Enter Key:" prompts; the third answer counts and is then
  // confirmed, which makes four prompts in all.
  fake_ui.prompt_answers = {"", "", "key", "key"};
  EXPECT_EQ(save_file(name.c_str(), 0, 0, 0, 0), 0);
  EXPECT_EQ(fake_ui.prompts,
            (std::vector<std::string>{"Enter Key:", "Enter Key:", "Enter Key:", "Confirm Key:"}));
  fake_ui_reset();
  fake_ui.prompt_answers = {};
  // The file was saved just above, so it passes the check for the mark and the load reaches the
  // key prompt. With no answers left it gives up after five tries.
  load_file(name.c_str(), 0);  // every answer empty
  EXPECT_EQ(fake_ui_last_message(), "No key given");
  EXPECT_EQ(fake_ui.prompts.size(), 5u);
}

TEST_F(CryptTest, OverwriteKeepsTheEncryptedBackup) {
  std::string name = dir / "secret";
  type_line("let A0 = 1");
  ASSERT_EQ(save_with(name, "k1"), 0);
  std::string first = read_file(name);
  type_line("let A0 = 2");
  ASSERT_EQ(save_with(name, "k2"), 0);
  // The backup lies in the same directory, with # before the name and ~ after it. It equals the
  // first save exactly, so it still opens with k1 and not with the new key.
  EXPECT_EQ(read_file(dir / "#secret~"), first);
  EXPECT_EQ(mode_of(dir / "#secret~"), 0600u);
}

// Writing a new file and renaming it over the old one would leave the second name with the old
// contents. Both names must show the new text, while the backup is a separate copy of what was
// there before.
TEST_F(CryptTest, HardLinkedFileKeepsItsLinks) {
  std::string name = dir / "secret";
  write_file(name, "plain before\n", 0600);
  link(name.c_str(), (dir / "other").c_str());
  type_line("let A0 = 1");
  ASSERT_EQ(save_with(name, "k1"), 0);
  EXPECT_EQ(read_file(dir / "other").substr(0, 9), "PLXCRYPT\n");
  EXPECT_EQ(read_file(dir / "other"), read_file(name));
  EXPECT_EQ(read_file(dir / "#secret~"), "plain before\n");
}

// The load fails because the file does not exist, and the option has to be 1 again on that path as
// well.
TEST_F(CryptTest, AutolabelKeptAcrossAnEncryptedLoad) {
  autolabel = 1;
  fake_ui.prompt_answers = {"k"};
  load_file((dir / "missing").c_str(), 0);
  EXPECT_EQ(autolabel, 1);
}

// The real command, when the build has made it.
TEST_F(CryptTest, RealCryptRoundTripAndWrongKey) {
  // Skipped when PLEXA_CRYPT was not set before the tests or does not name a file that can be run.
  if (saved_crypt.empty() || access(saved_crypt.c_str(), X_OK) != 0)
    GTEST_SKIP() << "no crypt command built";
  setenv("PLEXA_CRYPT", saved_crypt.c_str(), 1);
  type_line("let A0 = 42");
  std::string name = dir / "real";
  ASSERT_EQ(save_with(name, "sesame"), 0);
  EXPECT_EQ(read_file(name).substr(0, 8), "PLXCRYPT");
  EXPECT_EQ(read_file(name).find("let A0"), std::string::npos);
  reset_sheet();
  type_line("let B0 = 7");
  fake_ui.prompt_answers = {"wrong"};
  fake_ui.yes_no_answers = {0};
  load_file(name.c_str(), 1);
  EXPECT_EQ(fake_ui_last_message(), "Can't read file \"" + name + "\": wrong key or damaged file");
  EXPECT_EQ(value_at(0, 1), 7);
  fake_ui.prompt_answers = {"sesame"};
  // The wrong key left B0 in place and unsaved, so a "no" to the question about saving is made
  // ready again for the second try.
  fake_ui.yes_no_answers = {0};
  load_file(name.c_str(), 1);
  EXPECT_EQ(value_at(0, 0), 42);
}

}  // namespace
