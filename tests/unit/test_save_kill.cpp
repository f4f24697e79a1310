// Saves killed with SIGKILL at random points, over a plain file and over a file with
// another hard link (written in place): afterwards the file holds the old text or
// the new one, or it is a torn copy whose backup holds the old text whole and whose
// load is refused with a message, never silently; and the temporaries of the killed
// saves do not pile up (each save removes them). The short form runs here;
// scripts/save-kill-loop runs the long one (PLEXA_SAVE_KILLS kills of a save of
// PLEXA_SAVE_MEGABYTES; here 60 and 2) and prints the figures.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>
#include "database_text.h"
#include "fake_ui.h"
#include "files/files.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

int env_number(const char *name, int fallback) {
  const char *text = getenv(name);
  return text && atoi(text) > 0 ? atoi(text) : fallback;
}

// A sheet of about megabytes MB: labels of 10,000 bytes, one a row, and a marker.
void big_sheet(int megabytes, int marker) {
  std::string line;
  for (int r = 0; r < megabytes * 100; r++) {
    line = "label A" + std::to_string(r) + " = \"" + std::string(10000, char('a' + r % 26)) + "\"";
    type_line(line);
  }
  type_line("let B0 = " + std::to_string(marker));
}

// Runs save_file(target) in a child killed after delay microseconds (never when
// delay is negative); the child's wait status.
int killed_save(const std::string &target, long delay) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int rc = save_file(target.c_str(), 0, 0, table.last_row, table.last_col);
    _exit(rc == 0 ? 0 : 2);
  }
  if (delay >= 0) {
    usleep(useconds_t(delay));
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// The temporaries that saves left in the folder.
int temporaries(const TempDir &dir) {
  int n = 0;
  for (const std::string &name : dir.names())
    if (name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0)
      n++;
  return n;
}

struct Outcome {
  int old_text = 0, new_text = 0, torn = 0, most_temps = 0;
};

struct SaveKill : ::testing::TestWithParam<bool> {
  TempDir dir{"kill"};
  void SetUp() override { reset_sheet(); }
};

TEST_P(SaveKill, EveryKilledSaveLeavesAWholeTextOrARefusedTornOne) {
  bool linked = GetParam();
  int kills = env_number("PLEXA_SAVE_KILLS", 60), megabytes = env_number("PLEXA_SAVE_MEGABYTES", 2);
  std::string target = dir / "sheet.plx", other = dir / "other-link", backup = dir / "#sheet.plx~";
  big_sheet(megabytes, 1);
  std::string old_text = database_text();
  reset_sheet();
  big_sheet(megabytes, 2);
  std::string new_text = database_text();
  // One whole save, timed: the kills fall anywhere in it.
  write_file(target, old_text);
  if (linked) {
    ASSERT_EQ(link(target.c_str(), other.c_str()), 0);
  }
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(killed_save(target, -1), 0);
  long span = long(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
  ASSERT_EQ(read_file(target), new_text);
  std::mt19937 rng(linked ? 2 : 1);
  Outcome seen;
  for (int k = 0; k < kills; k++) {
    unlink(target.c_str());
    unlink(other.c_str());
    unlink(backup.c_str());
    write_file(target, old_text);
    if (linked) {
      ASSERT_EQ(link(target.c_str(), other.c_str()), 0);
    }
    killed_save(target, long(rng() % (unsigned long)(span + 1)));
    std::string now = read_file(target);
    if (linked) {
      ASSERT_EQ(read_file(other), now) << "kill " << k << ": the links part";
    }
    if (now == old_text) {
      seen.old_text++;
    } else if (now == new_text) {
      seen.new_text++;
    } else {
      seen.torn++;
      ASSERT_TRUE(linked) << "kill " << k << ": a renamed save is never torn";
      ASSERT_EQ(read_file(backup), old_text) << "kill " << k << ": torn, and the backup is not whole";
      fake_ui_reset();
      load_failures = 0;
      load_file(target.c_str(), 0);
      ASSERT_EQ(load_failures, 1) << "kill " << k << ": the torn file loaded silently";
      ASSERT_EQ(fake_ui_last_message(),
                "File \"" + target + "\" was left by a save that did not finish, not read: the text "
                "before that save is in \"" + backup + "\"");
      reset_sheet();
      big_sheet(megabytes, 2);
    }
    // Each save removes what the killed ones before it left: at most the killed
    // save's own two (its text and its backup's) stay.
    int left = temporaries(dir);
    ASSERT_LE(left, 2) << "kill " << k << ": the temporaries of killed saves pile up";
    seen.most_temps = std::max(seen.most_temps, left);
  }
  ASSERT_EQ(killed_save(target, -1), 0);
  EXPECT_EQ(temporaries(dir), 0) << "a whole save leaves none";
  printf("%s target, %d MB, %d kills over %.1f ms: %d old, %d new, %d torn (backup whole, load "
         "refused); at most %d temporaries left at once, none after a whole save\n",
         linked ? "hard-linked" : "plain", megabytes, kills, span / 1000.0, seen.old_text, seen.new_text,
         seen.torn, seen.most_temps);
}

// The sweep tells a live save's temporary (locked by the process writing it) from a
// killed one's, and leaves alone what is not a temporary of that target.
TEST(TemporarySweep, RemovesOnlyTheDeadTemporariesOfItsTarget) {
  TempDir dir{"sweep"};
  std::string target = dir / "sheet.plx";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t live = fork();
  if (live == 0) {
    char temp[TEMP_NAME_SIZE];
    int fd = file_create_temp(target.c_str(), temp, sizeof temp);
    char ok = fd >= 0 ? 'y' : 'n';
    write(ready[1], &ok, 1);
    pause();  // writing, for as long as it lives
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  write_file(dir / ".sheet.plx.AAAAAAAAAAAA.tmp", "killed save");
  write_file(dir / ".#sheet.plx~.BBBBBBBBBBBB.tmp", "killed backup");
  write_file(dir / ".other.plx.CCCCCCCCCCCC.tmp", "another file's");
  write_file(dir / ".sheet.plx.short.tmp", "not a tag");
  symlink("elsewhere", (dir / ".sheet.plx.DDDDDDDDDDDD.tmp").c_str());
  EXPECT_EQ(file_temp_sweep(target.c_str()), 2);
  std::vector<std::string> left = dir.names();
  EXPECT_EQ(left.size(), 4u) << "the live one, another file's, the odd name and the link stay";
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);
  EXPECT_EQ(file_temp_sweep(target.c_str()), 1) << "dead now";
  EXPECT_EQ(dir.names().size(), 3u);
  close(ready[0]);
  close(ready[1]);
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveKill, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "HardLinked" : "Plain"; });

}  // namespace
