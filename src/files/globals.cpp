// Definitions of the file subsystem's globals (declared in files.h).
#include "files/files.h"

char cur_file[FILE_NAME_SIZE];
char *mdir;
int encrypt_files;
int tblstyle;
const char *program_name = "plexa";
