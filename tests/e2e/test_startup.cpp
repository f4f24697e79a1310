// Start-up as a person sees it: the title once, then the top line of the cursor
// cell; the usage text and option errors on the terminal.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>
#include <string>
#include "e2e_harness.h"
#include "plexa_version.h"

// Compared whole with standard output, so the blank after "Command line help" and the empty line
// at the end count too.
static const char *const usage_text =
    "Plexa [-h] [-c] [-m] [-n] [-r] [-x] [-fn font] [filename]\n\n"
    "         -c:  Column order recalculation.  Default row order.\n"
    "         -m:  Manual recalculation.  Default automatic\n"
    "         -n:  Standard Data entry mode.  Default numeric\n"
    "         -r:  Row order recalculation.  Default row order\n"
    "         -x:  File read/write use encryption.  Default off.\n\n"
    "        -fn:  Change the font size\n\n"
    "         -h:  Command line help \n"
    "Options can be changed through ctrl-t toggle commands.\n\n";

TEST(Startup, TitleShowsOnceThenTheTopLineOfA0) {
  E2eSession s;
  EXPECT_EQ(s.row_text(0), "plexa " PLEXA_VERSION ":  Type '?' for help.");
  // Going right and back ends on A0 again, so the new text in row 0 comes from the title giving
  // way, not from another cell.
  s.key("Right");
  s.key("Left");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) []");
}

// Window managers and task bars group and name the window by its class, process
// and host.
TEST(Startup, TheWindowNamesItsClassProcessAndHost) {
  E2eSession s;
  Display *dpy = XOpenDisplay(e2e_display_name());
  ASSERT_NE(dpy, nullptr);
  XClassHint class_hint{};
  ASSERT_TRUE(XGetClassHint(dpy, s.window, &class_hint));
  EXPECT_STREQ(class_hint.res_name, "plexa");
  EXPECT_STREQ(class_hint.res_class, "Plexa");
  // Xlib allocates the two strings, not the struct, so each is freed by itself.
  XFree(class_hint.res_name);
  XFree(class_hint.res_class);

  Atom type;
  int format;
  unsigned long items, after;
  unsigned char *data = nullptr;
  // The call also returns Success when the property is missing or has another type; items is then
  // 0, so the count is checked before data is read.
  ASSERT_EQ(XGetWindowProperty(dpy, s.window, XInternAtom(dpy, "_NET_WM_PID", False), 0, 1, False,
                               XA_CARDINAL, &type, &format, &items, &after, &data),
            Success);
  ASSERT_EQ(items, 1u);
  EXPECT_EQ(format, 32);
  // Xlib hands over format 32 data as an array of long, even where a long has 64 bits, so it is
  // read as long and then narrowed.
  EXPECT_EQ((pid_t)*(long *)data, s.pid);
  XFree(data);

  XTextProperty machine{};
  ASSERT_TRUE(XGetWMClientMachine(dpy, s.window, &machine));
  // A name cut short may come back without its end mark; the zeroed array and the size less one
  // keep a zero at the end.
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(std::string((const char *)machine.value, machine.nitems), host);
  XFree(machine.value);
  XCloseDisplay(dpy);
}

TEST(Startup, FrameOfAnEmptySheet) {
  E2eSession s;
  EXPECT_EQ(s.screen.cols, 80);
  // The margin takes 4 columns and each cell 10, with the letter at the cell's sixth place: A at 4
  // + 5 = 9, B at 19. G ends at column 73, and an eighth cell would need 84 of the 80 columns.
  EXPECT_EQ(s.row_text(3), "         A         B         C         D         E         F         G");
  EXPECT_EQ(s.row_text(4), "0");
  // Sheet row r is on screen row r + 4, so row 24 shows 20.
  EXPECT_EQ(s.row_text(24), "20");
  EXPECT_TRUE(s.inverse_at(3, 0));
  EXPECT_TRUE(s.inverse_at(4, 0));
  int row, col;
  ASSERT_TRUE(s.find_cursor(&row, &col));
  EXPECT_EQ(row, 4);
  EXPECT_EQ(col, 4);
}

struct CommandCase {
  const char *name;
  std::vector<std::string> args;
  int status;
  std::string out, err;
};

TEST(Startup, UsageAndOptionErrors) {
  // Built by count, since a string made from the literal "\0" would be empty. The message for a
  // lone dash has this zero byte between its quotes, and std::string compares it like any other.
  std::string nul(1, '\0');
  const CommandCase cases[] = {
      {"help", {"-h"}, 1, usage_text, ""},
      {"help with more letters", {"-hx"}, 1, usage_text, ""},
      {"unknown letter", {"-q"}, 1, usage_text, "plexa: unrecognized option: \"q\"\n"},
      {"lone dash", {"-"}, 1, usage_text, "plexa: unrecognized option: \"" + nul + "\"\n"},
      {"separator missing", {"-s"}, 1, usage_text, "plexa: -s needs one separator character or the word tab\n"},
      {"separator of two letters", {"-s", "ab"}, 1, usage_text,
       "plexa: -s needs one separator character or the word tab\n"},
  };
  // Asking for help ends with status 1 as the errors do; only standard error tells them apart.
  for (const CommandCase &c : cases) {
    std::string out, err;
    EXPECT_EQ(e2e_run_command(c.args, &out, &err), c.status) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
    EXPECT_EQ(err, c.err) << c.name;
  }
}

TEST(Startup, WithoutADisplayItSaysSo) {
  std::string out, err;
  EXPECT_EQ(e2e_run_command({}, &out, &err, false), 1);
  // the message names the program as it was started, path and all, and the next
  // line says how to run it in the terminal instead
  const std::string first = "plexa: Can't open display \n";
  size_t at = err.find(first);
  ASSERT_NE(at, std::string::npos) << err;
  // The 5 is the length of "plexa": with "/x/plexa: Can't" the match is at 3, and the first 8
  // characters give "/x/plexa".
  std::string program = err.substr(0, at + 5);
  EXPECT_EQ(err.substr(at + first.size()),
            program + ": to run it in this terminal instead, start it as: " + program + " -t\n");
}

TEST(Startup, UnknownFontIsRefused) {
  std::string out, err;
  EXPECT_EQ(e2e_run_command({"-fn", "no-such-font"}, &out, &err), 1);
  // unlike the display message, this one names the program without its path
  EXPECT_EQ(err, std::string("plexa: Display ") + e2e_display_name() +
                     " doesn't know font \"no-such-font\" \n");
}

TEST(Startup, FontOptionAsLastArgumentKeepsTheDefault) {
  E2eSession s({"-fn"});
  EXPECT_EQ(s.row_text(0), "plexa " PLEXA_VERSION ":  Type '?' for help.");
  EXPECT_EQ(s.screen.cols, 80);
}

TEST(Startup, QuitWithoutChangesExitsAtOnce) {
  E2eSession s;
  s.type("q");
  EXPECT_EQ(s.wait_exit(), 0);
}
