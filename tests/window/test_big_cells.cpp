// A cell of 20 MB pasted with Y is saved with put and read back whole by get: the
// loader reads every line a save writes.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "files/files.h"
#include "frontend.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "window_fixture.h"

namespace {

TEST(BigCells, APasteOfTwentyMegabytesIsSavedAndReadBackWhole) {
  reset_window_session();
  redraw_screen();
  char folder[] = "/tmp/plexa-bigcell-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string file = std::string(folder) + "/big.plx";
  std::string field(20 << 20, 'p');
  field[777] = '"';  // a quote inside: the saved line escapes it
  fake_window.offered[SELECTION_CLIPBOARD] = "1,\"" + std::string(field).replace(777, 1, "\"\"") + "\",3\n";
  fake_keys("Y");
  fake_run_loop();
  ASSERT_EQ(fake_row(1), "Pasted 1 row, 3 columns at A0");
  run_line(("put \"" + file + "\"").c_str());
  reset_window_session();
  run_line(("get \"" + file + "\"").c_str());
  EXPECT_EQ(load_failures, 0);
  Cell *cell = cell_peek(0, 1);
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->label, nullptr);
  EXPECT_TRUE(cell->label == field) << "the pasted text came back whole";
  ASSERT_NE(cell_peek(0, 2), nullptr);
  EXPECT_EQ(cell_peek(0, 2)->value, 3);
  unlink(file.c_str());
  unlink((std::string(folder) + "/#big.plx~").c_str());
  rmdir(folder);
}

}  // namespace
