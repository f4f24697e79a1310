// Output of saves and exports: "~" expansion, export names, backup copies, the
// temporary-file replacement with its checked writes, and pipes to commands.
#include <gtest/gtest.h>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "fake_ui.h"
#include "files/files.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

// A fresh directory under /tmp, removed with its files afterwards.
struct OutputTest : ::testing::Test {
  TempDir dir;
  void SetUp() override { reset_sheet(); }
};

// --- "~" expansion ---

struct HomeCase {
  const char *what;
  const char *home;  // null: HOME unset
  const char *name;
  const char *result;  // null: the expansion fails
  // On success this is the expanded name. On failure it is the error text, which expand_home
  // leaves in the caller's buffer in place of the name.
  const char *buffer;  // the buffer afterwards
};

TEST(ExpandHome, NamesWithAndWithoutTilde) {
  const char *root_home = getpwnam("root")->pw_dir;
  // Built as a named string because the table below keeps its c_str() pointer, so it must stay
  // alive and unchanged while the cases run.
  std::string root_a = std::string(root_home) + "/a";
  // The text after the tilde is kept as it stands, slash included: with HOME unset the home is
  // "/", so "~/f" becomes "/" + "/f" = "//f".
  HomeCase cases[] = {
      {"plain name unchanged", "/home/u", "data.zarn", "data.zarn", "data.zarn"},
      {"tilde inside unchanged", "/home/u", "a/~/b", "a/~/b", "a/~/b"},
      {"tilde alone", "/home/u", "~", "/home/u", "/home/u"},
      {"tilde slash", "/home/u", "~/x/y", "/home/u/x/y", "/home/u/x/y"},
      {"HOME unset is the root", nullptr, "~", "/", "/"},
      {"HOME unset with a path", nullptr, "~/f", "//f", "//f"},
      {"known user", "/home/u", "~root/a", root_a.c_str(), root_a.c_str()},
      {"known user alone", "/home/u", "~root", root_home, root_home},
      {"unknown user", "/home/u", "~nosuchuserqq/f", nullptr, "Can't find user nosuchuserqq"},
  };
  for (const HomeCase &c : cases) {
    if (c.home)
      setenv("HOME", c.home, 1);
    else
      unsetenv("HOME");
    forget_home_dir();  // read HOME again
    char buf[FILE_NAME_SIZE];
    snprintf(buf, sizeof buf, "%s", c.name);
    // The expansion is done in place, so success is checked by pointer identity with buf and not
    // only by its text.
    char *got = expand_home(buf);
    if (c.result)
      EXPECT_EQ(got, buf) << c.what;
    else
      EXPECT_EQ(got, nullptr) << c.what;
    EXPECT_STREQ(buf, c.buffer) << c.what;
  }
  // The home directory is cached for the whole process. Dropping it here keeps the last case's
  // value from reaching later tests.
  forget_home_dir();
}

// The second expansion must still give "/first/a" although HOME has changed by then, which shows
// that the value is cached until forget_home_dir() is called.
TEST(ExpandHome, HomeIsReadOnce) {
  setenv("HOME", "/first", 1);
  forget_home_dir();
  char buf[FILE_NAME_SIZE] = "~/a";
  expand_home(buf);
  setenv("HOME", "/second", 1);
  char again[FILE_NAME_SIZE] = "~/a";
  expand_home(again);
  EXPECT_STREQ(again, "/first/a");
  forget_home_dir();
}

TEST(ExpandHome, ResultTooLongFailsWithoutOverrun) {
  // The home is 1 + 1000 characters. With the "/" and 100 letters added below, the result would
  // need 1102 characters plus the terminator, while the unexpanded name has only 102.
  setenv("HOME", std::string(1000, 'h').insert(0, "/").c_str(), 1);
  forget_home_dir();
  char buf[FILE_NAME_SIZE];
  snprintf(buf, sizeof buf, "~/%s", std::string(100, 'f').c_str());
  EXPECT_EQ(expand_home(buf), nullptr);
  EXPECT_STREQ(buf, "File name too long");
  forget_home_dir();
}

// --- export names ---

TEST(ChangeExtension, DatabaseExtensionReplacedOthersKept) {
  // An ending that is a leading part of ".zarn", such as "." or ".za", gives way to the new
  // extension. Other endings stay and the extension is appended, as in "budget.txt.asc". A dot in
  // a directory name does not count as an ending.
  struct { const char *name, *ext, *result; } cases[] = {
      {"budget.zarn", ".asc", "budget.asc"},
      {"budget", ".asc", "budget.asc"},
      {"budget.txt", ".asc", "budget.txt.asc"},
      {"budget.", ".asc", "budget.asc"},
      {"budget.za", ".tbl", "budget.tbl"},
      {"budget.zarnx", ".asc", "budget.zarnx.asc"},
      {"dir.zarn/budget", ".lat", "dir.zarn/budget.lat"},
      {"/x.y/b.zarn", ".cln", "/x.y/b.cln"},
      {"", ".asc", ".asc"},
  };
  for (auto &c : cases) {
    char *got = change_extension(c.name, c.ext);
    EXPECT_STREQ(got, c.result) << c.name;
    // The returned name is a separate allocation that the caller must release.
    zarnxfree(got);
  }
}

// --- backups ---

TEST_F(OutputTest, BackupOfMissingFileSucceedsAndMakesNothing) {
  // 1 means success: a first save has nothing to back up, so a missing file must not stop it.
  EXPECT_EQ(make_backup((dir / "none").c_str()), 1);
  EXPECT_TRUE(dir.names().empty());
}

TEST_F(OutputTest, BackupCopiesBytesAndPermissionBits) {
  std::string big;
  for (int i = 0; i < 3000; i++)
    big += "line " + std::to_string(i) + "\n";  // several 5120-byte chunks
  // The explicit length 8 is needed, since a string built from the bare literal would end at its
  // first null byte. The nulls show that the copy goes by byte count.
  big += std::string("\0binary\0", 8);
  write_file(dir / "data", big, 0640);
  // The older backup has different contents and mode 0644, so the checks below also prove that an
  // existing backup is replaced and given the source's mode.
  write_file(dir / "#data~", "older backup", 0644);
  EXPECT_EQ(make_backup((dir / "data").c_str()), 1);
  EXPECT_EQ(read_file(dir / "#data~"), big);
  EXPECT_EQ(mode_of(dir / "#data~"), 0640u);
}

TEST_F(OutputTest, BackupFailsWhenLookupFailsOtherwise) {
  write_file(dir / "plain", "x");
  EXPECT_EQ(make_backup((dir / "plain/inner").c_str()), 0);  // ENOTDIR, not ENOENT
}

TEST_F(OutputTest, BackupFailsWhenBackupCannotBeWritten) {
  write_file(dir / "data", "x");
  // A directory in the backup's place blocks the write even when the tests run as root, whom
  // permission bits would not stop.
  mkdir((dir / "#data~").c_str(), 0755);
  EXPECT_EQ(make_backup((dir / "data").c_str()), 0);
}

// --- files through open_output and close_output ---

int write_through_output(const std::string &name, const std::string &text) {
  // Returns -2 when nothing was opened, which keeps that apart from close_output's 0 and -1. The
  // result of fputs is not looked at, because the tests expect a failed write to be reported by
  // close_output.
  pid_t child = -1;
  FILE *out = open_output(name.c_str(), &child);
  if (!out)
    return -2;
  fputs(text.c_str(), out);
  return close_output(out, child);
}

TEST_F(OutputTest, NewFileWrittenWithDefaultPermissions) {
  // The umask belongs to the process, so it is fixed for the write and put back at once. With 022,
  // a default of 0666 gives the expected 0644.
  mode_t mask = umask(022);
  EXPECT_EQ(write_through_output(dir / "new", "hello\n"), 0);
  umask(mask);
  EXPECT_EQ(read_file(dir / "new"), "hello\n");
  EXPECT_EQ(mode_of(dir / "new"), 0644u);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"new"});  // no backup, no temporary
}

TEST_F(OutputTest, OverwriteKeepsPermissionsAndBacksUp) {
  write_file(dir / "data", "before\n", 0600);
  EXPECT_EQ(write_through_output(dir / "data", "after\n"), 0);
  EXPECT_EQ(read_file(dir / "data"), "after\n");
  EXPECT_EQ(read_file(dir / "#data~"), "before\n");
  EXPECT_EQ(mode_of(dir / "data"), 0600u);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"#data~", "data"}));
}

TEST_F(OutputTest, SymbolicLinkStaysAndItsFileIsReplaced) {
  write_file(dir / "real", "before\n");
  // The target is relative, so it must be resolved from the link's directory and not from the
  // current one.
  symlink("real", (dir / "link").c_str());
  EXPECT_EQ(write_through_output(dir / "link", "after\n"), 0);
  struct stat st;
  // lstat describes the link itself; stat would follow it and could not tell whether the link had
  // been replaced by a regular file.
  lstat((dir / "link").c_str(), &st);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(dir / "real"), "after\n");
}

TEST_F(OutputTest, LeadingBlanksSkipped) {
  EXPECT_EQ(write_through_output("  " + (dir / "f"), "x"), 0);
  EXPECT_EQ(read_file(dir / "f"), "x");
}

TEST_F(OutputTest, FailedBackupAsksAndRefusalOpensNothing) {
  write_file(dir / "data", "before\n");
  mkdir((dir / "#data~").c_str(), 0755);
  fake_ui.yes_no_answers = {0};
  EXPECT_EQ(write_through_output(dir / "data", "after\n"), -2);
  EXPECT_EQ(fake_ui.questions,
            std::vector<std::string>{"Could not create backup copy, Save anyhow?: (y,n)"});
  EXPECT_EQ(read_file(dir / "data"), "before\n");
  // The directory still blocks the backup, so this save succeeds only because the answer is now
  // yes.
  fake_ui.yes_no_answers = {1};
  EXPECT_EQ(write_through_output(dir / "data", "after\n"), 0);
  EXPECT_EQ(read_file(dir / "data"), "after\n");
}

TEST_F(OutputTest, NamesThatCannotBeFilesOpenNothing) {
  struct { const char *what; std::string name; } cases[] = {
      {"missing directory", dir / "no/such/file"},
      {"a directory", dir.path},
      {"empty name", ""},
      {"blanks only", "   "},
  };
  for (auto &c : cases) {
    // Starts at -1 so that the 0 checked below must have been stored by open_output, even though
    // it failed.
    pid_t child = -1;
    EXPECT_EQ(open_output(c.name.c_str(), &child), nullptr) << c.what;
    EXPECT_EQ(child, 0) << c.what;
  }
  EXPECT_TRUE(dir.names().empty());
}

TEST_F(OutputTest, FullDeviceReportsTheReason) {
  EXPECT_EQ(write_through_output("/dev/full", std::string(100000, 'x')), -1);
  EXPECT_EQ(fake_ui_last_message(), "Can't write file \"/dev/full\": No space left on device");
}

TEST_F(OutputTest, FailedWriteLeavesOriginalAndNoTemporary) {
  write_file(dir / "data", "precious\n", 0640);
  int result;
  {
    // The limit holds only inside this block, so the file is checked under normal conditions. The
    // 100000 bytes run far past 4096.
    FileSizeLimit limit(4096);
    result = write_through_output(dir / "data", std::string(100000, 'x'));
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(fake_ui_last_message(), "Can't write file \"" + (dir / "data") + "\": File too large");
  EXPECT_EQ(read_file(dir / "data"), "precious\n");
  EXPECT_EQ(mode_of(dir / "data"), 0640u);
  // The backup is made before the data is written, so it remains after the failure.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"#data~", "data"}));
}

// --- pipes ---

TEST_F(OutputTest, PipeFeedsTheCommandAndWaitsForIt) {
  std::string target = dir / "piped";
  EXPECT_EQ(write_through_output("|cat > '" + target + "'", "through the pipe\n"), 0);
  EXPECT_EQ(read_file(target), "through the pipe\n");
  // Without the wait, the file could be read before cat had finished writing it.
  EXPECT_EQ(fake_ui.children_waited, 1);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"piped"});  // no backup for a pipe
}

TEST_F(OutputTest, PipeWithBlanksBeforeTheBar) {
  std::string target = dir / "piped";
  EXPECT_EQ(write_through_output("  |cat > '" + target + "'", "x"), 0);
  EXPECT_EQ(read_file(target), "x");
}

TEST_F(OutputTest, CommandThatStopsReadingDoesNotKillUs) {
  struct sigaction before;
  sigaction(SIGPIPE, nullptr, &before);
  // 1 MiB is more than a pipe normally holds, so the writer meets the closed end. A command that
  // stops reading early still counts as success.
  EXPECT_EQ(write_through_output("|true", std::string(1 << 20, 'x')), 0);
  EXPECT_EQ(write_through_output("|head -c 10 >/dev/null", std::string(1 << 20, 'y')), 0);
  struct sigaction after;
  sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);  // the program's own handling is back
  EXPECT_EQ(fake_ui.children_waited, 2);
}

TEST_F(OutputTest, PipeChildHasDefaultInterrupt) {
  // An ignored signal stays ignored across exec, unlike a handler, so the child must restore the
  // default itself.
  signal(SIGINT, SIG_IGN);
  std::string target = dir / "sigint";
  // The shell reports the disposition it inherited in /proc.
  EXPECT_EQ(write_through_output("|grep SigIgn /proc/self/status > '" + target + "'", ""), 0);
  signal(SIGINT, SIG_DFL);
  std::string line = read_file(target);
  // Stops the test on an empty or cut line, on which stoull would throw.
  ASSERT_GE(line.size(), 8u);
  unsigned long long mask = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
  // Signal n is bit n - 1 of the hexadecimal mask: SIGINT is 2, so its bit is 0x2.
  EXPECT_EQ(mask & (1ull << (SIGINT - 1)), 0u);
  EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u);
}

}  // namespace
