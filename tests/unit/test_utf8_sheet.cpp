// UTF-8 text through the engine: string functions by characters and letters of
// Latin, Greek and Cyrillic, bytewise comparison, the listing in display columns,
// files that are not UTF-8 read as ISO 8859-1, and text search.
#include <random>
#include <vector>
#include "eval_trees.h"
#include "files/export.h"
#include "files/table_export.h"
#include "text/utf8.h"
#include "session/session.h"
#include "test_export_support.h"
#include "test_files.h"

namespace {

using namespace tree;

// ---- string functions ----

struct Utf8Functions : ::testing::Test {
  void SetUp() override { reset_sheet(); }
};

TEST_F(Utf8Functions, CaseAndSubstringsCountCharacters) {
  struct { const char *name; ExprNode *(*build)(); const char *text; } cases[] = {
      {"@upper of Latin-1 letters", [] { return fn(OP_UPPER, s("caf\xc3\xa9 cr\xc3\xa8me")); },
       "CAF\xc3\x89 CR\xc3\x88ME"},
      {"@lower of Greek", [] { return fn(OP_LOWER, s("\xce\x91\xce\x98\xce\x97\xce\x9d\xce\x91")); },
       "\xce\xb1\xce\xb8\xce\xb7\xce\xbd\xce\xb1"},
      {"@upper of Cyrillic", [] { return fn(OP_UPPER, s("\xd0\xbc\xd0\xb8\xd1\x80")); },
       "\xd0\x9c\xd0\x98\xd0\xa0"},
      {"@upper of final sigma", [] { return fn(OP_UPPER, s("\xcf\x82")); }, "\xce\xa3"},
      {"@upper leaves sharp s", [] { return fn(OP_UPPER, s("stra\xc3\x9f" "e")); }, "STRA\xc3\x9f" "E"},
      {"@upper of ı grows shorter", [] { return fn(OP_UPPER, s("\xc4\xb1x")); }, "IX"},
      {"@lower keeps invalid bytes", [] { return fn(OP_LOWER, s("\xc3\x89\xff" "A")); }, "\xc3\xa9\xff" "a"},
      {"@lower leaves CJK", [] { return fn(OP_LOWER, s("\xe4\xb8\xad" "A")); }, "\xe4\xb8\xad" "a"},
      {"@capital of upper-case Greek",
       [] { return fn(OP_CAPITAL, s("\xce\x9a\xce\x91\xce\x9b\xce\x97 \xce\x9c\xce\x95\xce\xa1\xce\x91")); },
       "\xce\x9a\xce\xb1\xce\xbb\xce\xb7 \xce\x9c\xce\xb5\xcf\x81\xce\xb1"},
      {"@capital of lower-case Cyrillic", [] { return fn(OP_CAPITAL, s("\xd0\xbc\xd0\xb8\xd1\x80 \xd0\xb4\xd0\xbe\xd0\xbc")); },
       "\xd0\x9c\xd0\xb8\xd1\x80 \xd0\x94\xd0\xbe\xd0\xbc"},
      {"@capital: an accented letter starts a word", [] { return fn(OP_CAPITAL, s("\xc3\xa9lan vital")); },
       "\xc3\x89lan Vital"},
      {"@capital: accents stay inside words", [] { return fn(OP_CAPITAL, s("CAF\xc3\x89 NOIR")); },
       "Caf\xc3\xa9 Noir"},
      {"@capital keeps mixed case", [] { return fn(OP_CAPITAL, s("\xc3\xa9mile McDonald")); },
       "\xc3\x89mile McDonald"},
      {"@substr counts characters", [] { return fn3(OP_SUBSTR, OP_ARGS, s("Caf\xc3\xa9 \xe2\x82\xac" "5"), n(4), n(6)); },
       "\xc3\xa9 \xe2\x82\xac"},
      {"@substr to the end", [] { return fn3(OP_SUBSTR, OP_ARGS, s("\xce\xb1\xce\xb2\xce\xb3"), n(2), n(99)); },
       "\xce\xb2\xce\xb3"},
      {"@substr of CJK", [] { return fn3(OP_SUBSTR, OP_ARGS, s("\xe4\xb8\xad\xe6\x96\x87"), n(2), n(2)); },
       "\xe6\x96\x87"},
      {"@substr: an invalid byte is one character", [] { return fn3(OP_SUBSTR, OP_ARGS, s("a\xe9" "b"), n(2), n(3)); },
       "\xe9" "b"},
      {"@substr past the end", [] { return fn3(OP_SUBSTR, OP_ARGS, s("\xc3\xa9"), n(2), n(3)); }, ""},
  };
  for (auto &c : cases) {
    StringResult r = eval_string_and_free(c.build());
    EXPECT_FALSE(r.null) << c.name;
    EXPECT_EQ(r.text, c.text) << c.name;
    EXPECT_EQ(r.error, EVAL_OK) << c.name;
  }
}

TEST_F(Utf8Functions, FormatOutputIsCutBetweenCharacters) {
  std::string euros;
  for (int i = 0; i < 400; i++)
    euros += "\xe2\x82\xac";  // 1200 bytes: 1023 would end inside the 342nd
  StringResult r = eval_string_and_free(fn2(OP_FMT, s((euros + "%f").c_str()), n(1)));
  EXPECT_EQ(r.text.size(), 1023u / 3 * 3);
  EXPECT_TRUE(utf8_valid(r.text.data(), r.text.size()));
}

TEST_F(Utf8Functions, ComparisonsStayBytewise) {
  EXPECT_EQ(eval_and_free(fn2(OP_EQS, s("\xc3\xa9"), s("\xc3\xa9"))).value, 1);
  EXPECT_EQ(eval_and_free(fn2(OP_EQS, s("\xc3\xa9"), s("\xc3\x89"))).value, 0);       // no case folding
  EXPECT_EQ(eval_and_free(fn2(OP_EQS, s("e\xcc\x81"), s("\xc3\xa9"))).value, 0);       // no normalisation
}

// ---- the listing ----

struct Utf8Listing : ExportTest {
  std::string list(int row0, int col0, int row1, int col1) {
    std::string out = path("out.asc");
    printfile(out.c_str(), row0, col0, row1, col1);
    return read_text(out);
  }
};

TEST_F(Utf8Listing, AlignmentAndSpillCountColumns) {
  label(0, 0, "Caf\xc3\xa9", ALIGN_LEFT);
  label(0, 1, "\xe2\x82\xac" "5", ALIGN_RIGHT);
  label(0, 2, "\xce\xb1\xce\xb2", ALIGN_CENTRE);
  label(1, 0, "\xc3\xa9t\xc3\xa9 \xc3\xa0 Z\xc3\xbcrich, pr\xc3\xa8s du lac", ALIGN_LEFT);
  label(2, 0, "\xe4\xb8\xad\xe6\x96\x87", ALIGN_RIGHT);
  label(2, 1, "e\xcc\x81", ALIGN_CENTRE);
  EXPECT_EQ(list(0, 0, 2, 2),
            "Caf\xc3\xa9              \xe2\x82\xac" "5    \xce\xb1\xce\xb2    \n"
            "\xc3\xa9t\xc3\xa9 \xc3\xa0 Z\xc3\xbcrich, pr\xc3\xa8s du lac     \n"
            "      \xe4\xb8\xad\xe6\x96\x87    e\xcc\x81     \n");
}

TEST_F(Utf8Listing, CutsAtCharactersAndNeverHalvesAWideOne) {
  table.col_width[0] = 5;
  label(0, 0, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", ALIGN_LEFT);
  number(0, 1, 1);
  label(1, 0, "\xe4\xb8\x80\xe4\xb8\x80\xe4\xb8\x80", ALIGN_LEFT);  // 6 columns in 5
  number(1, 1, 2);
  label(2, 0, "a\xe9\xe9\xe9\xe9\xe9\xe9", ALIGN_LEFT);  // invalid bytes kept, one column each
  number(2, 1, 3);
  EXPECT_EQ(list(0, 0, 2, 1),
            "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9      1.00\n"
            "\xe4\xb8\x80\xe4\xb8\x80       2.00\n"
            "a\xe9\xe9\xe9\xe9      3.00\n");
}

TEST_F(Utf8Listing, RepeatLabelsAndPicturesInColumns) {
  table.col_width[0] = 7;
  label(0, 0, "\\\xe2\x80\x94=", ALIGN_LEFT);  // em dash and "="
  label(1, 0, "\\\xe4\xb8\x80", ALIGN_LEFT);   // a wide character repeated into 7 columns
  number(2, 0, 1234, "\xe2\x82\xac#,##0");
  EXPECT_EQ(list(0, 0, 2, 0),
            "\xe2\x80\x94=\xe2\x80\x94=\xe2\x80\x94=\xe2\x80\x94\n"
            "\xe4\xb8\x80\xe4\xb8\x80\xe4\xb8\x80 \n"
            " \xe2\x82\xac" "1,234\n");
}

TEST_F(Utf8Listing, ALabelOverHalfAWideCharacterLeavesABlank) {
  table.col_width[0] = 5;
  Cell *c = number(0, 0, 5, "\xe4\xb8\x80#");  // right-aligned: columns 2 and 3, then the 5
  label(0, 0, "ab", ALIGN_CENTRE);                 // columns 1 and 2: over the first half
  EXPECT_EQ(list(0, 0, 0, 0), " ab 5\n");
  zarnxfree(c->label);
  c->label = zarnxstrdup("\xcc\x81");  // a lone combining mark joins what is before it
  EXPECT_EQ(list(0, 0, 0, 0), "  \xcc\x81\xe4\xb8\x80" "5\n");  // on the blank of column 1
}

TEST_F(Utf8Listing, NumbersWiderThanTheirColumnCountColumns) {
  table.col_width[0] = 6;
  number(0, 0, 1234, "\xe2\x82\xac#,##0");  // 6 columns, 8 bytes: fits
  number(1, 0, 12345, "\xe2\x82\xac#,##0"); // 7 columns: asterisks
  EXPECT_EQ(list(0, 0, 1, 0), "\xe2\x82\xac" "1,234\n******\n");
}

// Random sheets of labels and numbers built from the given pieces and pictures,
// each listed with the fast paths (a row of ASCII text straight into its bytes,
// runs of ASCII characters at once) and in display columns a character at a time.
struct ListingMix {
  const char *name;
  std::vector<const char *> pieces, pictures;
};

void listing_paths_agree(Utf8Listing *sheet, const ListingMix &mix, unsigned seed) {
  std::mt19937 random(seed);
  for (int round = 0; round < 40; round++) {
    reset_sheet();
    for (int c = 0; c < 6; c++)
      table.col_width[c] = 1 + int(random() % 9);
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 6; c++) {
        int what = int(random() % 5);
        if (what == 1 || what == 3)
          sheet->number(r, c, double(random() % 100000) / 7, mix.pictures[random() % mix.pictures.size()]);
        if (what >= 2) {
          std::string text = random() % 4 ? "" : "\\";
          for (int k = int(random() % 7); k >= 0; k--)
            text += mix.pieces[random() % mix.pieces.size()];
          sheet->label(r, c, text.c_str(), int(random() % 3) - 1);
        }
      }
    std::string fast = sheet->list(0, 0, 7, 5);
    listing_ascii_runs = 0;
    std::string slow = sheet->list(0, 0, 7, 5);
    listing_ascii_runs = 1;
    ASSERT_EQ(fast, slow) << mix.name << ", round " << round;
  }
}

TEST_F(Utf8Listing, AsciiRunsListLikeOneCharacterAtATime) {
  listing_paths_agree(this, {"mixed text", {"a", "Total ", "12", "\xc3\xa9", "\xe2\x82\xac", "\xe4\xb8\xad",
                                            "\xcc\x81", "\xff", "\xce\xb1\xce\xb2", "-", " "},
                             {nullptr, "\xe2\x82\xac#,##0.0", "\xe4\xb8\xad#\xe4\xb8\xad#",
                              "#\xe6\x96\x87\xe6\x96\x87"}},
                      16);
}

// Rows of ASCII only go straight into their bytes; a row where text beyond ASCII
// turns up late (a label, a number's picture) is built again in display columns.
TEST_F(Utf8Listing, AsciiRowsListLikeDisplayColumns) {
  ListingMix mixes[] = {
      {"ASCII only", {"a", "Total ", "12", "-", " ", "=", "xyzzy"}, {nullptr, "#,##0.0", "0.00%", "(#)"}},
      {"ASCII, now and then not",
       {"a", "Total ", "12", "-", " ", "=", "xyzzy", "a", "Total ", "12", "-", " ", "\xe4\xb8\xad"},
       {nullptr, "#,##0.0", "0.00%", nullptr, nullptr, nullptr, "\xe2\x82\xac#"}},
  };
  for (auto &mix : mixes)
    listing_paths_agree(this, mix, 17);
}

TEST_F(Utf8Listing, TblFieldsBeyondAsciiMarkWhereTheyAlign) {
  struct { const char *label, *written; } cases[] = {
      {"Caf\xc3\xa9", "Caf\xc3\xa9\\&"},                          // no digits: at the end
      {"Z\xc3\xbcrich 7 \xe2\x82\xac", "Z\xc3\xbcrich 7\\& \xe2\x82\xac"},  // after the last digit
      {"\xe2\x82\xac 12", "\xe2\x82\xac 12"},                       // its digits come last anyway
      {"12.5 \xe2\x82\xac", "12.5 \xe2\x82\xac"},                   // a decimal point decides
      {".\xc3\xa9", "\\&.\xc3\xa9"},                                // the guard's mark is the place
      {"Cafe", "Cafe"},                                            // ASCII as before
  };
  tblstyle = TBL_TBL;
  for (auto &c : cases) {
    label(0, 0, c.label, ALIGN_LEFT);
    std::string out = path("t.tbl");
    write_table(out.c_str(), 0, 0, 0, 0);
    std::string text = read_text(out);
    EXPECT_NE(text.find(std::string("\n") + c.written + "\n"), std::string::npos) << c.label << "\n" << text;
  }
}

TEST_F(Utf8Listing, MifStringsAreFrameRoman) {
  label(0, 0, "Caf\xc3\xa9 \xe2\x82\xac" "5 \xc3\x9f\xe4\xb8\xad\xe9", ALIGN_LEFT);
  tblstyle = TBL_FRAME;
  std::string out = path("t.mif");
  write_table(out.c_str(), 0, 0, 0, 0);
  // é, €, ß by their FrameRoman codes; 中 has none; the invalid byte as ISO 8859-1 é
  EXPECT_NE(read_text(out).find("<String `Caf\\x8e  \\xdb 5 \\xa7 ?\\x8e '>"), std::string::npos)
      << read_text(out);
}

// ---- files ----

struct Utf8Files : ::testing::Test {
  TempDir dir{"utf8"};
  void SetUp() override { reset_sheet(); }
  std::string label_at(int row, int col) {
    Cell *c = cell_peek(row, col);
    return c && c->label ? c->label : "(none)";
  }
};

TEST_F(Utf8Files, LinesThatAreNotUtf8AreReadAsLatin1) {
  write_file(dir / "old.plx",
             "label A0 = \"Caf\xe9\"\n"                 // ISO 8859-1
             "label A1 = \"Caf\xc3\xa9\"\n"             // UTF-8 on the next line of the same file
             "label A2 = \"\xc0 bient\xf4t \xb0\"\n"
             "label A3 = \"\xe4\xb8\xad\"\n");
  load_file((dir / "old.plx").c_str(), 0);
  EXPECT_EQ(label_at(0, 0), "Caf\xc3\xa9");
  EXPECT_EQ(label_at(1, 0), "Caf\xc3\xa9");
  EXPECT_EQ(label_at(2, 0), "\xc3\x80 bient\xc3\xb4t \xc2\xb0");
  EXPECT_EQ(label_at(3, 0), "\xe4\xb8\xad");
  EXPECT_TRUE(fake_ui.messages.empty());
}

// One invalid byte in a line of UTF-8 does not make the rest of it ISO 8859-1,
// and the next save writes what was read, not a growing damage.
TEST_F(Utf8Files, AStrayByteLeavesTheLinesUtf8Alone) {
  write_file(dir / "mixed.plx", "leftstring A0 = \"caf\xc3\xa9 \xff\"\n"
                                "leftstring A1 = \"\xe2\x82\xac 5 \xb0" "C \xe4\xb8\xad\"\n");
  load_file((dir / "mixed.plx").c_str(), 0);
  EXPECT_EQ(label_at(0, 0), "caf\xc3\xa9 \xc3\xbf");
  EXPECT_EQ(label_at(1, 0), "\xe2\x82\xac 5 \xc2\xb0" "C \xe4\xb8\xad");
  std::string file = dir / "again.plx";
  ASSERT_EQ(save_file(file.c_str(), 0, 0, table.last_row, table.last_col), 0);
  reset_sheet();
  load_file(file.c_str(), 0);
  EXPECT_EQ(label_at(0, 0), "caf\xc3\xa9 \xc3\xbf");
  EXPECT_TRUE(fake_ui.messages.empty()) << fake_ui_last_message();
}

TEST_F(Utf8Files, ALongLatin1LineConvertsWhole) {
  // 1500 accented letters: 1500 bytes in the file, 3000 once converted
  std::string e_acute;
  for (int i = 0; i < 1500; i++)
    e_acute += "\xc3\xa9";
  write_file(dir / "long.plx", "label A0 = \"" + std::string(1500, '\xe9') + "\"\n");
  load_file((dir / "long.plx").c_str(), 0);
  EXPECT_EQ(label_at(0, 0), e_acute);
  EXPECT_TRUE(fake_ui.messages.empty());
}

TEST_F(Utf8Files, Utf8SurvivesSaveAndLoadUnchanged) {
  const char *text = "\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1 \xe2\x82\xac \xe4\xb8\xad e\xcc\x81";
  type_line(std::string("label B2 = \"") + text + "\"");
  type_line("fmt B2 \"\xe2\x82\xac#,##0\"");
  std::string file = dir / "s.plx";
  ASSERT_EQ(save_file(file.c_str(), 0, 0, table.last_row, table.last_col), 0);
  std::string saved = read_file(file);
  EXPECT_NE(saved.find(std::string("\"") + text + "\""), std::string::npos);
  reset_sheet();
  load_file(file.c_str(), 1);
  EXPECT_EQ(label_at(2, 1), text);
  ASSERT_TRUE(cell_format(cell_peek(2, 1)));
  EXPECT_STREQ(cell_format(cell_peek(2, 1)), "\xe2\x82\xac#,##0");
}

// ---- search ----

TEST_F(Utf8Files, TextSearchMatchesUtf8Labels) {
  reset_last_search();
  put_text(3, 2, "Caf\xc3\xa9");
  put_text(5, 1, "Cafe");
  type_line("goto \"Caf\xc3\xa9\"");
  EXPECT_EQ(cursor_row, 3);
  EXPECT_EQ(cursor_col, 2);
  type_line("goto \"CAF\xc3\x89\"");  // case counts, as for ASCII
  EXPECT_EQ(fake_ui.messages.back(), "String not found");
  reset_last_search();
}

}  // namespace
