// The differential test against Gnumeric: `peer_gnumeric PLEXA-BATCH [SEED]`.
// Makes a few hundred random formulas from the seed (a fixed one by default, or
// PLEXA_PEER_SEED), evaluates them with plexa-batch and with `ssconvert --recalc`
// (one run of each), and compares: numbers to 1e-9 relative, texts exactly, and
// an error on one side only with one on the other. Prints the figures; on a
// disagreement, the seed and the first cases, and exits 1.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>
#include "peer.h"

namespace {

const unsigned DEFAULT_SEED = 20261225;
const int FORMULAS = 400;
const int SHOWN = 12;  // disagreements printed in full

// Numbers agree to 1e-9 of the larger; results within 1e-12 of 0 on both sides
// count as 0 (a cancellation leaves a last-bit remainder, and Gnumeric's long
// double keeps what the double rounds away, 1e-400 where the language has 0).
bool numbers_agree(double a, double b) {
  double scale = std::fmax(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) <= 1e-9 * scale + 1e-12;
}

std::string describe(const PeerResult &r, bool text) {
  if (!r.present)
    return "(missing)";
  if (r.error)
    return "error";
  if (text)
    return "\"" + r.text + "\"";
  char buf[64];
  snprintf(buf, sizeof buf, "%.17g", r.number);
  return buf;
}

// "" when the two agree, else how they differ.
std::string compare(const PeerFormula &f, const PeerResult &mine, const PeerResult &peer) {
  if (!mine.present || !peer.present)
    return "no result";
  if (mine.error || peer.error)
    return mine.error == peer.error ? "" : "error on one side";
  if (f.text)
    return mine.text == peer.text ? "" : "different text";
  return numbers_agree(mine.number, peer.number) ? "" : "different number";
}

unsigned seed_from(int argc, char **argv) {
  const char *text = argc > 2 ? argv[2] : getenv("PLEXA_PEER_SEED");
  return text && *text ? static_cast<unsigned>(strtoul(text, nullptr, 10)) : DEFAULT_SEED;
}

std::string scratch_dir() {
  const char *tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plexa-peer-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  return mkdtemp(buf.data()) ? std::string(buf.data()) : "";
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: peer_gnumeric PLEXA-BATCH [SEED]\n");
    return 2;
  }
  unsigned seed = seed_from(argc, argv);
  std::mt19937 rng(seed);
  std::vector<PeerDataCell> data = peer_data_sheet(rng);
  std::vector<PeerFormula> formulas = peer_formulas(rng, data, FORMULAS);

  std::string dir = scratch_dir();
  if (dir.empty()) {
    perror("peer_gnumeric: mkdtemp");
    return 1;
  }
  std::vector<PeerResult> mine, peer;
  std::string fault = peer_run_plexa(argv[1], dir, data, formulas, &mine);
  if (fault.empty())
    fault = peer_run_gnumeric(dir, data, formulas, &peer);
  if (!fault.empty()) {
    fprintf(stderr, "peer_gnumeric: seed %u: %s\n(the sheets are kept in %s)\n", seed, fault.c_str(), dir.c_str());
    return 1;
  }

  int agreements = 0, errors_both = 0, texts = 0, shown = 0;
  std::map<std::string, int> mapped;
  for (size_t i = 0; i < formulas.size(); i++) {
    const PeerFormula &f = formulas[i];
    texts += f.text;
    for (const std::string &m : f.mapped)
      mapped[m]++;
    std::string why = compare(f, mine[i], peer[i]);
    if (why.empty()) {
      agreements++;
      errors_both += mine[i].error;
      continue;
    }
    if (shown++ < SHOWN)
      fprintf(stderr, "row %zu: %s\n  plexa:    %s = %s\n  gnumeric: %s = %s\n", i, why.c_str(), f.plexa.c_str(),
              describe(mine[i], f.text).c_str(), f.gnumeric.c_str(), describe(peer[i], f.text).c_str());
  }
  printf("peer_gnumeric: seed %u: %zu cases (%d texts), %d agree (%d as errors on both sides)\n", seed,
         formulas.size(), texts, agreements, errors_both);
  printf("mapped to the language's rule:");
  for (const auto &[name, n] : mapped)
    printf(" %s %d", name.c_str(), n);
  printf("\n");
  int disagreements = static_cast<int>(formulas.size()) - agreements;
  if (disagreements) {
    fprintf(stderr, "peer_gnumeric: %d disagreements with seed %u (run again with PLEXA_PEER_SEED=%u; "
            "the sheets are kept in %s)\n", disagreements, seed, seed, dir.c_str());
    return 1;
  }
  if (getenv("PLEXA_PEER_KEEP"))
    return 0;
  std::string clean = "rm -rf '" + dir + "'";
  if (system(clean.c_str()) != 0)
    fprintf(stderr, "peer_gnumeric: could not remove %s\n", dir.c_str());
  return 0;
}
