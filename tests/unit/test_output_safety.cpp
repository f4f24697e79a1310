// Saves that lose nothing and give nothing away: new files that never open what
// exists, random private temporary files that go away with the program, the file a
// link leads to, hard-linked files written in place, and backups replaced whole.
// (Refusals of files the user could not write need a user other than root: they
// are in tests/cli/test_batch_saving.sh.)
#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "fake_ui.h"
#include "files/files.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

// Runs the file layer against real files in a temporary folder of each test and then looks at what
// is left on disk. Tests of whole saves mostly pass through write_through_output, which opens an
// output, writes a text and closes it. Later checks compare contents, modes, inode numbers and the
// sorted list of names, so a leftover temporary file fails a test as surely as wrong text. Cases
// that end the program in the middle of its work run in a child process, and the parent examines
// the folder afterwards.
struct OutputSafety : ::testing::Test {
  TempDir dir{"safety"};
  void SetUp() override { reset_sheet(); }
};

// Gives -2 when the output can't be opened, so a refusal to open stays distinct from the result of
// close_output, which the tests below expect to be 0 after a good save and -1 after a failed one.
int write_through_output(const std::string &name, const std::string &text) {
  pid_t child = -1;
  FILE *out = open_output(name.c_str(), &child);
  if (!out)
    return -2;
  fputs(text.c_str(), out);
  return close_output(out, child);
}

// Sorted because a directory iterator gives its entries in no fixed order, while the tests compare
// them with written-out lists.
std::vector<std::string> folder_names(const std::string &path) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Uses lstat, so a symbolic link gives its own inode and not that of the file it leads to. The
// result is 0 when the path can't be examined.
ino_t inode_of(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// --- creating files ---

TEST_F(OutputSafety, NewFileNeverOpensWhatExists) {
  write_file(dir / "taken", "kept\n");
  symlink("taken", (dir / "link-to-file").c_str());
  symlink("absent", (dir / "link-to-nothing").c_str());
  for (const char *name : {"taken", "link-to-file", "link-to-nothing"}) {
    // Cleared on each pass, or an EEXIST left by the name before could satisfy the check below.
    errno = 0;
    EXPECT_EQ(file_create_new((dir / name).c_str(), 0600), -1) << name;
    EXPECT_EQ(errno, EEXIST) << name;
  }
  EXPECT_EQ(read_file(dir / "taken"), "kept\n");
  EXPECT_EQ(mode_of(dir / "absent"), 0u);  // the dangling link was not followed
  int fd = file_create_new((dir / "fresh").c_str(), 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(mode_of(dir / "fresh"), 0600u);
}

TEST_F(OutputSafety, TemporaryNamesAreRandomAndPrivate) {
  // With an empty mask nothing trims the mode, so the 0600 checked below must come from
  // file_create_temp itself. The old mask is put back before the first ASSERT, because a failing
  // ASSERT leaves the function at once.
  mode_t mask = umask(0);
  char first[TEMP_NAME_SIZE], second[TEMP_NAME_SIZE];
  int a = file_create_temp((dir / "data").c_str(), first, sizeof first);
  int b = file_create_temp((dir / "data").c_str(), second, sizeof second);
  umask(mask);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  close(a);
  close(b);
  // For the target "data" the temporary name starts with ".data." in the same folder, followed by
  // 12 characters of tag and ".tmp".
  std::string prefix = dir / ".data.";
  for (const std::string name : {first, second}) {
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    EXPECT_EQ(name.size(), prefix.size() + 12 + 4) << name;  // the tag and ".tmp"
    EXPECT_EQ(mode_of(name), 0600u) << name;
  }
  EXPECT_STRNE(first, second);
  file_temp_remove(first);
  file_temp_remove(second);
  EXPECT_TRUE(dir.names().empty());
}

// A child that leaves one temporary file pending and renames another away.
void leave_temporaries(const std::string &folder) {
  char pending[TEMP_NAME_SIZE], renamed[TEMP_NAME_SIZE];
  close(file_create_temp((folder + "/a").c_str(), pending, sizeof pending));
  close(file_create_temp((folder + "/b").c_str(), renamed, sizeof renamed));
  // The second file takes its final name here, as a finished save would. Forgetting the temporary
  // name afterwards drops it from the ones to be removed, while the first file stays pending.
  rename(renamed, (folder + "/b").c_str());
  file_temp_forget(renamed);
  // A normal exit, not _exit, so that exit handlers run; the status 1 is what the parent test
  // compares.
  exit(1);
}

TEST_F(OutputSafety, PendingTemporariesGoWhenTheProgramEnds) {
  EXPECT_EQ(run_in_child(leave_temporaries, dir.path), 1);
  // The file renamed to "b" must survive, and the pending one made for "a" must be gone.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"b"});
}

// A child that dies of a fatal error in the middle of a save.
void die_while_saving(const std::string &target) {
  pid_t child;
  FILE *out = open_output(target.c_str(), &child);
  fputs("half a sheet", out);
  // Pushes the half-written text out of the stdio buffer, so the save is cut off after data has
  // really been written. close_output is never reached.
  fflush(out);
  exit(1);
}

TEST_F(OutputSafety, AnInterruptedSaveLeavesNoTemporaryFile) {
  write_file(dir / "data", "before\n");
  EXPECT_EQ(run_in_child(die_while_saving, dir / "data"), 1);
  EXPECT_EQ(read_file(dir / "data"), "before\n");
  // The backup is already there although the save never finished, so it is made before the new
  // text takes the place of the old.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"#data~", "data"}));
}

// --- the file a save writes ---

struct ResolveCase {
  const char *what;
  std::string path;
  std::string target;  // "" with an error
  int error;
};

TEST_F(OutputSafety, LinksAreFollowedToTheFileTheyName) {
  mkdir((dir / "sub").c_str(), 0755);
  write_file(dir / "real", "x");
  symlink("real", (dir / "rel").c_str());
  symlink((dir / "real").c_str(), (dir / "abs").c_str());
  symlink("rel", (dir / "chain").c_str());
  // A relative link is read from the folder that holds the link: "sub/new" here means dir/sub/new,
  // and "../real" inside sub means dir/real.
  symlink("sub/new", (dir / "dangling").c_str());
  symlink("../real", (dir / "sub/up").c_str());
  symlink("sub", (dir / "sublink").c_str());
  // These two links name each other, so following them never arrives at a file and the resolver
  // must give up with ELOOP.
  symlink("loop2", (dir / "loop1").c_str());
  symlink("loop1", (dir / "loop2").c_str());
  ResolveCase cases[] = {
      {"plain file", dir / "real", dir / "real", 0},
      {"relative link", dir / "rel", dir / "real", 0},
      {"absolute link", dir / "abs", dir / "real", 0},
      {"link to a link", dir / "chain", dir / "real", 0},
      {"dangling link: the file to create", dir / "dangling", dir / "sub/new", 0},
      {"link relative to its own folder", dir / "sub/up", dir / "real", 0},
      {"linked folder", dir / "sublink/file", dir / "sub/file", 0},
      {"dot and dot-dot", dir / "sub/./../rel", dir / "real", 0},
      {"missing folder kept as given", dir / "none/x", dir / "none/x", 0},
      {"links in a circle", dir / "loop1", "", ELOOP},
  };
  for (const ResolveCase &c : cases) {
    char out[FILE_NAME_SIZE] = "";
    // The result is an errno value, with 0 for success. The resolved path is compared only on
    // success.
    EXPECT_EQ(output_resolve(c.path.c_str(), out), c.error) << c.what;
    if (!c.error) {
      EXPECT_EQ(std::string(out), c.target) << c.what;
    }
  }
}

TEST_F(OutputSafety, DanglingLinkSavesToTheFileItNames) {
  symlink("made.zarn", (dir / "link").c_str());
  EXPECT_EQ(write_through_output(dir / "link", "new\n"), 0);
  struct stat st;
  // lstat looks at the link itself: the save has to create the file it names and leave the link a
  // link, not put a regular file in its place.
  ASSERT_EQ(lstat((dir / "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(dir / "made.zarn"), "new\n");
}

// --- folders shared with other users ---

// A sticky folder everyone may write, holding what another user (an id no account
// uses) left there: a link to the victim's file and a file of their own. Root
// makes them and gives them away; other users cannot, and skip.
struct SharedFolder {
  std::string path, victim;
  bool made = false;
  explicit SharedFolder(const TempDir &dir) : path(dir / "shared"), victim(dir / "victim") {
    const uid_t other = 65533;
    write_file(victim, "precious\n");
    write_file(dir / "mine", "mine\n");
    mkdir(path.c_str(), 0777);
    // mkdir's mode is cut down by the umask, so the sticky bit and write permission for everyone
    // are set separately.
    chmod(path.c_str(), 01777);
    // lchown changes the owner of the link; chown would follow it and give away the victim's file.
    // Without the right to change owners this fails, made stays false and the test skips.
    made = symlink(victim.c_str(), (path + "/their-link").c_str()) == 0 &&
           lchown((path + "/their-link").c_str(), other, other) == 0;
    write_file(path + "/their-file", "theirs\n", 0666);
    made = made && chown((path + "/their-file").c_str(), other, other) == 0;
    symlink((dir / "mine").c_str(), (path + "/my-link").c_str());
  }
};

TEST_F(OutputSafety, SharedFolderRefusesWhatOtherUsersLeftThere) {
  SharedFolder shared(dir);
  if (!shared.made)
    GTEST_SKIP() << "needs root to give files to another user";
  struct { const char *what; int encrypted; const char *name; const char *reason; } cases[] = {
      {"another user's link", 0, "their-link", "Permission denied"},
      {"another user's file", 0, "their-file", "Operation not permitted"},
      {"another user's link, encrypted", 1, "their-link", "Permission denied"},
      {"another user's file, encrypted", 1, "their-file", "Operation not permitted"},
  };
  for (auto &c : cases) {
    fake_ui_reset();
    // A global switch, set back right after the save so that neither later cases nor the plain
    // save at the end inherit it.
    encrypt_files = c.encrypted;
    std::string name = shared.path + "/" + c.name;
    EXPECT_EQ(save_file(name.c_str(), 0, 0, 0, 0), -1) << c.what;
    encrypt_files = 0;
    EXPECT_EQ(fake_ui_last_message(), "Can't create file \"" + name + "\": " + c.reason) << c.what;
    EXPECT_TRUE(fake_ui.prompts.empty()) << c.what;  // refused before any key is asked
  }
  EXPECT_EQ(read_file(shared.victim), "precious\n");
  EXPECT_EQ(read_file(shared.path + "/their-file"), "theirs\n");
  EXPECT_EQ(save_file((shared.path + "/my-link").c_str(), 0, 0, 0, 0), 0);  // ours: followed
  EXPECT_NE(read_file(dir / "mine"), "mine\n");
  // Neither the refused saves nor the one through the user's own link may add a temporary file or
  // a backup to the shared folder.
  EXPECT_EQ(folder_names(shared.path),
            (std::vector<std::string>{"my-link", "their-file", "their-link"}));
}

// --- hard links ---

TEST_F(OutputSafety, HardLinkedFileIsWrittenInPlace) {
  write_file(dir / "data", "a longer text before the save\n", 0640);
  link((dir / "data").c_str(), (dir / "other").c_str());
  ino_t before = inode_of(dir / "data");
  EXPECT_EQ(write_through_output(dir / "data", "after\n"), 0);
  EXPECT_EQ(read_file(dir / "other"), "after\n");  // shorter: the rest is cut off
  // The same inode shows the file was written in place. Renaming a new file over "data" would
  // change the inode and leave "other" with the old text.
  EXPECT_EQ(inode_of(dir / "data"), before);
  EXPECT_EQ(mode_of(dir / "data"), 0640u);
  EXPECT_EQ(read_file(dir / "#data~"), "a longer text before the save\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"#data~", "data", "other"}));
}

TEST_F(OutputSafety, HardLinkedFileUntouchedWhenTheTextDoesNotFit) {
  write_file(dir / "data", "before\n");
  link((dir / "data").c_str(), (dir / "other").c_str());
  int result;
  {
    // The limit holds only inside this block, so the checks after it run without it. The text of
    // 100000 bytes can't fit in 4096, while the backup of the short old text can.
    FileSizeLimit limit(4096);
    result = write_through_output(dir / "data", std::string(100000, 'x'));
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(fake_ui_last_message(), "Can't write file \"" + (dir / "data") + "\": File too large");
  // Read through the second name: an in-place write that began before the whole text was known to
  // fit would show here as cut or mixed text.
  EXPECT_EQ(read_file(dir / "other"), "before\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"#data~", "data", "other"}));
}

// --- backups ---

TEST_F(OutputSafety, FailedBackupLeavesTheEarlierBackupWhole) {
  std::string big(20000, 'b');
  write_file(dir / "data", big, 0640);
  write_file(dir / "#data~", "earlier backup\n");
  int result;
  {
    FileSizeLimit limit(4096);
    result = make_backup((dir / "data").c_str());
  }
  // make_backup gives 0 on failure and 1 on success, unlike the save functions, where 0 is
  // success. Here 20000 bytes of data run into the limit of 4096.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(read_file(dir / "#data~"), "earlier backup\n");
  EXPECT_EQ(read_file(dir / "data"), big);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"#data~", "data"}));
}

TEST_F(OutputSafety, BackupReplacesALinkInsteadOfWritingThroughIt) {
  write_file(dir / "data", "current\n");
  write_file(dir / "elsewhere", "not a backup\n");
  symlink("elsewhere", (dir / "#data~").c_str());
  EXPECT_EQ(make_backup((dir / "data").c_str()), 1);
  EXPECT_EQ(read_file(dir / "elsewhere"), "not a backup\n");
  // Together with the check above, this shows that the link was replaced by a new file: writing
  // through it would have changed "elsewhere".
  EXPECT_EQ(read_file(dir / "#data~"), "current\n");
}

}  // namespace
