// The options as they end up in the running program, read back from the options
// line of the file it saves on quitting; and the file arguments.
#include <gtest/gtest.h>
#include <sstream>
#include "e2e_harness.h"
#include "plexa_version.h"

// The "set" line of a saved database, or "" when it has none.
static std::string options_line(const std::string &file) {
  std::istringstream lines(file);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("set", 0) == 0)
      return line;
  return "";
}

// Runs the program with args, makes a change that leaves every option as it was
// (^T c twice), quits saving into out.plx and returns that file's options line.
static std::string saved_options(std::vector<std::string> args,
                                 std::vector<std::pair<std::string, std::string>> files = {}) {
  E2eSession s(args, files);
  s.ctrl('t');
  s.type("c");
  s.ctrl('t');
  s.type("c");
  s.type("q");
  EXPECT_EQ(s.row_text(1).rfind("File \"", 0), 0u) << s.dump();
  s.type("y");
  EXPECT_EQ(s.wait_exit(), 0);
  return options_line(s.file_text(args.back()));
}

TEST(Options, DeferredAndImmediateOptions) {
  struct Case {
    const char *name;
    std::vector<std::string> args;
    const char *line;
  } cases[] = {
      {"defaults", {"out.plx"}, ""},
      {"columns", {"-c", "out.plx"}, "set bycols"},
      {"rows after columns", {"-c", "-r", "out.plx"}, ""},
      {"columns after rows: rows still win", {"-r", "-c", "out.plx"}, ""},
      {"manual", {"-m", "out.plx"}, "set !autocalc"},
      {"only the second letter counts", {"-mx", "out.plx"}, "set !autocalc"},
      {"numeric entry", {"-n", "out.plx"}, "set numeric"},
      {"down after RETURN", {"-R", "out.plx"}, "set craction = 1"},
      {"right after RETURN", {"-C", "out.plx"}, "set craction = 2"},
      {"accepted and ignored", {"-N", "out.plx"}, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(saved_options(c.args), c.line) << c.name;
}

TEST(Options, DeferredOptionsOverrideTheFileImmediateOnesDoNot) {
  std::string file = "set bycols craction = 2\nlet A0 = 1\n";
  EXPECT_EQ(saved_options({"-r", "-R", "out.plx"}, {{"out.plx", file}}), "set craction = 2");
}

TEST(Options, OnlyTheFirstFileIsLoaded) {
  E2eSession s({"a.plx", "b.plx", "c.plx"},
               {{"a.plx", "let A0 = 11\n"}, {"b.plx", "let A0 = 22\n"}, {"c.plx", "let A0 = 33\n"}});
  EXPECT_EQ(s.row_text(4), "0        11.00");
  s.type("l");
  s.type("h");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) [11]");
}

TEST(Options, StartedWithAFileTheTitleShowsOnceToo) {
  E2eSession s({"a.plx"}, {{"a.plx", "leftstring A0 = \"hello\"\n"}});
  EXPECT_EQ(s.row_text(0), "plexa " PLEXA_VERSION ":  Type '?' for help.");
  EXPECT_EQ(s.row_text(4), "0   hello");
  s.type("j");
  s.type("k");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) <\"hello\"");
}

// A .csv file of semicolons is found so, its decimal commas labels unless -d asks
// for them; -s gives the separator of one that does not say (it splits evenly at
// commas and at semicolons).
TEST(Options, TheSeparatorOfACsvFile) {
  {
    E2eSession s({"semi.csv"}, {{"semi.csv", "Name;Price\nApple;1,5\n"}});
    EXPECT_EQ(s.row_text(5), "1   Apple     1,5") << s.dump();
  }
  {
    E2eSession s({"-d", "semi.csv"}, {{"semi.csv", "Name;Price\nApple;1,5\n"}});
    EXPECT_EQ(s.row_text(5), "1   Apple           1.50") << s.dump();
  }
  {
    E2eSession s({"-s", ";", "either.csv"}, {{"either.csv", "1,5;2\n"}});
    EXPECT_EQ(s.row_text(4), "0   1,5             2.00") << s.dump();
  }
}
