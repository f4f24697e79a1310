// TEMPORARY: placeholders for the prompt and the command loop of the window program
// until they are built; the helper that builds them deletes this file.
#include <cstdio>
#include "frontend.h"
#include "screen/screen.h"
#include "screen/session.h"
char *prompt_string(char *buf, int, int) { buf[0] = '\0'; return buf; }
