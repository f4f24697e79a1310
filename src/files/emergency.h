// The emergency file written when the program is about to die (emergency_file.cpp).
#pragma once
#include <cstddef>
#include "files/files.h"

// ZARN.SAVE is taken first, then ZARN.SAVE.1 up to this.
enum { EMERGENCY_MAX_SERIAL = 999 };

enum {
  EMERGENCY_PLAIN,         // encryption is off: a plain database
  EMERGENCY_ENCRYPTED,     // encrypted with the session's key
  EMERGENCY_NO_KEY,        // encryption is on but no key was typed: plain text
  EMERGENCY_CRYPT_FAILED,  // crypt failed with the session's key: plain text
};

// What emergency_file_write did.
struct EmergencySave {
  int written;                    // 1 when a file holds the sheet
  int how;                        // EMERGENCY_*
  char path[FILE_NAME_SIZE];      // the file written
  char crypt_failure[128];        // why crypt failed (EMERGENCY_CRYPT_FAILED)
  char failures[3 * FILE_NAME_SIZE];  // "path: reason" of each place that failed, "; " between
};

// Set when the program was aborted (SIGABRT, as glibc's heap checks end it): the
// heap may be damaged, so the report asks the user to check the file.
extern volatile int emergency_after_abort;

// Sets aside, once, the stream and the buffer the emergency file is written
// through, so that writing it takes nothing from the heap for them (after SIGABRT
// the heap may be damaged; after memory ran out there is little). The window
// program calls it at start-up; without it a stream is opened when needed.
void emergency_stream_prepare();

// Writes the whole used area of the sheet into a new file ZARN.SAVE (or ZARN.SAVE.N)
// in the first of the n folders that takes it ("~" is the home folder). Asks
// nothing and changes neither the current file name nor the modified counter.
void emergency_file_write(const char *const folders[], int n, EmergencySave *result);
// The line for standard error (no newline) naming the file written and how, or
// why nothing could be written.
void emergency_file_report(const EmergencySave *result, char *text, size_t size);
