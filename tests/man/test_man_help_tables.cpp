// The manual page against the help screens: every key, set option and function that
// a help page names is named in the section of plexa.1 that covers the same ground,
// so the page and the screens cannot drift apart.
#include <gtest/gtest.h>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "session/help_pages.h"

namespace {

std::string replace_all(std::string text, const std::string &from, const std::string &to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The page's source with font changes and escapes taken out and macro names dropped:
// ".BR h \", \" ^B" becomes "h \", \" ^B".
std::vector<std::string> man_lines() {
  std::ifstream in(PLEXA_MAN_PAGE);
  EXPECT_TRUE(in) << PLEXA_MAN_PAGE;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    line = replace_all(line, "\\&", "");
    line = replace_all(line, "\\-", "-");
    line = replace_all(line, "\\(dq", "\"");
    line = replace_all(line, "\\e", "\\");
    lines.push_back(line);
  }
  return lines;
}

// The text of the .SH or .SS section with this title, up to the next heading.
std::string man_section(const std::string &title) {
  std::string text;
  bool inside = false;
  for (const std::string &line : man_lines()) {
    bool heading = line.rfind(".SH ", 0) == 0 || line.rfind(".SS ", 0) == 0;
    if (heading) {
      inside = line.substr(4) == title;
      continue;
    }
    if (!inside) continue;
    text += line[0] == '.' ? line.substr(std::min(line.find(' '), line.size())) : line;
    text += '\n';
  }
  EXPECT_FALSE(text.empty()) << "plexa.1 has no section " << title;
  return text;
}

std::set<std::string> section_words(const std::string &text) {
  std::set<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    size_t begin = word.find_first_not_of("\",;");
    size_t end = word.find_last_not_of("\",;");
    if (begin != std::string::npos)
      words.insert(word.substr(begin, end - begin + 1));
    else if (word == "\"")  // the double-quote key
      words.insert(word);
  }
  return words;
}

std::vector<std::string> page_lines(int page) {
  std::vector<std::string> lines;
  for (const char *const *line = help_page(page); *line; line++) lines.push_back(*line);
  return lines;
}

// The parts of a line that two or more blanks set apart.
std::vector<std::string> line_segments(const std::string &line) {
  std::vector<std::string> segments;
  static const std::regex gap("  +");
  std::sregex_token_iterator it(line.begin(), line.end(), gap, -1), end;
  for (; it != end; ++it)
    if (!it->str().empty()) segments.push_back(it->str());
  return segments;
}

bool word_is_key(const std::string &word) {
  static const std::set<std::string> named = {"SPACE", "TAB", "DEL", "ESC", "RETURN", "Left",
                                              "Right", "Up", "Down", "Next", "Prior", "Home"};
  return word.size() <= 2 || word[0] == '^' || named.count(word);
}

// The keys a help page names: the words of every segment made of keys only ("h ^B Left",
// "q or ESC", "d c + motion"), and every control key anywhere ("^U multiplies").
std::set<std::string> page_keys(int page) {
  std::set<std::string> keys;
  for (const std::string &line : page_lines(page)) {
    for (const std::string &segment : line_segments(line)) {
      std::istringstream in(segment);
      std::vector<std::string> words;
      bool all_keys = true;
      for (std::string word; in >> word;) {
        if (word == "or" || word == "motion") continue;
        all_keys = all_keys && word_is_key(word);
        words.push_back(word);
      }
      if (all_keys) keys.insert(words.begin(), words.end());
    }
    static const std::regex control(R"(\^[A-Z])");
    for (std::sregex_iterator it(line.begin(), line.end(), control), end; it != end; ++it)
      keys.insert(it->str());
  }
  return keys;
}

struct KeyPage {
  int page;
  const char *sections[2];
};

TEST(ManPage, NamesEveryKeyOfTheHelpPagesInTheirSection) {
  const KeyPage pages[] = {
      {3, {"Cursor movement", "Counts"}}, {4, {"Cell entry and editing", nullptr}},
      {5, {"LINE EDITOR", nullptr}},      {6, {"Files", nullptr}},
      {7, {"Rows and columns", nullptr}}, {8, {"Ranges", nullptr}},
      {9, {"Other keys", nullptr}},
  };
  for (const KeyPage &page : pages) {
    std::string text;
    for (const char *section : page.sections)
      if (section) text += man_section(section);
    std::set<std::string> words = section_words(text);
    std::set<std::string> keys = page_keys(page.page);
    EXPECT_GE(keys.size(), 3u) << page_lines(page.page)[0];
    for (const std::string &key : keys)
      EXPECT_TRUE(words.count(key)) << "help" << page_lines(page.page)[0] << " names " << key
                                    << ", section " << page.sections[0] << " does not";
  }
}

TEST(ManPage, NamesEveryToggleAndSetOption) {
  std::string toggles = man_section("Options");
  int seen = 0;
  for (const std::string &line : page_lines(1)) {
    std::smatch m;
    if (!std::regex_match(line, m, std::regex(R"( {5}(\S)  .*)"))) continue;
    seen++;
    EXPECT_NE(toggles.find("^T " + m[1].str()), std::string::npos) << "^T " << m[1];
  }
  EXPECT_GE(seen, 10);

  std::set<std::string> options;  // "iterations=" and "n" name the option iterations
  for (const std::string &word : section_words(man_section("Options of set")))
    options.insert(word.substr(0, word.find('=')));
  seen = 0;
  for (const std::string &line : page_lines(2)) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(R"(^ {5}set !?([a-z]+))"))) continue;
    seen++;
    EXPECT_TRUE(options.count(m[1].str())) << "set " << m[1];
  }
  EXPECT_GE(seen, 8);
}

TEST(ManPage, NamesEveryFunctionInTheGroupOfItsHelpPage) {
  const struct {
    int page;
    const char *section;
  } groups[] = {{11, "Range functions"},     {12, "Numeric functions"},
                {13, "String functions"},    {14, "Financial functions"},
                {15, "Time and date functions"}};
  for (const auto &group : groups) {
    std::string text = man_section(group.section);
    std::set<std::string> functions;
    for (const std::string &line : page_lines(group.page)) {
      static const std::regex name(R"(@[a-z0-9]+)");
      for (std::sregex_iterator it(line.begin(), line.end(), name), end; it != end; ++it)
        functions.insert(it->str());
    }
    EXPECT_GE(functions.size(), 3u) << group.section;
    for (const std::string &function : functions)
      EXPECT_TRUE(std::regex_search(text, std::regex(function + R"(([^a-z0-9]|$))")))
          << group.section << " lacks " << function;
  }
}

}  // namespace
