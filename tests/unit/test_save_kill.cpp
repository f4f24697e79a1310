// Saves killed with SIGKILL at random points, over a plain file and over a file with
// another hard link (written in place): afterwards the file holds the old text or
// the new one, or it is a torn copy whose backup holds the old text whole and whose
// load is refused with a message, never silently. The short form runs here;
// scripts/save-kill-loop runs the long one (PLEXA_SAVE_KILLS kills of a save of
// PLEXA_SAVE_MEGABYTES; here 60 and 2) and prints the figures.
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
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

// The temporaries that saves left beside target, removed; how many.
int remove_temporaries(const TempDir &dir) {
  int n = 0;
  for (const std::string &name : dir.names())
    if (name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0) {
      unlink((dir / name).c_str());
      n++;
    }
  return n;
}

struct Outcome {
  int old_text = 0, new_text = 0, torn = 0, stale_temps = 0;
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
    seen.stale_temps += remove_temporaries(dir);
  }
  printf("%s target, %d MB, %d kills over %.1f ms: %d old, %d new, %d torn (backup whole, load "
         "refused); %d temporaries left\n",
         linked ? "hard-linked" : "plain", megabytes, kills, span / 1000.0, seen.old_text, seen.new_text,
         seen.torn, seen.stale_temps);
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveKill, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "HardLinked" : "Plain"; });

}  // namespace
