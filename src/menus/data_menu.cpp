// The data commands of the menus and their keys: each asks its questions with
// prompt_string, then runs the statement it makes ("sort A1:D20 \"C desc\"") as a
// typed line, so that it is one undo step named by that line.
#include <string>
#include "formula/formula.h"
#include "formula/lexer.h"
#include "formula/saved_line.h"
#include "frontend.h"
#include "menus/menus.h"
#include "session/session.h"
#include "sheet/sheet.h"

// The answer to one question, or false when it was cancelled or left empty.
static bool data_ask(const char *question, std::string *answer) {
  char buf[LINE_BUF_SIZE / 2];
  snprintf(buf, sizeof buf, "%s", question);
  if (!prompt_string(buf, sizeof buf) || !buf[0])
    return false;
  *answer = buf;
  return true;
}

// The text as a string literal's contents: each quote with a backslash before it.
static std::string data_quoted(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '"')
      out += '\\';
    out += c;
  }
  return out;
}

// Runs the statement as if typed, the line being edited (if any) kept aside.
static void data_run(const std::string &statement) {
  if (statement.size() >= LINE_BUF_SIZE) {
    show_error("Line too long (%zu characters, at most %d)", statement.size(), LINE_BUF_SIZE - 1);
    return;
  }
  SavedLine saved;
  line_keep(&saved);
  snprintf(line_buf, LINE_BUF_SIZE, "%s", statement.c_str());
  line_pos = 0;
  parse_line();
  line_restore(&saved);
}

void data_sort_prompts() {
  std::string range, keys;
  if (data_ask("Sort the rows of range:", &range) &&
      data_ask("Sort keys (columns, each asc or desc, as \"C desc, A\"):", &keys))
    data_run("sort " + range + " \"" + data_quoted(keys) + "\"");
}

void data_filter_prompts() {
  std::string range, condition;
  if (data_ask("Filter the rows of range:", &range) &&
      data_ask("Show the rows where (a formula for the range's first row):", &condition))
    data_run("filter " + range + " \"" + data_quoted(condition) + "\"");
}

void data_replace_prompts() {
  std::string old_text, new_text;
  if (!data_ask("Replace in labels:", &old_text))
    return;
  char buf[LINE_BUF_SIZE / 2];
  snprintf(buf, sizeof buf, "Replace \"%s\" with:", old_text.c_str());
  if (!prompt_string(buf, sizeof buf))
    return;  // an empty answer deletes the text found
  data_run("replace \"" + data_quoted(old_text) + "\" \"" + data_quoted(buf) + "\"");
}

void data_titles_at_cursor() {
  char line[80];
  snprintf(line, sizeof line, "set titlerows = %d titlecols = %d", cursor_row, cursor_col);
  data_run(line);
  if (cursor_row == 0 && cursor_col == 0)
    show_error("No title rows or columns");
  else
    show_error("Titles: %d row%s and %d column%s stay on the screen", cursor_row,
               cursor_row == 1 ? "" : "s", cursor_col, cursor_col == 1 ? "" : "s");
}
