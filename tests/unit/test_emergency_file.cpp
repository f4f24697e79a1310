// The emergency file: a fresh owner-only file next to any earlier one, never
// through a planted link, encrypted with the session's key or plainly (and said
// so), the report line for standard error, and the session's key itself: kept
// after a load or save that worked, not after one that failed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include "fake_ui.h"
#include "files/emergency.h"
#include "files/encrypted.h"
#include "files/files.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

// What our crypt command makes of the file with key; "" when it refuses.
std::string decrypt(const std::string &path, const std::string &key) {
  // The word after the script becomes $0, so the crypt command, the path and the key arrive as $0,
  // $1 and $2. The key goes in on descriptor 3, which CRYPT_KEY_FD names, because standard input
  // already carries the file. The <( ) substitution is why this runs bash and not plain sh. The
  // three values stand between single quotes, so none of them may contain one.
  std::string command = "bash -c 'CRYPT_KEY_FD=3 \"$0\" < \"$1\" 3< <(printf %s \"$2\")' '" +
                        std::string(getenv("PLEXA_CRYPT")) + "' '" + path + "' '" + key +
                        "' 2>/dev/null";
  std::string text;
  // Standard error is discarded and the exit status is not looked at: a refusal shows up as text
  // that fails the caller's comparison.
  if (FILE *p = popen(command.c_str(), "r")) {
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, p)) > 0)
      text.append(chunk, n);
    pclose(p);
  }
  return text;
}

bool holds(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// Gives each test a folder of its own and a sheet of two cells. The key and encrypt_files are
// globals of the program, so they are cleared both before and after a test; otherwise one test's
// key would encrypt the next one's file.
struct EmergencyFileTest : ::testing::Test {
  TempDir dir{"emergency"};
  std::string folder;
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, which matters because later code builds a
    // std::string straight from this getenv, and that needs a non-null pointer.
    ASSERT_NE(getenv("PLEXA_CRYPT"), nullptr) << "PLEXA_CRYPT names the crypt command";
    reset_sheet();
    session_key_forget();
    encrypt_files = 0;
    folder = dir.path;
    type_line("let A0 = 41");
    type_line("label B2 = \"kept\"");
  }
  void TearDown() override {
    encrypt_files = 0;
    session_key_forget();
    // An emergency save has to work without the user, so a question or prompt left in the fake UI
    // fails the test. The streamed front() is evaluated just on failure, when the list is not
    // empty.
    EXPECT_TRUE(fake_ui.questions.empty()) << fake_ui.questions.front();
    EXPECT_TRUE(fake_ui.prompts.empty()) << fake_ui.prompts.front();
  }
  EmergencySave write_into(const std::vector<std::string> &folders) {
    // The pointers refer to the strings in folders, which outlive the call; their order is the
    // order in which the folders are tried.
    std::vector<const char *> names;
    for (const std::string &f : folders)
      names.push_back(f.c_str());
    EmergencySave result;
    emergency_file_write(names.data(), int(names.size()), &result);
    return result;
  }
  std::string report(const EmergencySave &result) {
    // Sized from the failures array itself plus room for the path and the wording, so a long list
    // of failures does not cut the report that the tests compare whole.
    char text[sizeof result.failures + 2048];
    emergency_file_report(&result, text, sizeof text);
    return text;
  }
};

// Looks for both cells made in SetUp. The newline belongs to the match, so a line cut short or
// running on, such as 410, does not count.
bool is_sheet(const std::string &text) {
  return holds(text, "let A0 = 41\n") && holds(text, "label B2 = \"kept\"\n");
}

TEST_F(EmergencyFileTest, EachSaveTakesTheNextFreeNameOwnerOnly) {
  // Number 1 is taken beforehand, so the saves have to go from the bare name straight to 2, then
  // 3, and the one made for the report below gets 4.
  write_file(dir / "ZARN.SAVE.1", "someone's rescue\n");
  std::vector<std::string> expected = {"ZARN.SAVE", "ZARN.SAVE.2", "ZARN.SAVE.3"};
  for (const std::string &name : expected) {
    EmergencySave result = write_into({folder});
    ASSERT_EQ(result.written, 1) << result.failures;
    EXPECT_EQ(result.path, dir / name);
    EXPECT_EQ(result.how, EMERGENCY_PLAIN);
    EXPECT_TRUE(is_sheet(read_file(dir / name))) << read_file(dir / name);
    EXPECT_EQ(mode_of(dir / name), 0600u);
  }
  EXPECT_EQ(read_file(dir / "ZARN.SAVE.1"), "someone's rescue\n");
  EXPECT_EQ(report(write_into({folder})),
            "plexa: the sheet was saved in \"" + dir / "ZARN.SAVE.4" + "\"");
  // Typing the cells set modified, and the rescue copy must leave it set, or the program would
  // take the sheet as saved.
  EXPECT_NE(modified, 0) << "the sheet is still unsaved under its own name";
}

TEST_F(EmergencyFileTest, WhenEveryNumberIsTakenARandomNameIsUsed) {
  write_file(dir / "ZARN.SAVE", "0\n");
  // Fills the bare name and the numbers from 1 up to and including the maximum, which leaves no
  // serial to hand out.
  for (int i = 1; i <= EMERGENCY_MAX_SERIAL; i++)
    write_file(dir / ("ZARN.SAVE." + std::to_string(i)), "taken\n");
  EmergencySave result = write_into({folder});
  ASSERT_EQ(result.written, 1) << result.failures;
  std::string name = std::string(result.path).substr(folder.size() + 1);
  EXPECT_EQ(name.rfind("ZARN.SAVE.", 0), 0u) << name;
  // Just the length is compared, as the last six characters differ from run to run. A numbered
  // name is shorter: ZARN.SAVE.999 has 13 characters, the random one 16.
  EXPECT_EQ(name.size(), std::string("ZARN.SAVE.XXXXXX").size()) << name;
  EXPECT_TRUE(is_sheet(read_file(result.path)));
  EXPECT_EQ(mode_of(result.path), 0600u);
  EXPECT_EQ(read_file(dir / "ZARN.SAVE.999"), "taken\n");
}

TEST_F(EmergencyFileTest, APlantedLinkIsNeverFollowed) {
  write_file(dir / "victim", "not to be touched\n");
  ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "ZARN.SAVE").c_str()), 0);
  // This link dangles. A check that follows links would call the name free, and opening it for
  // creation would then make the file at the link's target.
  ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "ZARN.SAVE.1").c_str()), 0);
  EmergencySave result = write_into({folder});
  ASSERT_EQ(result.written, 1);
  EXPECT_EQ(result.path, dir / "ZARN.SAVE.2");
  EXPECT_EQ(read_file(dir / "victim"), "not to be touched\n");
  EXPECT_FALSE(access((dir / "nowhere").c_str(), F_OK) == 0);
  struct stat st;
  // lstat looks at the name itself, where stat would follow a link and report the target as a
  // regular file.
  ASSERT_EQ(lstat((dir / "ZARN.SAVE.2").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(EmergencyFileTest, AFolderThatFailsGivesWayToTheNext) {
  write_file(dir / "plain", "a file, not a folder\n");
  std::string second = dir / "second";
  mkdir(second.c_str(), 0700);
  // The first folder does not exist and the second is a plain file, so the two fail with different
  // system errors. The report must list them in the order tried, even though the third folder
  // worked.
  EmergencySave result = write_into({dir / "missing", dir / "plain", second});
  ASSERT_EQ(result.written, 1);
  EXPECT_EQ(result.path, second + "/ZARN.SAVE");
  EXPECT_EQ(report(result), "plexa: the sheet was saved in \"" + second +
                                "/ZARN.SAVE\" after " + dir / "missing" +
                                "/ZARN.SAVE: No such file or directory; " + dir / "plain" +
                                "/ZARN.SAVE: Not a directory");
}

TEST_F(EmergencyFileTest, NoPlaceAtAllIsReported) {
  // With no folder left to try, written stays 0 and the report puts the collected failures in
  // brackets, separated by semicolons.
  EmergencySave result = write_into({dir / "missing", dir / "gone"});
  EXPECT_EQ(result.written, 0);
  EXPECT_EQ(report(result), "plexa: Couldn't save current spreadsheet, Sorry (" + dir / "missing" +
                                "/ZARN.SAVE: No such file or directory; " + dir / "gone" +
                                "/ZARN.SAVE: No such file or directory)");
}

TEST_F(EmergencyFileTest, HomeIsTheTildeFolder) {
  const char *saved_home = getenv("HOME");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  std::string old_home = saved_home ? saved_home : "";
  setenv("HOME", folder.c_str(), 1);
  forget_home_dir();
  EmergencySave result = write_into({"~"});
  // Put back ahead of the assertions: a failing ASSERT leaves the function at once, and later
  // tests would run with the temporary folder as HOME.
  setenv("HOME", old_home.c_str(), 1);
  forget_home_dir();
  ASSERT_EQ(result.written, 1) << result.failures;
  EXPECT_EQ(result.path, dir / "ZARN.SAVE");
}

TEST_F(EmergencyFileTest, EncryptionWithoutAKeyWritesPlainTextAndSaysSo) {
  // SetUp has dropped the session's key, so encryption is wanted but impossible. The save must go
  // on in plain text without prompting, which TearDown checks.
  encrypt_files = 1;
  EmergencySave result = write_into({folder});
  ASSERT_EQ(result.written, 1);
  EXPECT_EQ(result.how, EMERGENCY_NO_KEY);
  EXPECT_TRUE(is_sheet(read_file(result.path)));
  EXPECT_EQ(mode_of(result.path), 0600u);
  EXPECT_EQ(report(result), "plexa: the sheet was saved in \"" + dir / "ZARN.SAVE" +
                                "\", not encrypted (no key had been typed); only you can read it");
}

TEST_F(EmergencyFileTest, EncryptionUsesTheSessionsKey) {
  encrypt_files = 1;
  session_key_keep("sesame");
  EmergencySave result = write_into({folder});
  ASSERT_EQ(result.written, 1) << result.failures;
  EXPECT_EQ(result.how, EMERGENCY_ENCRYPTED);
  EXPECT_FALSE(holds(read_file(result.path), "let A0"));
  // Decrypting with the real command shows that the file can be read back with the typed key,
  // which the missing plain text above does not prove by itself.
  EXPECT_TRUE(is_sheet(decrypt(result.path, "sesame"))) << decrypt(result.path, "sesame");
  EXPECT_EQ(mode_of(result.path), 0600u);
  EXPECT_EQ(report(result), "plexa: the sheet was saved in \"" + dir / "ZARN.SAVE" +
                                "\" (encrypted with the key typed last)");
}

TEST_F(EmergencyFileTest, ACryptThatFailsLeavesPlainTextAndSaysWhy) {
  encrypt_files = 1;
  session_key_keep("sesame");
  std::string crypt = getenv("PLEXA_CRYPT");
  // The path lies in the test's own folder, where nothing has that name, so starting the command
  // is certain to fail.
  setenv("PLEXA_CRYPT", (dir / "no-such-crypt").c_str(), 1);
  EmergencySave result = write_into({folder});
  setenv("PLEXA_CRYPT", crypt.c_str(), 1);
  ASSERT_EQ(result.written, 1);
  EXPECT_EQ(result.how, EMERGENCY_CRYPT_FAILED);
  std::string text = read_file(result.path);
  EXPECT_TRUE(is_sheet(text)) << text;
  // rfind with position 0 matches at the very start or not at all, so output left there by the
  // failed command would be noticed.
  EXPECT_EQ(text.rfind("# This data file", 0), 0u) << "nothing of crypt's is left before it";
  EXPECT_EQ(report(result), "plexa: the sheet was saved in \"" + dir / "ZARN.SAVE" +
                                "\", not encrypted (crypt: the crypt command failed); only you "
                                "can read it");
}

// A crypt that hangs (reads nothing, never ends) is stopped after a few seconds and
// the file written in plain text, owner only.
TEST_F(EmergencyFileTest, AHungCryptIsStoppedAndThePlainFileWritten) {
  encrypt_files = 1;
  session_key_keep("sesame");
  std::string crypt = getenv("PLEXA_CRYPT"), hung = dir / "hung-crypt";
  // exec turns the shell into the sleep, so stopping the started process stops the sleep as well
  // and leaves no child behind. The file needs mode 0755 to be run.
  write_file(hung, "#!/bin/sh\nexec sleep 600\n", 0755);
  setenv("PLEXA_CRYPT", hung.c_str(), 1);
  time_t started = time(nullptr);
  EmergencySave result = write_into({folder});
  setenv("PLEXA_CRYPT", crypt.c_str(), 1);
  // The bound lies far below the 600 seconds of the sleep, so a save that waited for the command
  // to end would fail here.
  EXPECT_LE(time(nullptr) - started, 8);
  ASSERT_EQ(result.written, 1);
  EXPECT_EQ(result.how, EMERGENCY_CRYPT_FAILED);
  EXPECT_TRUE(is_sheet(read_file(result.path)));
  EXPECT_EQ(mode_of(result.path), 0600u);
  EXPECT_EQ(report(result), "plexa: the sheet was saved in \"" + dir / "ZARN.SAVE" +
                                "\", not encrypted (crypt: it did not finish in time and was stopped); "
                                "only you can read it");
}

// The stream set aside at start-up (no heap needed to write) serves one emergency
// file after another, and the plain file after a crypt that failed.
TEST_F(EmergencyFileTest, TheStreamSetAsideWritesEachFileWhole) {
  // Prepared once for the three saves below: two plain ones, then one whose crypt fails before the
  // same sheet is written as plain text.
  emergency_stream_prepare();
  for (const char *name : {"ZARN.SAVE", "ZARN.SAVE.1"}) {
    EmergencySave result = write_into({folder});
    ASSERT_EQ(result.written, 1) << result.failures;
    EXPECT_EQ(result.path, dir / name);
    EXPECT_TRUE(is_sheet(read_file(dir / name))) << read_file(dir / name);
  }
  encrypt_files = 1;
  session_key_keep("sesame");
  std::string crypt = getenv("PLEXA_CRYPT");
  setenv("PLEXA_CRYPT", (dir / "no-such-crypt").c_str(), 1);
  EmergencySave result = write_into({folder});
  setenv("PLEXA_CRYPT", crypt.c_str(), 1);
  ASSERT_EQ(result.written, 1);
  EXPECT_EQ(result.how, EMERGENCY_CRYPT_FAILED);
  std::string text = read_file(result.path);
  EXPECT_TRUE(is_sheet(text)) << text;
  EXPECT_EQ(text.rfind("# This data file", 0), 0u);
}

// --- the session's key ---

// Kilobytes of this process's memory locked against swapping (VmLck). The address
// sanitizer makes mlock do nothing, so there the count stays 0 and is not compared.
#if defined(__SANITIZE_ADDRESS__)
const bool mlock_counts = false;
#else
const bool mlock_counts = true;
#endif
long locked_kb() {
  // Stays -1 when the status file cannot be opened or has no VmLck line, which tells that apart
  // from a real count of 0.
  long kb = -1;
  if (FILE *f = fopen("/proc/self/status", "r")) {
    char line[256];
    while (fgets(line, sizeof line, f))
      if (sscanf(line, "VmLck: %ld kB", &kb) == 1)
        break;
    fclose(f);
  }
  return kb;
}

struct SessionKeyTest : EmergencyFileTest {
  int save_with(const std::string &name, const char *key, const char *confirm) {
    encrypt_files = 1;
    // A save with encryption asks twice, for the key and for its confirmation; the answers are
    // queued in that order.
    fake_ui.prompt_answers = {key, confirm};
    int result = save_file(name.c_str(), 0, 0, table.last_row, table.last_col);
    // The prompts are expected here, so they are dropped before TearDown would report them as a
    // fault.
    fake_ui.prompts.clear();
    return result;
  }
};

TEST_F(SessionKeyTest, AKeyIsKeptOnlyWhenItOpenedOrWroteAFile) {
  EXPECT_EQ(session_key(), nullptr);
  EXPECT_EQ(save_with(dir / "s.plx", "one", "other"), -1);  // keys do not match
  EXPECT_EQ(session_key(), nullptr);
  // Taken while no key is held, so it serves as the base both for the rise after keeping a key and
  // for the return after forgetting it.
  long locked_before = locked_kb();
  ASSERT_EQ(save_with(dir / "s.plx", "one", "one"), 0);
  ASSERT_NE(session_key(), nullptr);
  EXPECT_STREQ(session_key(), "one");
  if (mlock_counts) {
    EXPECT_GT(locked_kb(), locked_before) << "the key sits in locked memory";
  }
  // The wrong key must neither replace nor erase the one kept from the save.
  fake_ui.prompt_answers = {"wrong"};
  load_file((dir / "s.plx").c_str(), 0);
  EXPECT_STREQ(session_key(), "one") << "a key that opened nothing is not kept";
  fake_ui.prompt_answers = {"one"};
  load_file((dir / "s.plx").c_str(), 0);
  fake_ui.prompts.clear();
  EXPECT_STREQ(session_key(), "one");
  session_key_forget();
  EXPECT_EQ(session_key(), nullptr);
  // Forgetting has to unlock the memory too. Where mlock does nothing both counts are equal, so
  // this comparison needs no condition.
  EXPECT_EQ(locked_kb(), locked_before);
}

}  // namespace
