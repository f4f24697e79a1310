// The window program's standard streams as the session asks about them
// (session/program.h).
#include <unistd.h>
#include "session/program.h"

int program_output_is_terminal() { return isatty(STDOUT_FILENO); }
int program_input_is_terminal() { return isatty(STDIN_FILENO); }
