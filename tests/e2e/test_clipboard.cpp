// The X clipboard with another program, the real xclip: a copy in the window read by
// xclip, xclip's text pasted with Y, and a large copy that goes in pieces (INCR).
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "e2e_harness.h"

namespace {

// Runs a shell command with the harness's display; its standard output.
std::string run_with_display(const std::string &command) {
  std::string full = "DISPLAY=" + std::string(e2e_display_name()) + " " + command;
  FILE *pipe = popen(full.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  char buf[65536];
  size_t n;
  while (pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0)
    out.append(buf, n);
  if (pipe) {
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  return out;
}

// xclip offers the file on the clipboard for one request (type_option: "-t TYPE "
// or ""). Its command returns before the program it leaves behind takes the
// clipboard: this waits until it has.
void xclip_offer(const std::string &path, const std::string &type_option = "") {
  unsigned long before = e2e_selection_owner("CLIPBOARD");
  run_with_display("xclip -i -loops 1 -selection clipboard " + type_option + path + " >/dev/null 2>&1");
  EXPECT_TRUE(e2e_wait_selection_owner("CLIPBOARD", before)) << "xclip did not take the clipboard";
}

const char *sheet =
    "let A0 = 1\n"
    "let B0 = 2.5\n"
    "label C0 = \"x y\"\n"
    "let A1 = A0+B0\n"
    "leftstring C1 = \"a\"\"b\"\n";

// A TAB range selection from the cursor cell, down and right, while a label line is
// edited; the keys end with the copy and the line abandoned.
void copy_selection(E2eSession &s, const std::string &down, const std::string &right) {
  s.type("\"");
  s.type("\t");
  if (!down.empty()) {
    s.ctrl('u');
    s.type(down);
    s.ctrl('n');
  }
  if (!right.empty()) {
    s.ctrl('u');
    s.type(right);
    s.ctrl('f');
  }
  s.type("y");
}

TEST(Clipboard, CopyOfACellAndOfARangeReachesXclip) {
  E2eSession s({"sheet.plx"}, {{"sheet.plx", sheet}});
  s.type("y");
  EXPECT_EQ(s.row_text(1), "Copied A0");
  EXPECT_EQ(run_with_display("xclip -o -selection clipboard"), "1\n");
  copy_selection(s, "1", "2");
  EXPECT_EQ(s.row_text(1), "Copied A0:C1");
  s.ctrl('g');
  std::string want = "1\t2.5\tx y\n3.5\t\t\"a\"\"b\"\n";
  EXPECT_EQ(run_with_display("xclip -o -selection clipboard"), want);
  EXPECT_EQ(run_with_display("xclip -o -selection primary"), want);
  EXPECT_EQ(run_with_display("xclip -o -selection clipboard -t TARGETS"),
            "TARGETS\nUTF8_STRING\nSTRING\nTEXT\n");
}

TEST(Clipboard, XclipTextPastesAsCellsAndLockedCellsRefuse) {
  E2eSession s({}, {{"in.tsv", "7\tword\t-2e3\n\t=1+2\n"}});
  xclip_offer(s.folder + "/in.tsv");
  s.type("lj");
  s.type("Y");
  EXPECT_EQ(s.row_text(1), "Pasted 2 rows, 3 columns at B1");
  copy_selection(s, "1", "2");  // the pasted cells, copied back
  s.ctrl('g');
  EXPECT_EQ(run_with_display("xclip -o -selection clipboard"), "7\tword\t-2000\n\t=1+2\t\n");

}

// An owner that offers only STRING (ISO 8859-1): the text comes in as UTF-8.
TEST(Clipboard, Latin1StringPastesAsUtf8) {
  E2eSession s({}, {{"in.txt", "caf\xE9,1\n"}});
  xclip_offer(s.folder + "/in.txt", "-t STRING ");
  s.type("Y");
  EXPECT_EQ(s.row_text(1), "Pasted 1 row, 2 columns at A0");
  copy_selection(s, "", "1");
  EXPECT_EQ(run_with_display("xclip -o -selection clipboard"), "caf\xC3\xA9\t1\n");
}

TEST(Clipboard, PasteOverALockedCellChangesNothing) {
  E2eSession s({"sheet.plx"}, {{"in.tsv", "7\tword\t-2e3\n\t=1+2\n"},
                               {"sheet.plx", "let C2 = 5\nlock C2\n"}});
  xclip_offer(s.folder + "/in.tsv");
  s.type("lj");
  s.type("Y");
  EXPECT_EQ(s.row_text(1), "Locked cells encountered. Nothing changed");
  EXPECT_EQ(s.row_text(0).substr(0, 3), "B1 ");
  EXPECT_EQ(s.row_text(5), "1");  // B1 stays empty
}

TEST(Clipboard, LargeCopyArrivesWhole) {
  std::string csv, want;
  for (int r = 0; r < 1000; r++) {
    for (int c = 0; c < 100; c++) {
      std::string field = std::to_string(r * 100 + c);
      csv += field + (c == 99 ? "\n" : ",");
      want += field + (c == 99 ? "\n" : "\t");
    }
  }
  E2eSession s({"big.csv"}, {{"big.csv", csv}});
  copy_selection(s, "999", "99");
  EXPECT_TRUE(s.wait_row(1, "Copied A0:CV999")) << s.dump();
  s.ctrl('g');
  std::string got = run_with_display("xclip -o -selection clipboard");
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << got.substr(0, 300);
  // Pasted back from its own selection, in pieces too: the same text below it.
  s.type("^0");  // back to A0 from the selection's far corner
  s.ctrl('u');
  s.type("1000");
  s.ctrl('n');
  s.type("Y");
  EXPECT_TRUE(s.wait_row(1, "Pasted 1000 rows, 100 columns at A1000")) << s.dump();
  copy_selection(s, "999", "99");
  EXPECT_TRUE(s.wait_row(1, "Copied A1000:CV1999")) << s.dump();
  EXPECT_TRUE(run_with_display("xclip -o -selection primary") == want);
}

}  // namespace
