// The crypt command: encrypts standard input to standard output, or decrypts it when
// it is one of our encrypted files. Plexa runs it for encrypted databases; the key
// comes from an inherited descriptor so it never shows on a command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string_view>
#include "crypt/crypt.h"
#include "files/encrypted.h"

// ORDER: Plexa's loader refuses files that do not begin with these bytes.
static_assert(std::string_view(CRYPT_MAGIC) == std::string_view(CRYPT_FILE_MAGIC));

static const char HELP_TEXT[] =
    "NAME\n"
    "    crypt - encrypt or decrypt a Plexa file\n"
    "\n"
    "SYNOPSIS\n"
    "    CRYPT_KEY_FD=n crypt < input > output\n"
    "    crypt --help\n"
    "\n"
    "DESCRIPTION\n"
    "    crypt reads all of standard input and writes standard output. Input that\n"
    "    begins with the bytes \"PLXCRYPT\" and format version 1 is decrypted; any\n"
    "    other input is encrypted. The one command therefore serves both ways.\n"
    "\n"
    "    The key is read from the open file descriptor whose number is in the\n"
    "    environment variable CRYPT_KEY_FD: every byte up to end of file, with one\n"
    "    trailing newline dropped. It is never taken from the command line, where\n"
    "    other users could read it in the process list.\n"
    "\n"
    "    Encryption derives a key with Argon2id from the given key and a random\n"
    "    salt and seals the data with XChaCha20-Poly1305 in chunks of 4096 bytes;\n"
    "    the last chunk is marked final. A file is \"PLXCRYPT\", a version byte, the\n"
    "    salt, the stream header and the sealed chunks.\n"
    "\n"
    "    Decryption checks every chunk, the final mark and that nothing follows it\n"
    "    before it writes any output: with a wrong key or a damaged or truncated\n"
    "    file nothing at all is written to standard output.\n"
    "\n"
    "ENVIRONMENT\n"
    "    CRYPT_KEY_FD   number of the descriptor to read the key from\n"
    "\n"
    "EXIT STATUS\n"
    "    0   success\n"
    "    1   wrong key, damaged or truncated input, or a read or write error\n"
    "    2   no key, an empty key, or a usage error\n"
    "\n"
    "EXAMPLE\n"
    "    CRYPT_KEY_FD=3 crypt 3<keyfile <sheet.zarn >sheet.zarn.enc\n"
    "    CRYPT_KEY_FD=3 crypt 3<keyfile <sheet.zarn.enc >sheet.zarn\n";

static int crypt_usage() {
  fputs("usage: CRYPT_KEY_FD=n crypt < input > output (crypt --help for more)\n", stderr);
  return CRYPT_USAGE;
}

// The size is compared first so that memcmp stays inside the buffer. Input shorter than the magic,
// empty input included, counts as plain and gets encrypted. Only the leading bytes decide, so
// plain data that happens to begin with them is sent to crypt_open.
static int crypt_is_sealed(const std::vector<unsigned char> &input) {
  return input.size() >= CRYPT_MAGIC_LEN && memcmp(input.data(), CRYPT_MAGIC, CRYPT_MAGIC_LEN) == 0;
}

// Encrypts or decrypts input with the key and writes the result; the exit status.
static int crypt_run(const CryptKey &key, const std::vector<unsigned char> &input) {
  std::vector<unsigned char> output;
  int sealed = crypt_is_sealed(input);
  // Both calls fill output and return 0 on success. Any other value skips the write and becomes
  // the exit status, so a failed decryption puts nothing on standard output.
  int status = sealed ? crypt_open(key, input, &output) : crypt_seal(key, input, &output);
  if (status == 0 && crypt_write_all(STDOUT_FILENO, output.data(), output.size()) != 0) {
    fprintf(stderr, "crypt: cannot write the output: %s\n", strerror(errno));
    status = CRYPT_FAILED;
  }
  // After decryption output holds the plain text, so it is wiped, also when opening or writing
  // failed. After encryption it holds only sealed data and needs no wiping.
  if (sealed)
    crypt_wipe(&output);
  return status;
}

int main(int argc, char **argv) {
  // Handled before libsodium and the key are touched, so the help works with no CRYPT_KEY_FD set.
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    fputs(HELP_TEXT, stdout);
    // The text may still sit in the stdio buffer; flushing here lets a failed write, such as on a
    // full disk, reach the exit status.
    return fflush(stdout) == 0 ? CRYPT_OK : CRYPT_FAILED;
  }
  if (argc != 1)
    return crypt_usage();
  // sodium_init returns 1 when the library is already initialised, so only a negative result is a
  // failure. It must run before the other libsodium calls.
  if (sodium_init() < 0) {
    fputs("crypt: cannot initialise libsodium\n", stderr);
    return CRYPT_FAILED;
  }
  CryptKey key;
  // The key comes before the input, so a missing key ends the run with standard input unread. This
  // status exists only inside the if; the one declared below is separate.
  if (int status = crypt_read_key(&key))
    return status;
  std::vector<unsigned char> input;
  int status = CRYPT_OK;
  if (crypt_read_all(STDIN_FILENO, &input) != 0) {
    fprintf(stderr, "crypt: cannot read the input: %s\n", strerror(errno));
    status = CRYPT_FAILED;
  } else {
    status = crypt_run(key, input);
  }
  // Reached after a read error as well as after crypt_run, so the key and whatever input was read
  // are cleared on both paths. The input is wiped in either direction, since when encrypting it is
  // the plain text.
  crypt_free_key(&key);
  crypt_wipe(&input);
  return status;
}
