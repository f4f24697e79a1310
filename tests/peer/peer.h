// The differential test against Gnumeric: random formulas written twice, in the
// language and in Gnumeric's, evaluated by plexa-batch and by `ssconvert --recalc`
// over the same small data sheet, and compared. peer_formulas.cpp makes the
// pairs, peer_sheets.cpp writes and runs the two sheets, peer_gnumeric.cpp
// compares and reports.
#pragma once
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

// One formula in both languages. The language's text uses its own precedence
// and grouping with the fewest parentheses; Gnumeric's puts every compound part
// in parentheses, so that the two agree only when the language groups as it
// should. `mapped` names the deliberate differences the Gnumeric text works
// around (see peer_formulas.cpp).
struct PeerFormula {
  std::string plexa;
  std::string gnumeric;
  bool text;  // a string formula ("label"), else a number ("let")
  std::set<std::string> mapped;
};

// A data cell of the shared sheet, rows and columns from 0 as in the language.
// `plexa` and `gnumeric` are the cell's contents: a number or a formula that
// makes an exact value (19/8), or a label.
struct PeerDataCell {
  int row, col;
  std::string plexa, gnumeric;
  bool label;
};

// The column of the formulas, right of every data cell and outside every range;
// beside each string formula, a numeric cell that is INVALID when it is in error
// (the exports show no error of a text cell).
enum { PEER_FORMULA_COL = 9, PEER_ERROR_COL = 10 };

std::vector<PeerDataCell> peer_data_sheet(std::mt19937 &rng);
std::vector<PeerFormula> peer_formulas(std::mt19937 &rng, const std::vector<PeerDataCell> &data, int count);

// A result as read back: an error (ERROR, INVALID, #DIV/0! ...), a number or a
// text.
struct PeerResult {
  bool error;
  bool present;   // the row was found in the output at all
  double number;  // when not error and the formula is numeric
  std::string text;
};

// Writes both sheets into dir, runs the two programs, and reads the results of
// the formulas in order. Returns "" or what went wrong with the runs themselves.
std::string peer_run_plexa(const std::string &batch, const std::string &dir,
                           const std::vector<PeerDataCell> &data, const std::vector<PeerFormula> &formulas,
                           std::vector<PeerResult> *results);
std::string peer_run_gnumeric(const std::string &dir, const std::vector<PeerDataCell> &data,
                              const std::vector<PeerFormula> &formulas, std::vector<PeerResult> *results);

std::string peer_column_name(int col);
