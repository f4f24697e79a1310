// Definitions of the file subsystem's globals (declared in files.h).
#include "files/files.h"

char cur_file[FILE_NAME_SIZE];
char *mdir;
int encrypt_files;
int tblstyle;
int csv_separator;
int csv_decimal_comma;

// Loading, saving and their front-end switches.
const char *home_dir;
int load_failures;
int allow_file_extfun;
int report_each_line;
int output_dash_is_stdout;
int output_failures;
int output_refusal;
int output_open_error;
int load_fast_lines = 1;
int table_fast_plain = 1;
