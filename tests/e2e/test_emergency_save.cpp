// The emergency save when the program is about to die: it never asks for a key,
// encrypts with the key the user typed (or says it wrote plain text), takes a file
// name no other program's emergency file has, answers SIGHUP and an unanswered
// SIGTERM question, and names the file on standard error. Also the start-up file's
// external-functions question and a table growth that runs out of memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "e2e_harness.h"

namespace {

// Asked after q when there are unsaved changes; n then ends the program with status 0. The memory
// test relies on that to show that the program kept running normally.
const char *const chance_question =
    "Do you want a chance to save the data? [y: back to save, n: quit unsaved]";
// The same question when the program can't go on: y no longer leads back to the sheet but writes
// the emergency file, and the exit status is 1.
const char *const chance_question_dies =
    "Do you want a chance to save the data? [y: emergency file, n: end unsaved]";

// The file the program said it saved the sheet in, from its standard error ("" if none).
std::string saved_path(E2eSession &s) {
  // The path is what stands between the mark and the next double quote, so a path that itself held
  // a double quote would come back cut short. Only the first report in the text is read.
  std::string err = s.stderr_text();
  const std::string mark = "sheet was saved in \"";
  size_t at = err.find(mark);
  if (at == std::string::npos)
    return "";
  at += mark.size();
  return err.substr(at, err.find('"', at) - at);
}

// A file that can't be opened gives "" just as an empty one does, so a check that some text is
// absent proves something only beside one that finds text, as the encryption test pairs them.
std::string read_path(const std::string &path) {
  std::string text;
  if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
      text.append(chunk, n);
    std::fclose(f);
  }
  return text;
}

// What our crypt command makes of the file with key; "" when it refuses.
std::string decrypt(const std::string &path, const std::string &key) {
  // Without PLEXA_CRYPT the result is "" too, so the tests that expect decrypted text fail instead
  // of being skipped.
  const char *crypt = getenv("PLEXA_CRYPT");
  if (!crypt)
    return "";
  // popen runs sh, which may lack the <( ) form, hence the inner bash. It gets the crypt program
  // as $0, the file as $1 and the key as $2, and hands the key over on descriptor 3; printf %s
  // adds no newline to it. The arguments stand in single quotes, so neither path nor key may
  // contain one.
  std::string command = "bash -c 'CRYPT_KEY_FD=3 \"$0\" < \"$1\" 3< <(printf %s \"$2\")' '" +
                        std::string(crypt) + "' '" + path + "' '" + key + "' 2>/dev/null";
  std::string text;
  if (std::FILE *p = popen(command.c_str(), "r")) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0)
      text.append(chunk, n);
    pclose(p);
  }
  return text;
}

int mode_of(const std::string &path) {
  struct stat st;
  // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. A
  // missing file gives -1, which can't equal 0600.
  return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool holds(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// --- encryption: no question, the typed key or plain 0600 ---

TEST(EmergencyEncryption, LostServerEncryptsWithTheKeyTypedForTheSave) {
  E2eSession s({"-x"});
  s.type("=5\n");
  s.type("\nput \"s.plx\"\n");
  ASSERT_EQ(s.row_text(0), "Enter Key: _");
  // The key is typed twice before the file is written; loading an encrypted file asks for it once.
  s.type("sesame\n");
  s.type("sesame\n");
  ASSERT_TRUE(s.wait_row(1, "File \"s.plx\" written (encrypted).", 10000));
  // A1 is not in s.plx, so finding it later shows that the emergency file holds the sheet in
  // memory and not a copy of the last save.
  s.type("j=7\n");  // an unsaved change
  e2e_stop_xserver();
  ASSERT_EQ(s.wait_exit(), 1) << "the emergency save must end without asking";
  std::string path = saved_path(s);
  EXPECT_EQ(path, s.home + "/ZARN.SAVE") << s.stderr_text();
  EXPECT_TRUE(holds(s.stderr_text(), "(encrypted with the key typed last)")) << s.stderr_text();
  EXPECT_FALSE(holds(read_path(path), "let A1 = 7"));
  EXPECT_TRUE(holds(decrypt(path, "sesame"), "let A1 = 7\n")) << decrypt(path, "sesame");
  EXPECT_EQ(mode_of(path), 0600);
}

TEST(EmergencyEncryption, WithoutATypedKeyWritesAnOwnerOnlyPlainFileAndSaysSo) {
  E2eSession s({"-x"});
  s.type("=5\n");
  e2e_stop_xserver();
  ASSERT_EQ(s.wait_exit(), 1) << "the emergency save must end without asking";
  std::string path = saved_path(s);
  ASSERT_EQ(path, s.home + "/ZARN.SAVE") << s.stderr_text();
  EXPECT_TRUE(holds(s.stderr_text(), "not encrypted (no key had been typed)")) << s.stderr_text();
  EXPECT_TRUE(holds(read_path(path), "let A0 = 5\n"));
  EXPECT_EQ(mode_of(path), 0600);
}

TEST(EmergencyEncryption, AFaultEncryptsWithTheKeyTypedForTheLoad) {
  std::string encrypted;
  {
    // The program makes its own encrypted input, and the block ends this session before the next
    // one starts, so the second process can know the key only from its load prompt.
    E2eSession made({"-x"});
    made.type("=3\n\nput \"in.plx\"\n");
    made.type("abc\n");
    made.type("abc\n");
    ASSERT_TRUE(made.wait_row(1, "File \"in.plx\" written (encrypted).", 10000));
    encrypted = made.file_text("in.plx");
  }
  E2eSession s({"-x", "in.plx"}, {{"in.plx", encrypted}});
  ASSERT_TRUE(s.wait_row(0, "Enter key: _"));
  s.type("abc\n");
  ASSERT_TRUE(s.wait_row(0, "A0 (10 2 0) [3]", 10000));
  s.type("j=4\n");
  s.signal(SIGSEGV);
  ASSERT_EQ(s.wait_exit(), 1);
  std::string path = saved_path(s);
  ASSERT_EQ(path, s.home + "/ZARN.SAVE") << s.stderr_text();
  std::string text = decrypt(path, "abc");
  // A0 comes from the loaded file and A1 from the edit after it; both must be there.
  EXPECT_TRUE(holds(text, "let A0 = 3\n") && holds(text, "let A1 = 4\n")) << text;
}

// --- one file per program ---

TEST(EmergencyFiles, TwoWindowsLosingOneServerLeaveTwoFiles) {
  E2eSession first;
  first.type("=111\n");
  E2eSession second({}, {}, true, first.home);  // the same home folder
  second.type("=222\n");
  // Both programs lose their display at once and compete for the same name. Either may win, so the
  // contents are checked on the two files joined.
  e2e_stop_xserver();
  ASSERT_EQ(first.wait_exit(), 1);
  ASSERT_EQ(second.wait_exit(), 1);
  std::string a = read_path(first.home + "/ZARN.SAVE");
  std::string b = read_path(first.home + "/ZARN.SAVE.1");
  EXPECT_TRUE(holds(a + b, "let A0 = 111\n") && holds(a + b, "let A0 = 222\n")) << a << b;
  EXPECT_EQ(mode_of(first.home + "/ZARN.SAVE.1"), 0600);
  std::string named = saved_path(first) + " " + saved_path(second);
  // The blank after the name matters: only the first path in named is followed by one, so this
  // accepts ZARN.SAVE or ZARN.SAVE.1 for the first window and no longer name.
  EXPECT_TRUE(holds(named, "/ZARN.SAVE ") || holds(named, "/ZARN.SAVE.1 ")) << named;
}

TEST(EmergencyFiles, AnEarlierEmergencyFileIsKept) {
  // Both names are taken beforehand, so the save has to go on to .2 and leave the two files
  // untouched.
  E2eSession s({}, {{"home/ZARN.SAVE", "let A0 = 1\n"}, {"home/ZARN.SAVE.1", "let A0 = 2\n"}});
  s.type("=3\n");
  s.signal(SIGBUS);
  ASSERT_EQ(s.wait_exit(), 1);
  EXPECT_EQ(s.file_text("home/ZARN.SAVE"), "let A0 = 1\n");
  EXPECT_EQ(s.file_text("home/ZARN.SAVE.1"), "let A0 = 2\n");
  EXPECT_EQ(saved_path(s), s.home + "/ZARN.SAVE.2") << s.stderr_text();
  EXPECT_TRUE(holds(s.file_text("home/ZARN.SAVE.2"), "let A0 = 3\n"));
}

// --- signals ---

TEST(EmergencySignals, HangupSavesWithoutAQuestion) {
  E2eSession s;
  s.type("=8\n");
  s.signal(SIGHUP);
  ASSERT_EQ(s.wait_exit(), 1);
  EXPECT_TRUE(holds(s.file_text("home/ZARN.SAVE"), "let A0 = 8\n"));
  EXPECT_EQ(saved_path(s), s.home + "/ZARN.SAVE") << s.stderr_text();
}

TEST(EmergencySignals, AnUnansweredTermQuestionSavesAfterTenSeconds) {
  E2eSession s({"t.plx"});
  s.type("=9\n");
  // The clock starts before the signal, so the measured time can't be shorter than the program's
  // own wait; 9500 ms leaves half a second of tolerance below the ten seconds.
  auto start = std::chrono::steady_clock::now();
  s.signal(SIGTERM);
  ASSERT_EQ(s.row_text(1), "File \"t.plx\" is modified, save before Spreadsheet dies?");
  ASSERT_EQ(s.wait_exit(15000), 1);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(9500));
  EXPECT_TRUE(holds(s.file_text("home/ZARN.SAVE"), "let A0 = 9\n"));
  EXPECT_EQ(saved_path(s), s.home + "/ZARN.SAVE") << s.stderr_text();
  // Silence doesn't count as yes: the sheet goes to the emergency file and t.plx is never created.
  EXPECT_FALSE(s.file_exists("t.plx"));
}

TEST(EmergencySignals, AnUnansweredKeyPromptAfterYesSavesAfterTenSecondsToo) {
  E2eSession s({"-x", "t.plx"});
  s.type("=6\n");
  auto start = std::chrono::steady_clock::now();
  s.signal(SIGTERM);
  ASSERT_EQ(s.row_text(1), "File \"t.plx\" is modified, save before Spreadsheet dies?");
  // With -x the yes leads to a key prompt, a second place where nobody may answer.
  s.type("y");
  ASSERT_EQ(s.row_text(0), "Enter Key: _");
  ASSERT_EQ(s.wait_exit(15000), 1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(9500));
  // No key was completed, so the file is plain text and can be searched directly.
  EXPECT_TRUE(holds(s.file_text("home/ZARN.SAVE"), "let A0 = 6\n"));
  EXPECT_FALSE(s.file_exists("t.plx"));
}

// --- what standard error says ---

TEST(EmergencyReport, AnAnsweredQuestionIsReportedToo) {
  {
    E2eSession s({"t.plx"});
    s.type("=1\n");
    s.signal(SIGTERM);
    s.type("y");
    ASSERT_EQ(s.wait_exit(), 1);
    EXPECT_TRUE(holds(s.file_text("t.plx"), "let A0 = 1\n"));
    // The report gives the name as it stood on the command line, not a full path.
    EXPECT_EQ(saved_path(s), "t.plx") << s.stderr_text();
  }
  E2eSession s({"t.plx"});
  s.type("=1\n");
  s.signal(SIGTERM);
  s.type("n");
  ASSERT_EQ(s.wait_exit(), 1);
  // The whole text is compared, so any further line on standard error fails the test.
  EXPECT_EQ(s.stderr_text(), "plexa: the unsaved changes were not saved (the answer was no)\n");
}

TEST(EmergencyReport, APlaceThatFailedIsExplained) {
  // HOME is a plain file; /tmp is tried next and takes the file.
  E2eSession s({}, {{"home", "not a folder"}});
  s.type("=2\n");
  s.signal(SIGHUP);
  ASSERT_EQ(s.wait_exit(), 1);
  std::string err = s.stderr_text();
  std::string path = saved_path(s);
  // Only the start is compared, because /tmp is shared and an earlier file there may force a
  // numbered name.
  EXPECT_EQ(path.rfind("/tmp/ZARN.SAVE", 0), 0u) << err;
  EXPECT_TRUE(holds(read_path(path), "let A0 = 2\n"));
  EXPECT_TRUE(holds(err, s.home + "/ZARN.SAVE: Not a directory")) << err;
  // This file lies outside the session's folder, so the test removes it itself.
  std::remove(path.c_str());
}

// --- start-up ---

TEST(StartupExtfun, TheFilesQuestionIsAskedOnceTheWindowIsUp) {
  const std::string sheet = "set extfun\nlabel A0 = @ext(\"echo\", 7)\n";
  {
    E2eSession s({"ext.plx"}, {{"ext.plx", sheet}});
    ASSERT_EQ(s.row_text(1), "File \"ext.plx\" turns external functions on, allow?: (y,n)");
    s.type("y");
    EXPECT_TRUE(holds(s.row_text(4), "7")) << s.dump();
    // No save question may come up here: answering y must not mark the sheet as modified.
    s.type("q");
    EXPECT_EQ(s.wait_exit(), 0) << "allowing changes nothing to save";
  }
  E2eSession s({"ext.plx"}, {{"ext.plx", sheet}});
  ASSERT_EQ(s.row_text(1), "File \"ext.plx\" turns external functions on, allow?: (y,n)");
  s.type("n");
  // The refusal, or the warning of the recalculation that follows it.
  std::string said = s.row_text(1);
  EXPECT_TRUE(said == "External functions left off (line 1 of file \"ext.plx\")" ||
              said == "Warning: external functions disabled; using null value")
      << said;
  EXPECT_FALSE(holds(s.row_text(4), "7")) << s.dump();
}

// --- memory ---

TEST(EmergencyMemory, TableGrowthWithoutMemoryIsRefusedAndTheProgramGoesOn) {
  E2eSession s({}, {}, true, "", 160);
  s.type("\nlet A0 = 1\n");
  ASSERT_TRUE(s.running()) << s.stderr_text();
  // Sixteen million rows at 9 bytes each, a pointer of 8 and a flag of 1, make the 144 MB, too
  // much beside what the program already uses under the limit of 160.
  s.type("\nlet A16000000 = 2\n");  // 144 MB of row pointers and flags
  EXPECT_TRUE(s.wait_row(1, "The table can't be any longer", 10000)) << s.dump();
  EXPECT_TRUE(s.running()) << s.stderr_text();
  // A smaller growth must still work after the refused one, and the empty message row shows that
  // it raised no complaint.
  s.type("\nlet A50 = 3\n");
  EXPECT_EQ(s.row_text(1), "");
  s.type("q");
  EXPECT_EQ(s.row_text(1), chance_question);
  s.type("n");
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(EmergencyMemory, RunningOutElsewhereStillEndsInTheEmergencySave) {
  E2eSession s({}, {}, true, "", 80);
  // Columns A to Z and AA to ZZ are 26 + 676 = 702.
  s.type("\nlet ZZ1999 = 1\n");  // a table of 702 x 2030 slots fits
  ASSERT_TRUE(s.running()) << s.stderr_text();
  // Rows 0 to 1999 in 702 columns make 1,404,000 cells, so memory runs out partway through the
  // fill.
  s.type("\nfill A0:ZZ1999 1 1\n");  // 1.4 million cells do not
  ASSERT_TRUE(s.wait_row(1, chance_question_dies, 20000)) << s.dump() << s.stderr_text();
  s.type("y");
  ASSERT_EQ(s.wait_exit(20000), 1);
  std::string err = s.stderr_text();
  // Position 0 is required: the allocation message must come before the report of the save.
  EXPECT_EQ(err.rfind("zarnxmalloc: no memory\n", 0), 0u) << err;
  ASSERT_EQ(saved_path(s), s.home + "/ZARN.SAVE") << err;
  // The fill starts at 1 in A0, so this cell was set before memory ran out and must survive in the
  // file.
  EXPECT_TRUE(holds(s.file_text("home/ZARN.SAVE"), "let A0 = 1\n"));
}

}  // namespace
