// The usage line and the manual page of plexa-batch (--help).
#include <cstdio>
#include "batch/batch.h"

void batch_usage(FILE *out) {
  fputs("usage: plexa-batch [-x] [-E] [-f] [-s SEP] [-d] [-l | -t STYLE] [-o FILE] [-n] ARG...\n"
        "       ARG is FILE, - (standard input) or -e LINE; plexa-batch --help for more\n",
        out);
}

// The page as a terminal shows it, rendered from man/plexa-batch.1 when building.
extern const char batch_page_text[];

void batch_help(FILE *out) { fputs(batch_page_text, out); }
