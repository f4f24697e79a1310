// The two sheets of the differential test: written into a scratch folder, run
// through plexa-batch (a ":"-separated table) and `ssconvert --recalc` (CSV), and
// read back one result per formula row.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "peer.h"

// --- running a command ---

static std::string read_file(const std::string &path) {
  // A file that can't be opened reads as an empty string, so a missing output file ends up as zero
  // lines, and each formula row then counts as not present.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Lets the shell take spaces and most special characters literally. The string must not hold a
// single quote itself, since that would end the quoting early.
static std::string quoted(const std::string &s) { return "'" + s + "'"; }

// Runs a shell command line; "" when it exits with 0, else what it said.
static std::string run_command(const std::string &line, const std::string &errors) {
  // The redirection is appended to the end, so the line must be one command with its own stdout
  // redirection already in place. The status is the raw value from system(), not the exit code: on
  // Linux an exit with 1 shows as 256.
  int status = system((line + " 2>" + quoted(errors)).c_str());
  if (status == 0)
    return "";
  return "`" + line + "` failed (status " + std::to_string(status) + "): " + read_file(errors);
}

// Empty lines in the middle are kept, which matters because a line's index is the sheet row. A
// final newline adds no extra line: "a\n\nb\n" gives three.
static std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);)
    lines.push_back(line);
  return lines;
}

static std::string trimmed(const std::string &s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// --- plexa-batch ---

static std::string plexa_sheet(const std::vector<PeerDataCell> &data, const std::vector<PeerFormula> &formulas) {
  std::string f = "format " + peer_column_name(PEER_FORMULA_COL) + " 30 16 1\n";
  for (const PeerDataCell &c : data) {
    std::string name = peer_column_name(c.col) + std::to_string(c.row);
    f += c.label ? "label " + name + " = \"" + c.plexa + "\"\n" : "let " + name + " = " + c.plexa + "\n";
  }
  for (size_t i = 0; i < formulas.size(); i++) {
    // Formula i sits in row i, counted from 0, in both sheets, and the readers rely on this to
    // pair output line i with formula i.
    std::string name = peer_column_name(PEER_FORMULA_COL) + std::to_string(i);
    if (!formulas[i].text) {
      f += "let " + name + " = " + formulas[i].plexa + "\n";
      continue;
    }
    // A text result can't show by itself whether it failed, so a second cell multiplies the label
    // by 0 and plexa_result looks only there for the error. Numeric formulas need no such cell.
    f += "label " + name + " = " + formulas[i].plexa + "\n";
    f += "let " + peer_column_name(PEER_ERROR_COL) + std::to_string(i) + " = " + name + "*0\n";
  }
  return f;
}

static bool is_plexa_error(const std::string &field) {
  std::string t = trimmed(field);
  return t == "ERROR" || t == "INVALID";
}

static PeerResult plexa_result(const std::vector<std::string> &fields, bool text) {
  PeerResult r{false, false, 0.0, ""};
  if (fields.size() <= PEER_FORMULA_COL)
    return r;
  r.present = true;
  const std::string &value = fields[PEER_FORMULA_COL];
  if (text) {
    // Kept untrimmed, because texts are compared exactly; only numbers and error words lose their
    // padding.
    r.text = value;
    r.error = fields.size() > PEER_ERROR_COL && is_plexa_error(fields[PEER_ERROR_COL]);
    return r;
  }
  r.error = is_plexa_error(value);
  if (!r.error) {
    std::string t = trimmed(value);
    char *end = nullptr;
    r.number = strtod(t.c_str(), &end);
    // The whole field must be a number: "12x" stops strtod at the "x" and becomes a missing
    // result, which compare reports as "no result". The test for empty is needed because strtod on
    // "" also ends at the terminator.
    r.present = !t.empty() && *end == '\0';
  }
  return r;
}

// Returns "" on success, else the message of the failed command, in which case the results are
// left untouched.
std::string peer_run_plexa(const std::string &batch, const std::string &dir,
                           const std::vector<PeerDataCell> &data, const std::vector<PeerFormula> &formulas,
                           std::vector<PeerResult> *results) {
  std::string sheet = dir + "/sheet.plx", out = dir + "/plexa.out";
  // The temporary stream closes at the end of this statement, so the sheet is fully written before
  // the command reads it.
  std::ofstream(sheet) << plexa_sheet(data, formulas);
  // The two assignments hold for this command only. HOME points to the scratch folder, so a lookup
  // there doesn't reach the user's own files.
  std::string fault = run_command("TZ=UTC0 HOME=" + quoted(dir) + " " + quoted(batch) + " -t none " +
                                      quoted(sheet) + " >" + quoted(out),
                                  dir + "/plexa.err");
  if (!fault.empty())
    return fault;
  std::vector<std::string> lines = split_lines(read_file(out));
  results->clear();
  // Adds one result per formula even when the output is short, since main indexes both result
  // lists by formula number.
  for (size_t i = 0; i < formulas.size(); i++) {
    std::vector<std::string> fields;
    if (i < lines.size()) {
      std::stringstream s(lines[i]);
      // Empty fields between separators are kept, so a field's index stays its column: "a::b"
      // gives "a", "" and "b". A text result must not contain ":", or it would be split and shift
      // the columns after it.
      for (std::string f; std::getline(s, f, ':');)
        fields.push_back(f);
    }
    results->push_back(plexa_result(fields, formulas[i].text));
  }
  return "";
}

// --- ssconvert ---

static std::string xml_escaped(const std::string &s) {
  // Each character is replaced once in a single pass, so the "&" of an inserted entity is never
  // escaped again.
  std::string out;
  for (char c : s) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
    }
  }
  return out;
}

// A cell of Gnumeric's XML: rows and columns from 0 there too (the A1 names it
// shows start at 1). A content beginning with "=" is a formula; ValueType 60 is
// a string.
static std::string gnumeric_cell(int row, int col, const std::string &content, bool label) {
  return "<gnm:Cell Row=\"" + std::to_string(row) + "\" Col=\"" + std::to_string(col) + "\"" +
         (label ? " ValueType=\"60\"" : "") + ">" + xml_escaped(content) + "</gnm:Cell>\n";
}

static std::string gnumeric_sheet(const std::vector<PeerDataCell> &data, const std::vector<PeerFormula> &formulas) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\">\n"
      "<gnm:SheetNameIndex><gnm:SheetName>S</gnm:SheetName></gnm:SheetNameIndex>\n"
      "<gnm:Sheets><gnm:Sheet><gnm:Name>S</gnm:Name>\n"
      "<gnm:MaxCol>" + std::to_string(PEER_ERROR_COL) + "</gnm:MaxCol><gnm:MaxRow>" +
      std::to_string(formulas.size() + 20) + "</gnm:MaxRow>\n<gnm:Cells>\n";
  for (const PeerDataCell &c : data)
    x += gnumeric_cell(c.row, c.col, c.gnumeric, c.label);
  // Text formulas aren't marked as strings either, as their content must be read as a formula. No
  // error cell is added, because the error shows in the result field itself.
  for (size_t i = 0; i < formulas.size(); i++)
    x += gnumeric_cell(static_cast<int>(i), PEER_FORMULA_COL, formulas[i].gnumeric, false);
  return x + "</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n";
}

// One CSV line: fields separated by commas, a quoted field doubles its quotes.
static std::vector<std::string> csv_fields(const std::string &line) {
  // Starting with one field makes n separating commas give n + 1 fields, so `a,"b""c",` yields a,
  // b"c and an empty last field.
  std::vector<std::string> fields(1);
  bool quoted_field = false;
  for (size_t i = 0; i < line.size(); i++) {
    char c = line[i];
    if (quoted_field) {
      // The doubled quote has to be tested before the closing one; ++i then skips its second half.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"')
        fields.back() += line[++i];
      else if (c == '"')
        quoted_field = false;
      else
        fields.back() += c;
    } else if (c == '"') {
      quoted_field = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The whole field must match, so a text that merely contains "#N/A" is no error.
static bool is_gnumeric_error(const std::string &field) {
  static const char *const errors[] = {"#DIV/0!", "#NUM!", "#VALUE!", "#N/A", "#REF!", "#NAME?", "#NULL!"};
  for (const char *e : errors)
    if (field == e)
      return true;
  return false;
}

std::string peer_run_gnumeric(const std::string &dir, const std::vector<PeerDataCell> &data,
                              const std::vector<PeerFormula> &formulas, std::vector<PeerResult> *results) {
  std::string sheet = dir + "/sheet.gnumeric", out = dir + "/gnumeric.csv", errors = dir + "/gnumeric.err";
  std::ofstream(sheet) << gnumeric_sheet(data, formulas);
  // ssconvert picks the CSV format from the extension of the output name.
  std::string fault = run_command("HOME=" + quoted(dir) + " ssconvert --recalc " + quoted(sheet) + " " + quoted(out),
                                  errors);
  if (!fault.empty())
    return fault;
  // Gnumeric warns about a formula it cannot read and leaves the cell as text.
  std::string said = read_file(errors);
  if (said.find("Unparsable") != std::string::npos)
    return "ssconvert could not read a formula: " + said;
  std::vector<std::string> lines = split_lines(read_file(out));
  results->clear();
  for (size_t i = 0; i < formulas.size(); i++) {
    PeerResult r{false, false, 0.0, ""};
    std::vector<std::string> fields = i < lines.size() ? csv_fields(lines[i]) : std::vector<std::string>();
    if (fields.size() > PEER_FORMULA_COL) {
      const std::string &value = fields[PEER_FORMULA_COL];
      r.present = true;
      r.error = is_gnumeric_error(value);
      // A text keeps its field as it is, even when it is an error; compare checks the error flags
      // first and then ignores the text.
      if (formulas[i].text) {
        r.text = value;
      } else if (!r.error) {
        char *end = nullptr;
        r.number = strtod(value.c_str(), &end);
        r.present = !value.empty() && *end == '\0';
      }
    }
    results->push_back(r);
  }
  return "";
}
