// The graphs as a person makes them: ranges, type and options chosen from the
// graph menu, the dialogs' checks on the top line, and the plots themselves read
// back pixel by pixel from their own window at the positions the layout fixes.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include "e2e_harness.h"
#include "e2e_internal.h"
#include "raw_keys.h"

// A sheet: X labels in column A, range A in column B, range B in column C.
static const char *const sheet =
    "label A0 = \"one\"\n"
    "label A1 = \"two\"\n"
    "label A2 = \"three\"\n"
    "let B0 = 0\nlet B1 = 5\nlet B2 = 10\n"
    "let C0 = 10\nlet C1 = 10\nlet C2 = 10\n";

// Pie data: range A (column B) holds 1, 1, 2.
static const char *const pie_sheet =
    "label A0 = \"one\"\nlabel A1 = \"two\"\nlabel A2 = \"three\"\n"
    "let B0 = 1\nlet B1 = 1\nlet B2 = 2\n";

struct TestDisplay {
  Display *dpy = XOpenDisplay(e2e_display_name());
  ~TestDisplay() {
    if (dpy)
      XCloseDisplay(dpy);
  }
};

// The pixels of a graph window: lit means drawn in the foreground (white).
struct GraphPicture {
  int width = 0, height = 0;
  std::vector<bool> lit;
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && lit[y * width + x]; }
  // Whether any pixel of the rectangle is lit.
  bool any(int x0, int y0, int x1, int y1) const {
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++)
        if (at(x, y))
          return true;
    return false;
  }
};

static Window find_named(Display *dpy, const char *name) {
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

// Keeps a picture of every plot the tests draw, in the build's e2e-graphs folder.
static void keep_picture(Window w, const char *name) {
  const char *failures = getenv("E2E_FAILURE_DIR");
  std::string dir = std::string(failures ? failures : "e2e-failures") + "/../e2e-graphs";
  std::filesystem::create_directories(dir);
  std::string file = name;
  for (char &c : file)
    if (!isalnum((unsigned char)c))
      c = '_';
  e2e_write_image(w, dir + "/" + file);
}

// Waits for the graph window named name, then for its drawing to settle.
static bool grab_graph(const char *name, GraphPicture *pic, Window *win_out = nullptr) {
  TestDisplay t;
  if (!t.dpy)
    return false;
  Window w = 0;
  for (int i = 0; i < 300 && !(w = find_named(t.dpy, name)); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!w)
    return false;
  std::vector<bool> last;
  for (int i = 0; i < 50; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    XWindowAttributes a;
    if (!XGetWindowAttributes(t.dpy, w, &a))
      return false;
    XImage *img = XGetImage(t.dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img)
      continue;
    pic->width = a.width;
    pic->height = a.height;
    pic->lit.assign(a.width * a.height, false);
    unsigned long white = WhitePixel(t.dpy, DefaultScreen(t.dpy));
    for (int y = 0; y < a.height; y++)
      for (int x = 0; x < a.width; x++)
        pic->lit[y * a.width + x] = XGetPixel(img, x, y) == white;
    XDestroyImage(img);
    bool drawn = std::count(pic->lit.begin(), pic->lit.end(), true) > 0;
    if (drawn && pic->lit == last)
      break;
    last = pic->lit;
  }
  if (win_out)
    *win_out = w;
  keep_picture(w, name);
  return true;
}

static bool graph_gone(const char *name) {
  TestDisplay t;
  for (int i = 0; i < 100; i++) {
    if (!find_named(t.dpy, name))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Waits until row starts with text (prompts show their answer and a mark after it).
static bool wait_prefix(E2eSession &s, int row, const std::string &text) {
  for (int i = 0; i < 150; i++) {
    s.read();
    if (s.screen.text.size() > (size_t)row && s.screen.text[row].compare(0, text.size(), text) == 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Answers the range dialog of the item key (X, A ...) in the graph menu.
static void define_range(E2eSession &s, const char *item, const char *col, int first, int last) {
  s.type(item);
  s.type(std::string(col) + "\n");
  s.type(std::to_string(first) + "\n");
  s.type(std::to_string(last) + "\n");
}

static void open_graph_menu(E2eSession &s) {
  s.type("/");
  s.type("G");
  ASSERT_TRUE(s.wait_row(1, "Type  X  A  B  C  D  E  F  Reset  View  Options")) << s.dump();
}

// Type menu: Bar, XY, Stack Bar and Pie by initial.
static void choose_type(E2eSession &s, const char *initial, const char *label) {
  s.type("T");
  s.type(initial);
  ASSERT_TRUE(s.wait_row(0, std::string("You have selected ") + label + " graph")) << s.dump();
}

TEST(GraphDialogs, RangeDialogRefusesBadAnswersAndAsksAgain) {
  E2eSession s({"g.plx"}, {{"g.plx", sheet}});
  open_graph_menu(s);
  s.type("X");
  ASSERT_TRUE(wait_prefix(s, 0, "Input column label for range X-- 2 character max.:")) << s.dump();
  s.type("1\n");
  EXPECT_TRUE(s.wait_row(0, "Input must be character(s)")) << s.dump();
  EXPECT_TRUE(wait_prefix(s, 0, "Input column label for range X-- 2 character max.:")) << s.dump();
  s.type("a\n");
  ASSERT_TRUE(wait_prefix(s, 0, "Input starting row number, 200 max., for range X :")) << s.dump();
  s.type("201\n");
  EXPECT_TRUE(s.wait_row(0, "Input error !")) << s.dump();
  s.type("2\n");
  ASSERT_TRUE(wait_prefix(s, 0, "Input ending row number >=  2 for range X")) << s.dump();
  s.type("1\n");
  EXPECT_TRUE(s.wait_row(0, "Input error !")) << s.dump();
  s.type("2\n");
  EXPECT_TRUE(s.wait_row(1, "Type  X  A  B  C  D  E  F  Reset  View  Options")) << s.dump();
}

// ESC at the last prompt of the range dialog leaves the range undefined; ESC at a
// title prompt leaves the menu as it was.
TEST(GraphDialogs, EscapeCancelsTheRangeDialog) {
  E2eSession s({"g.plx"}, {{"g.plx", sheet}});
  open_graph_menu(s);
  s.type("X");
  s.type("a\n2\n");
  ASSERT_TRUE(wait_prefix(s, 0, "Input ending row number >=  2 for range X")) << s.dump();
  s.type("\x1b");
  EXPECT_TRUE(s.wait_row(1, "Type  X  A  B  C  D  E  F  Reset  View  Options")) << s.dump();
  s.type("V");
  EXPECT_TRUE(s.wait_row(0, "X range not defined yet.")) << s.dump();
}

TEST(GraphDialogs, ViewWithoutRangesSaysWhatIsMissing) {
  E2eSession s({"g.plx"}, {{"g.plx", sheet}});
  open_graph_menu(s);
  s.type("V");
  EXPECT_TRUE(s.wait_row(0, "X range not defined yet.")) << s.dump();
  EXPECT_TRUE(s.wait_row(0, "Not enough valid ranges defined.")) << s.dump();
}

TEST(GraphDialogs, RangeWithoutNumbersIsDropped) {
  E2eSession s({"g.plx"}, {{"g.plx", sheet}});
  open_graph_menu(s);
  define_range(s, "X", "a", 0, 2);
  define_range(s, "A", "a", 0, 0);  // labels only
  s.type("V");
  EXPECT_TRUE(s.wait_row(0, "Invalid numeric cell in range A")) << s.dump();
  EXPECT_TRUE(s.wait_row(0, "Range A ignored.")) << s.dump();
  EXPECT_TRUE(s.wait_row(0, "Not enough valid ranges defined.")) << s.dump();
}

// A message shown instead of the graph window stays after View has redrawn the
// sheet, where it once went after a second.
TEST(GraphDialogs, AMessageInsteadOfAWindowStaysUntilTheNextKey) {
  E2eSession s({"g.plx"}, {{"g.plx", sheet}});
  open_graph_menu(s);
  define_range(s, "X", "b", 0, 2);  // numbers: a bar graph needs labels
  define_range(s, "A", "c", 0, 2);
  choose_type(s, "B", "Bar");
  s.type("V");
  EXPECT_TRUE(s.wait_row(0, "Not enough valid X labels")) << s.dump();
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  s.wait_idle();
  EXPECT_EQ(s.row_text(0), "Not enough valid X labels") << s.dump();
  EXPECT_EQ(s.row_text(1), "Type  X  A  B  C  D  E  F  Reset  View  Options");
}

TEST(GraphPlots, BarPlotGeometry) {
  E2eSession s({"g.plx"}, {{"g.plx", sheet}});
  open_graph_menu(s);
  define_range(s, "X", "a", 0, 2);
  define_range(s, "A", "b", 0, 2);
  define_range(s, "B", "c", 0, 2);
  choose_type(s, "B", "Bar");
  s.type("V");
  GraphPicture pic;
  ASSERT_TRUE(grab_graph("PLEXA-Grapher (Bar Plot)", &pic));
  EXPECT_EQ(pic.width, 650);
  EXPECT_EQ(pic.height, 550);
  // The frame from (100,100) to (550,450) and the outer ticks of the Y axis.
  EXPECT_TRUE(pic.at(300, 100) && pic.at(300, 450) && pic.at(100, 300) && pic.at(550, 300));
  EXPECT_TRUE(pic.at(97, 135));
  // Scale 0..10: range A's 5 in group 1 (x 250..321) is 175 high, so its top is at 275.
  EXPECT_TRUE(pic.at(285, 275));
  EXPECT_FALSE(pic.any(255, 240, 315, 272));
  // Range B's bars start 71 pixels into each group: the left edge of group 1's.
  EXPECT_TRUE(pic.at(321, 200));
  EXPECT_TRUE(pic.at(471, 200));
  // The group separators are not drawn with the grid off; the gap between groups is dark.
  EXPECT_FALSE(pic.any(244, 150, 248, 440));
  // A label of category 1 sits under group 1.
  EXPECT_TRUE(pic.any(250, 452, 392, 466));
  s.type("q");  // any key closes the graph
  EXPECT_TRUE(graph_gone("PLEXA-Grapher (Bar Plot)"));
  EXPECT_TRUE(s.running());
}

TEST(GraphPlots, StackedBarColumns) {
  E2eSession s({"g.plx"}, {{"g.plx", sheet}});
  open_graph_menu(s);
  define_range(s, "X", "a", 0, 2);
  define_range(s, "A", "b", 0, 2);
  define_range(s, "B", "c", 0, 2);
  choose_type(s, "S", "Stack Bar");
  s.type("V");
  GraphPicture pic;
  ASSERT_TRUE(grab_graph("PLEXA-Grapher (Stacked Bar Plot)", &pic));
  // n = 3 labels: bw = (450 - 15) / 3 = 145; columns start at 100, 250, 400.
  // Sums 10, 15, 20; ymin 0 -> 0, ymax 22 -> 22: scale 0..22.
  // Column 2: A = 10 is floor(10/22*350+0.5) = 159 high, B = 10 on top another 159.
  EXPECT_TRUE(pic.at(470, 450 - 159));
  EXPECT_TRUE(pic.at(470, 450 - 318));
  EXPECT_FALSE(pic.any(410, 100 + 2, 540, 450 - 318 - 2));
  // Column 0: A = 0 gives no height; B's 10 stands on the axis.
  EXPECT_TRUE(pic.at(170, 450 - 159));
  s.type(" ");
  EXPECT_TRUE(graph_gone("PLEXA-Grapher (Stacked Bar Plot)"));
}

TEST(GraphPlots, PieSlicesAndLabels) {
  E2eSession s({"p.plx"}, {{"p.plx", pie_sheet}});
  open_graph_menu(s);
  define_range(s, "X", "a", 0, 2);
  define_range(s, "A", "b", 0, 2);
  choose_type(s, "P", "Pie");
  s.type("V");
  GraphPicture pic;
  ASSERT_TRUE(grab_graph("PLEXA-Grapher (Pie Plot)", &pic));
  // Radius lines at the slice starts 0, 90 and 180 degrees, and the outline.
  EXPECT_TRUE(pic.at(400, 305));
  EXPECT_TRUE(pic.at(325, 230));
  EXPECT_TRUE(pic.at(250, 305));
  EXPECT_TRUE(pic.at(325, 455) || pic.at(325, 454));
  // The first label starts at the 45 degree point (452,178), baseline 185; the
  // third, at 270 degrees, ends at (325,485), baseline 492: it lies left of x 325.
  EXPECT_TRUE(pic.any(452, 172, 560, 188));
  EXPECT_TRUE(pic.any(200, 480, 324, 494));
  EXPECT_FALSE(pic.any(327, 480, 420, 494));
  s.type("x");
  EXPECT_TRUE(graph_gone("PLEXA-Grapher (Pie Plot)"));
}

TEST(GraphPlots, XYPlotWithLegendsAndWindowManagerClose) {
  E2eSession s({"g.plx"}, {{"g.plx", sheet}});
  open_graph_menu(s);
  define_range(s, "X", "b", 0, 2);  // X values 0, 5, 10
  define_range(s, "A", "b", 0, 2);
  define_range(s, "B", "c", 0, 2);
  choose_type(s, "X", "XY");
  // Legends for A and B through Options > Legend ("L" would move to the next item,
  // so Legend, the first item, is chosen with RETURN).
  s.type("O");
  s.type("\n");
  s.type("A");
  s.type("first\n");
  s.type("B");
  s.type("second\n");
  s.type("\x1b\x1b");
  s.type("V");
  GraphPicture pic;
  Window w = 0;
  ASSERT_TRUE(grab_graph("PLEXA-Grapher (XY Plot)", &pic, &w));
  // Two valid ranges: slot width 315; the second legend's line runs 350..360 at
  // y 525 (both format), its text starts at 365; the first's line is at 35..45.
  EXPECT_TRUE(pic.at(352, 525) && pic.at(358, 525));
  EXPECT_TRUE(pic.at(37, 525));
  EXPECT_TRUE(pic.any(365, 512, 420, 527));
  // Range A runs from (0,0) to (10,10): the diagonal from (100,450) to (550,100),
  // with A's square around (325,275) and B's triangle with its tip at (325,97).
  EXPECT_TRUE(pic.any(323, 270, 327, 278));
  EXPECT_TRUE(pic.at(323, 273) && pic.at(327, 273) && pic.at(323, 277) && pic.at(327, 277));
  EXPECT_TRUE(pic.at(325, 97) && pic.at(327, 102) && pic.at(323, 102));
  EXPECT_FALSE(pic.at(325, 94));
  // The window manager's close request closes the graph, the program goes on.
  TestDisplay t;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(t.dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = (long)XInternAtom(t.dpy, "WM_DELETE_WINDOW", False);
  XSendEvent(t.dpy, w, False, NoEventMask, &ev);
  XSync(t.dpy, False);
  EXPECT_TRUE(graph_gone("PLEXA-Grapher (XY Plot)"));
  EXPECT_TRUE(s.running());
}

TEST(GraphPlots, LinePlotCategoriesAndHorizontalGrid) {
  E2eSession s({"g.plx"}, {{"g.plx", sheet}});
  open_graph_menu(s);
  define_range(s, "X", "a", 0, 2);  // three labels
  define_range(s, "A", "b", 0, 2);  // 0, 5, 10
  // Options > Grid > Horizontal ("H" moves to the previous item, so RETURN picks it).
  s.type("O");
  s.type("G");
  s.type("\n");
  ASSERT_TRUE(s.wait_row(0, "Add Horizontal grids on the graph")) << s.dump();
  s.type("\x1b");
  s.type("V");  // the type is Line from the start
  GraphPicture pic;
  ASSERT_TRUE(grab_graph("PLEXA-Grapher (Line Plot)", &pic));
  // n = 3: step 112.5, categories at x 212, 325 and 437 with short vertical ticks.
  EXPECT_TRUE(pic.at(212, 104) && pic.at(212, 446));
  EXPECT_FALSE(pic.at(212, 112));
  EXPECT_TRUE(pic.at(437, 104));
  // Horizontal grid lines run across the frame.
  EXPECT_TRUE(pic.at(300, 135) && pic.at(500, 240));
  // The points (212,450), (325,275) and (437,100) with range A's squares, joined.
  EXPECT_TRUE(pic.at(323, 273) && pic.at(327, 277));
  EXPECT_TRUE(pic.at(435, 102) && pic.at(439, 102));
  EXPECT_TRUE(pic.any(266, 360, 270, 368));
  // Category labels under their ticks.
  EXPECT_TRUE(pic.any(200, 452, 225, 466));
  EXPECT_TRUE(pic.any(312, 452, 338, 466));
  s.type("q");
  EXPECT_TRUE(graph_gone("PLEXA-Grapher (Line Plot)"));
}

// Range A's 0 in the first category is a bar (a stack segment) of no height. With a
// grid on, drawing it must leave the category label under it (the part of the first
// label below that bar; the third category's label for comparison).
TEST(GraphPlots, ABarOfNoHeightKeepsItsCategoryLabel) {
  struct Case {
    const char *initial, *label, *title;
    int zero_x0, zero_x1;  // the columns of the bar of no height
  };
  // The bar plot's label "one" is centred under its group (x 100..241), so its left
  // half lies under range A's bar (x 100..170).
  const Case cases[] = {
      {"B", "Bar", "PLEXA-Grapher (Bar Plot)", 100, 170},
      {"S", "Stack Bar", "PLEXA-Grapher (Stacked Bar Plot)", 100, 245},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    E2eSession s({"g.plx"}, {{"g.plx", sheet}});
    open_graph_menu(s);
    define_range(s, "X", "a", 0, 2);
    define_range(s, "A", "b", 0, 2);
    define_range(s, "B", "c", 0, 2);
    choose_type(s, c.initial, c.label);
    s.type("O");
    s.type("G");
    s.type("\n");
    ASSERT_TRUE(s.wait_row(0, "Add Horizontal grids on the graph")) << s.dump();
    s.type("\x1b");
    s.type("V");
    GraphPicture pic;
    ASSERT_TRUE(grab_graph(c.title, &pic));
    EXPECT_TRUE(pic.any(c.zero_x0, 452, c.zero_x1, 468)) << "the label \"one\" is gone";
    EXPECT_TRUE(pic.any(400, 452, 545, 468));
    s.type("q");
    EXPECT_TRUE(graph_gone(c.title));
  }
}

// A legend longer than the room right of its prompt scrolls sideways, "<" in the
// column of the cut start and the mark in the last column but one; é and € come
// through the input method whole, and RETURN takes the whole legend.
TEST(GraphDialogs, ALongLegendScrollsInItsPrompt) {
  E2eSession s({"g.plx"}, {{"g.plx", sheet}});
  s.resize(56, 26);
  open_graph_menu(s);
  s.type("O");
  s.type("\n");  // Legend
  s.type("A");
  ASSERT_TRUE(wait_prefix(s, 0, "Enter the legend for A :  _")) << s.dump();
  s.type("Quarterly sales of the caf");
  press_unmapped_keysym(XK_eacute);
  s.wait_idle();
  s.type(" in ");
  press_unmapped_keysym(XK_EuroSign);
  s.wait_idle();
  s.read();
  // 32 characters and the mark in the 30 columns right of "Enter the legend for A : ".
  EXPECT_EQ(s.screen.utf8.at(0).substr(0, s.screen.utf8[0].find_last_not_of(' ') + 1),
            "Enter the legend for A :  <erly sales of the caf\xc3\xa9 in \xe2\x82\xac_")
      << s.dump();
  std::string dir = std::string(getenv("E2E_FAILURE_DIR") ? getenv("E2E_FAILURE_DIR") : "e2e-failures") +
                    "/../e2e-screens";
  std::filesystem::create_directories(dir);
  s.save_image(dir + "/scrolled_prompt");
  s.type("\n");
  EXPECT_TRUE(s.wait_row(0, "The legend for A  is:  Quarterly sales of the caf? in ?")) << s.dump();
}
