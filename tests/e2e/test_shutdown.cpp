// The ways out: quitting with and without unsaved changes, the window manager's
// close, signals and the emergency save into ZARN.SAVE.
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <string>
#include "e2e_harness.h"

// Without a file name: y goes back to the sheet (the quit) or writes the emergency
// file (a signal), as the question says.
static const char *const chance_question =
    "Do you want a chance to save the data? [y: back to save, n: quit unsaved]";
static const char *const chance_question_dies =
    "Do you want a chance to save the data? [y: emergency file, n: end unsaved]";

// ^T n switches numeric entry on, which counts as an unsaved change.
static void make_modified(E2eSession &s) {
  s.ctrl('t');
  s.type("n");
  // A failed ASSERT returns from this helper alone, so the calling test would still go on; it also
  // requires the helper to return void.
  ASSERT_EQ(s.row_text(1), "Numeric input enabled.");
}

TEST(Quit, WithoutChangesExitsWithStatusZero) {
  E2eSession s;
  s.type("q");
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(Quit, UnsavedWithoutFileAnsweringYesStaysInTheSheet) {
  E2eSession s;
  make_modified(s);
  s.type("q");
  EXPECT_EQ(s.row_text(1), chance_question);
  s.type("y");
  EXPECT_TRUE(s.running());
  // The yes only kept the program open and saved nothing, so the second q has to be answered as
  // well before it ends.
  s.type("q");
  s.type("n");
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(Quit, UnsavedWithFileAnsweringYesSavesAndExits) {
  E2eSession s({"new.plx"});
  make_modified(s);
  s.type("q");
  EXPECT_EQ(s.row_text(1), "File \"new.plx\" is modified, save before exiting?");
  s.type("y");
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_TRUE(s.file_exists("new.plx"));
}

TEST(Quit, UnsavedWithFileAnsweringNoExitsWithoutSaving) {
  E2eSession s({"new.plx"});
  make_modified(s);
  s.type("qn");
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_FALSE(s.file_exists("new.plx"));
}

TEST(Quit, AnotherKeyIsNoAnswerAndTheProgramStays) {
  E2eSession s({"new.plx"});
  make_modified(s);
  s.type("qx");
  EXPECT_EQ(s.row_text(1), "y or n response required");
  EXPECT_TRUE(s.running());
  EXPECT_FALSE(s.file_exists("new.plx"));
}

TEST(Quit, UnwritableFileKeepsTheProgramRunning) {
  E2eSession s({"no/such/folder/new.plx"});
  make_modified(s);
  s.type("qy");
  EXPECT_TRUE(s.running());
}

TEST(WindowClose, WithoutChangesEndsTheProgram) {
  E2eSession s;
  s.close_window();
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(WindowClose, WithUnsavedChangesAsksFirst) {
  E2eSession s;
  make_modified(s);
  s.close_window();
  EXPECT_EQ(s.row_text(1), chance_question);
  EXPECT_TRUE(s.running());
  s.type("n");
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(Signals, TermWithoutChangesExitsWithoutAQuestion) {
  E2eSession s;
  s.signal(SIGTERM);
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_FALSE(s.file_exists("home/ZARN.SAVE"));
}

TEST(Signals, TermWithChangesAsksAndSavesIntoTheHomeFolder) {
  E2eSession s;
  make_modified(s);
  s.signal(SIGTERM);
  EXPECT_EQ(s.row_text(1), chance_question_dies);
  s.type("y");
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_TRUE(s.file_exists("home/ZARN.SAVE"));
}

TEST(Signals, TermWithChangesAnsweredNoSavesNothing) {
  E2eSession s;
  make_modified(s);
  s.signal(SIGTERM);
  s.type("n");
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_FALSE(s.file_exists("home/ZARN.SAVE"));
}

TEST(Signals, QuitSignalAsksThenAborts) {
  E2eSession s;
  make_modified(s);
  s.signal(SIGQUIT);
  EXPECT_EQ(s.row_text(1), chance_question_dies);
  s.type("y");
  EXPECT_EQ(s.wait_exit(), 128 + SIGABRT);
  EXPECT_TRUE(s.file_exists("home/ZARN.SAVE"));
}

TEST(Signals, AFaultSavesWithoutADialogue) {
  for (int signo : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU}) {
    E2eSession s;
    make_modified(s);
    s.signal(signo);
    EXPECT_EQ(s.wait_exit(), 1) << signo;
    EXPECT_TRUE(s.file_exists("home/ZARN.SAVE")) << signo;
  }
}

// SIGABRT is how glibc ends a program whose heap it found damaged: the file is
// written all the same, and standard error says to check it.
TEST(Signals, AnAbortSaysTheFileMayBeIncomplete) {
  E2eSession s;
  make_modified(s);
  s.signal(SIGABRT);
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_TRUE(s.file_exists("home/ZARN.SAVE"));
  EXPECT_NE(s.stderr_text().find("memory may have been damaged: check the file against your last save"),
            std::string::npos)
      << s.stderr_text();
}

TEST(Signals, UserSignalOneAsksAsTermDoes) {
  E2eSession s;
  make_modified(s);
  s.signal(SIGUSR1);
  EXPECT_EQ(s.row_text(1), chance_question_dies);
  s.type("y");
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_TRUE(s.file_exists("home/ZARN.SAVE"));
}

// While the program waits for a command it writes to, a SIGTERM is acted on: the
// question is asked and the sheet saved (it used to wait for the command first).
TEST(Signals, TermWhileWaitingForAChildSaves) {
  E2eSession s;
  make_modified(s);
  s.type("g\x1b" "0Diput \"|cat >/dev/null; sleep 8\"\r");
  s.signal(SIGTERM);
  EXPECT_TRUE(s.wait_row(1, chance_question_dies, 5000)) << s.dump();
  s.type("y");
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_TRUE(s.file_exists("home/ZARN.SAVE"));
}

TEST(Signals, EmergencySaveFallsBackToTmp) {
  E2eSession s({}, {{"home", "a file, so the home folder cannot take the save"}});
  make_modified(s);
  s.signal(SIGTERM);
  s.type("y");  // the emergency file asks nothing more
  EXPECT_EQ(s.wait_exit(), 1);
  // Another program's /tmp/ZARN.SAVE may be there: the name written is on stderr.
  std::string err = s.stderr_text();
  // The closing quote is left out of the search, so a name with something added after ZARN.SAVE
  // matches too.
  size_t at = err.find("saved in \"/tmp/ZARN.SAVE");
  ASSERT_NE(at, std::string::npos) << err;
  // The text up to and including the opening quote is 10 characters long. With at = 0 and the path
  // /tmp/ZARN.SAVE, the closing quote is at 24 and the length is 24 - 0 - 10 = 14.
  std::string path = err.substr(at + 10, err.find('"', at + 10) - at - 10);
  std::FILE *saved = std::fopen(path.c_str(), "r");
  EXPECT_NE(saved, nullptr) << path;
  if (saved)
    std::fclose(saved);
  // The file lies in the shared /tmp, so it is removed here by the name just read.
  std::remove(path.c_str());
}

TEST(Signals, InterruptIsIgnored) {
  E2eSession s;
  s.signal(SIGINT);
  EXPECT_TRUE(s.running());
}

TEST(XServer, LosingTheServerSavesWithoutADialogue) {
  E2eSession s;
  make_modified(s);
  // With the display gone no row can be read and no key sent, which leaves the exit status and the
  // saved file as evidence.
  e2e_stop_xserver();
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_TRUE(s.file_exists("home/ZARN.SAVE"));
}

TEST(WindowClose, WhileAMenuIsOpenTheQuitPathRunsToo) {
  E2eSession s;
  s.type("/");
  ASSERT_NE(s.row_text(1), "");  // the main menu's labels
  s.close_window();
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(WindowClose, WhileOnTheHelpScreen) {
  E2eSession s;
  make_modified(s);
  s.type("?");
  s.close_window();
  EXPECT_EQ(s.row_text(1), chance_question);
  s.type("n");
  EXPECT_EQ(s.wait_exit(), 0);
}
