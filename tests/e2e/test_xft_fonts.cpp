// Fonts named by fontconfig patterns in the real window: drawn with Xft, anti-aliased,
// on the same grid of cells as the core font; wide characters from the font
// fontconfig finds for them, combining marks over their letter, the cursor and the
// edit mark inverse; the graph window's text in the same font; the size following
// Xft.dpi; a name that is neither a core font nor any font's refused. The harness
// reads the window with the glyphs of the same pattern, rendered by Xft.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include "e2e_harness.h"
#include "plexa_version.h"
#include "e2e_internal.h"

namespace {

const char *const XFT_FONT = "DejaVu Sans Mono:pixelsize=16";

// The harness reads with the font it is told; the program gets the same by -fn.
struct HarnessFont {
  explicit HarnessFont(const char *name) {
    if (name)
      setenv("E2E_FONT", name, 1);
    else
      unsetenv("E2E_FONT");
  }
  ~HarnessFont() { unsetenv("E2E_FONT"); }
};

std::vector<std::string> with_font(const char *font, std::vector<std::string> args) {
  if (font)
    args.insert(args.begin(), {"-fn", font});
  return args;
}

// The UTF-8 row from the first sheet column on (text column 4), trailing blanks cut.
// The second column of a wide character reads as nothing.
std::string sheet_row(E2eSession &s, int row) {
  std::string text = s.screen.utf8.at(row).substr(4);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

const char *const grid_sheet =
    "format A 12 2 0\n"
    "format C 6 1 0\n"
    "leftstring A0 = \"left\"\n"
    "rightstring B0 = \"right\"\n"
    "label C0 = \"mid\"\n"
    "let A1 = 3.14159\n"
    "let B1 = -42\n"
    "let C1 = 1234567\n"
    "leftstring A2 = \"a label that spills over\"\n"
    "let D3 = A1*2\n";

// What the window shows after the same keys, in one font: the screen after each
// group of keys ("" exposes the window instead).
std::vector<E2eScreen> grid_screens(const char *font, const std::vector<std::string> &keys) {
  HarnessFont harness(font);
  E2eSession s(with_font(font, {"g.plx"}), {{"g.plx", grid_sheet}});
  std::vector<E2eScreen> screens;
  for (const std::string &k : keys) {
    if (k.empty())
      s.expose();  // the window cleared and exposed, as a window manager may
    else
      s.type(k);
    screens.push_back(s.read());
  }
  return screens;
}

// The same keys in the core font and in an Xft font give the same text in the same
// cells after every step: labels spilling and then cut short, fields drawn again,
// the cursor moving, the edit line growing and shrinking, the menu opened and
// closed, the view scrolled away and back, the window exposed, a help page.
TEST(XftFonts, CellsLandOnTheGridOfTheCoreFont) {
  std::vector<std::string> keys = {
      "jl",  // the cell cursor on B1, the top line showing it
      "jjj<a label that spills over three columns\n",
      "<cut\n",
      "\nlet E7 = 1234.5678 * 2\x1b" "0dw",
      "ilet \x1b\n",
      "jjhh",
      "kkk",
      "/",       // the main menu over the message line
      "\x1b",
      "40j",     // the view scrolled down
      "40k",
      "",        // drawn again on exposure
      "\nlet A1 = 7\n",
      "?",       // a help page over the whole window
      "\x1b",
  };
  std::vector<E2eScreen> core = grid_screens(nullptr, keys);
  std::vector<E2eScreen> xft = grid_screens(XFT_FONT, keys);
  ASSERT_EQ(core.size(), xft.size());
  EXPECT_EQ(core[0].text[0].substr(0, 17), "B1 (10 2 0) [-42]");
  for (size_t step = 0; step < keys.size(); step++) {
    ASSERT_EQ(xft[step].cols, 80);
    ASSERT_EQ(xft[step].rows, core[step].rows);
    for (int r = 0; r < core[step].rows; r++) {
      EXPECT_EQ(xft[step].text[r], core[step].text[r]) << "after keys " << step << ", row " << r;
      EXPECT_EQ(xft[step].inverse[r], core[step].inverse[r]) << "after keys " << step << ", row " << r;
    }
  }
}

TEST(XftFonts, WideCharactersAndCombiningMarks) {
  HarnessFont harness(XFT_FONT);
  E2eSession s({"-fn", XFT_FONT, "w.plx"},
               {{"w.plx",
                 "leftstring A0 = \"\xe6\x9d\xb1\xe4\xba\xac ok\"\n"   // 東京 ok
                 "leftstring A1 = \"x\xea\xb0\x80y\"\n"                // x가y
                 "rightstring A2 = \"\xe4\xb8\xad\"\n"                 // right-aligned: columns 8-9
                 "leftstring A3 = \"cafe\xcc\x81!\"\n"                 // e and a combining acute
                 "leftstring A4 = \"\xcd\xb8|\"\n"                     // U+0378: no font has it
                 "let B1 = 7\n"}});
  s.type("jjjjjj");  // the cursor off the rows read
  s.read();
  EXPECT_EQ(sheet_row(s, 4), "\xe6\x9d\xb1\xe4\xba\xac ok") << s.dump();
  EXPECT_EQ(sheet_row(s, 5), "x\xea\xb0\x80y            7.00") << s.dump();
  EXPECT_EQ(sheet_row(s, 6), "        \xe4\xb8\xad") << s.dump();
  EXPECT_EQ(sheet_row(s, 7), "caf\xc3\xa9!") << s.dump();
  EXPECT_EQ(sheet_row(s, 8), "\xef\xbf\xbd|") << s.dump();
  s.type("kkkkkk");  // the cell cursor over the wide characters: inverted, read the same
  s.read();
  EXPECT_EQ(sheet_row(s, 4), "\xe6\x9d\xb1\xe4\xba\xac ok") << s.dump();
  EXPECT_TRUE(s.inverse_at(4, 4) && s.inverse_at(4, 5) && s.inverse_at(4, 13)) << s.dump();
}

TEST(XftFonts, TheEditPositionShowsInverse) {
  HarnessFont harness(XFT_FONT);
  E2eSession s({"-fn", XFT_FONT});
  s.type("\nlet\x1b");
  EXPECT_EQ(s.row_text(0), "e> let_") << s.dump();
  EXPECT_TRUE(s.inverse_at(0, 5));
  EXPECT_FALSE(s.inverse_at(0, 6));
  s.type("a");  // appending: the mark at the end
  EXPECT_TRUE(s.inverse_at(0, 6));
  EXPECT_FALSE(s.inverse_at(0, 5));
}

TEST(XftFonts, NamesOfFontsAndAliases) {
  struct Case {
    const char *font;
    int status;  // -1: the window opens
  } cases[] = {
      {"Monospace-14", -1},
      {"DejaVu Sans Mono:size=13", -1},
      {"dejavu sans mono-9", -1},
      {"No Such Family-12", 1},
      {"No Such Family:size=12", 1},
      {"DejaVu Sans Mono:pixelsize=2000", 1},  // 80 cells wider than X windows can be
      {"", 1},
  };
  for (const Case &c : cases) {
    if (c.status < 0) {
      HarnessFont harness(c.font);
      E2eSession s({"-fn", c.font});
      EXPECT_EQ(s.row_text(0), "plexa " PLEXA_VERSION ":  Type '?' for help.") << c.font << "\n" << s.dump();
      EXPECT_EQ(s.screen.cols, 80) << c.font;
      continue;
    }
    std::string out, err;
    EXPECT_EQ(e2e_run_command({"-fn", c.font}, &out, &err), c.status) << c.font;
    EXPECT_EQ(err, std::string("plexa: Display ") + e2e_display_name() + " doesn't know font \"" +
                       c.font + "\" \n");
  }
}

// --- the screen's resolution ---

struct Connection {
  Display *dpy = XOpenDisplay(e2e_display_name());
  ~Connection() {
    if (dpy)
      XCloseDisplay(dpy);
  }
};

// The resources programs read when they connect (as xrdb sets them); empty removes them.
void set_resources(Display *dpy, const std::string &text) {
  Window root = DefaultRootWindow(dpy);
  if (text.empty())
    XDeleteProperty(dpy, root, XA_RESOURCE_MANAGER);
  else
    XChangeProperty(dpy, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
  XSync(dpy, False);
}

int window_width(Display *dpy, unsigned long window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(dpy, window, &attributes) ? attributes.width : 0;
}

// Points follow the resolution: Xft.dpi at 200 makes a 10-point font's cells about
// twice as wide as at 100.
TEST(XftFonts, PointSizesFollowXftDpi) {
  Connection c;
  ASSERT_TRUE(c.dpy);
  int width[2];
  const char *dpi[2] = {"Xft.dpi:\t100\n", "Xft.dpi:\t200\n"};
  struct Cleanup {
    Display *dpy;
    ~Cleanup() { set_resources(dpy, ""); }  // the server is shared by the other tests
  } cleanup{c.dpy};
  for (int i = 0; i < 2; i++) {
    set_resources(c.dpy, dpi[i]);
    E2eSession s({"-fn", "DejaVu Sans Mono-10"});
    width[i] = window_width(c.dpy, s.window) / 80;
  }
  EXPECT_GE(width[0], 7);
  EXPECT_GE(width[1], 2 * width[0] - 1);
  EXPECT_LE(width[1], 2 * width[0] + 1);
}

// --- the graph window ---

Window find_named(Display *dpy, const char *name) {
  Window root, parent, *children = nullptr, found = 0;
  unsigned n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n))
    return 0;
  for (unsigned i = 0; i < n && !found; i++) {
    char *got = nullptr;
    XWindowAttributes a;
    if (XFetchName(dpy, children[i], &got) && got && strcmp(got, name) == 0 &&
        XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable)
      found = children[i];
    if (got)
      XFree(got);
  }
  if (children)
    XFree(children);
  return found;
}

// Waits until cols cells of the window at (x, baseline) read as text; what they read last.
std::string wait_text(unsigned long window, int x, int baseline, int cols, const std::string &text) {
  std::string got;
  for (int i = 0; i < 150 && got != text; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    got = e2e_read_text(window, x, baseline, cols);
  }
  return got;
}

// The bar plot's scale labels, right-aligned two cells left of the frame, and a
// category label of two wide characters centred under its group, in the cell font.
TEST(XftFonts, GraphTextInTheSameFont) {
  HarnessFont harness(XFT_FONT);
  E2eSession s({"-fn", XFT_FONT, "g.plx"},
               {{"g.plx",
                 "label A0 = \"one\"\nlabel A1 = \"\xe6\x9d\xb1\xe4\xba\xac\"\nlabel A2 = \"three\"\n"
                 "let B0 = 0\nlet B1 = 5\nlet B2 = 10\n"}});
  s.type("/");
  s.type("G");
  ASSERT_TRUE(s.wait_row(1, "Type  X  A  B  C  D  E  F  Reset  View  Options")) << s.dump();
  s.type("X");
  s.type("a\n0\n2\n");
  s.type("A");
  s.type("b\n0\n2\n");
  s.type("T");
  s.type("B");
  s.type("V");
  Connection c;
  Window graph = 0;
  for (int i = 0; i < 300 && !(graph = find_named(c.dpy, "PLEXA-Grapher (Bar Plot)")); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(graph);
  int cw, ch;
  {
    int width = window_width(c.dpy, s.window);
    cw = width / 80;
    XWindowAttributes a;
    XGetWindowAttributes(c.dpy, s.window, &a);
    ch = a.height / 26;
  }
  // "10.0" at the top of the scale (y 100), "5.0" half-way (y 275)
  EXPECT_EQ(wait_text(graph, 100 - 6 * cw, 100 + ch / 3, 4, "10.0"), "10.0");
  EXPECT_EQ(wait_text(graph, 100 - 5 * cw, 275 + ch / 3, 3, "5.0"), "5.0");
  // one range of three bars 142 wide in groups 150 apart from x 100: group 1's label
  // centred at 321, a cell's height under the frame
  std::string tokyo = "\xe6\x9d\xb1\xe4\xba\xac";
  EXPECT_EQ(wait_text(graph, 321 - 2 * cw, 450 + ch, 4, tokyo), tokyo);
  // pictures to look at, beside the other plots'
  const char *failures = getenv("E2E_FAILURE_DIR");
  std::string dir = std::string(failures ? failures : "e2e-failures") + "/../e2e-graphs";
  std::filesystem::create_directories(dir);
  e2e_write_image(graph, dir + "/xft_bar_plot");
  s.save_image(dir + "/xft_main_window");
  s.type("q");
}

}  // namespace
