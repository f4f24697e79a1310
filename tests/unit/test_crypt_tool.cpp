// The crypt command (run as a child process, found through PLEXA_CRYPT): round trips
// of many sizes, the key taken from CRYPT_KEY_FD, and that a wrong key, a damaged,
// truncated or extended file gives exit status 1, a message and no output at all.
#include <gtest/gtest.h>
#include "test_files.h"
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

// The status is the exit code, or -1 if the child did not exit by itself, which matches none of
// the codes expected here.
struct CryptResult {
  int status;
  std::string out, err;
};

// Runs crypt with input on stdin; key_fd_text is what CRYPT_KEY_FD says (null: unset);
// the key is offered on descriptor 7 through a pipe.
CryptResult run_crypt(const std::string &input, const std::string &key, const char *key_fd_text = "7",
                      const char *argument = nullptr) {
  const char *program = getenv("PLEXA_CRYPT");
  EXPECT_NE(program, nullptr) << "PLEXA_CRYPT names the crypt command";
  // Input and output are files in a directory of this call's own, so several megabytes can pass
  // without a pipe filling up and stalling the child.
  TempDir dir;
  write_file(dir.path + "/in", input);
  int key_pipe[2];
  EXPECT_EQ(pipe(key_pipe), 0);
  // The key is written before there is a reader, so it has to fit in the pipe's buffer; the
  // longest one used here is 5000 bytes.
  EXPECT_EQ(write(key_pipe[1], key.data(), key.size()), ssize_t(key.size()));
  // The write end must be closed before the fork. A copy left open in the child would keep
  // descriptor 7 from ever reaching end of file.
  close(key_pipe[1]);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open((dir.path + "/in").c_str(), O_RDONLY);
    int out = open((dir.path + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((dir.path + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0), dup2(out, 1), dup2(err, 2), dup2(key_pipe[0], 7);
    // A null removes the variable, while "" sets it to an empty text; the key tests need both.
    if (key_fd_text)
      setenv("CRYPT_KEY_FD", key_fd_text, 1);
    else
      unsetenv("CRYPT_KEY_FD");
    // With a null argument the list ends right there, and the program sees no arguments.
    execl(program, "crypt", argument, static_cast<char *>(nullptr));
    // Reached only if execl fails. _exit leaves without running the test program's exit handlers a
    // second time in the child, and 127 is no status that a test expects.
    _exit(127);
  }
  close(key_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return CryptResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir.path + "/out"),
                     read_file(dir.path + "/err")};
}

// A fixed seed gives the same bytes in every run, so a failure can be repeated.
std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string data(n, '\0');
  for (char &ch : data)
    ch = static_cast<char>(gen());
  return data;
}

const size_t HEADER = 8 + 1 + 16 + 24;  // magic, version, salt, stream header
const size_t TAG = 17;                  // per chunk

// Encrypts and returns the sealed bytes. The tests with damaged input start from its result.
std::string seal(const std::string &plain, const std::string &key = "correct horse") {
  CryptResult r = run_crypt(plain, key);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(CryptTool, RoundTripsOfManySizes) {
  struct { const char *name; size_t size; } cases[] = {
      {"empty input", 0}, {"one byte", 1}, {"just under a chunk", 4095}, {"one chunk", 4096},
      {"just over a chunk", 4097}, {"two chunks", 8192}, {"large input", 3 * 1024 * 1024 + 5}};
  for (auto &c : cases) {
    std::string plain = random_bytes(c.size, unsigned(c.size));
    std::string sealed = seal(plain);
    // Rounds up to whole chunks, with one chunk even for empty input: 4096 bytes make 1, 4097 make
    // 2. The smallest sealed file is therefore 49 + 0 + 17 = 66 bytes.
    size_t chunks = c.size / 4096 + (c.size % 4096 != 0 || c.size == 0);
    EXPECT_EQ(sealed.size(), HEADER + c.size + chunks * TAG) << c.name;
    EXPECT_EQ(sealed.substr(0, 9), std::string("PLXCRYPT\1")) << c.name;
    // The call is the same as for sealing, with no flag for the direction: crypt has to recognise
    // sealed input by itself.
    CryptResult opened = run_crypt(sealed, "correct horse");
    EXPECT_EQ(opened.status, 0) << c.name << ": " << opened.err;
    EXPECT_EQ(opened.err, "") << c.name;
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
    EXPECT_TRUE(opened.out == plain) << c.name;
  }
}

TEST(CryptTool, EachEncryptionHasItsOwnSalt) {
  std::string a = seal("same text"), b = seal("same text");
  // Bytes 9 to 24 are the salt. With the same key and text, everything after the header must
  // differ too.
  EXPECT_NE(a.substr(9, 16), b.substr(9, 16));
  EXPECT_NE(a.substr(HEADER), b.substr(HEADER));
}

TEST(CryptTool, LongestKeyIsAccepted) {
  std::string key(4096, 'k');
  // The newline makes 4097 bytes on the descriptor, but the limit of 4096 applies to the key
  // without it.
  std::string sealed = seal("text", key + "\n");
  EXPECT_EQ(run_crypt(sealed, key).out, "text");
}

TEST(CryptTool, OneTrailingNewlineOfTheKeyIsDropped) {
  std::string sealed = seal("sheet text\n", "secret\n");
  EXPECT_EQ(run_crypt(sealed, "secret").out, "sheet text\n");
  // Losing one of two newlines leaves "secret\n", which is a different key.
  CryptResult doubled = run_crypt(sealed, "secret\n\n");
  EXPECT_EQ(doubled.status, 1);
  EXPECT_EQ(doubled.out, "");
}

// One altered input and the exact text expected on standard error.
struct Failure {
  const char *name;
  std::string input;
  const char *message;
};

TEST(CryptTool, BadInputGivesNoOutput) {
  // Sealed, this is 49 + 10000 + 3 * 17 = 10100 bytes.
  std::string plain = random_bytes(10000, 3);  // three chunks: 4096, 4096, 1808
  std::string sealed = seal(plain);
  std::string whole_chunks = seal(random_bytes(8192, 5));  // the final chunk is a full one
  // Returns a copy with one bit changed at the given offset; sealed itself stays intact for the
  // other cases.
  auto flipped = [&](size_t at) { std::string s = sealed; s[at] ^= 0x20; return s; };
  const char *damaged = "crypt: wrong key or damaged input\n";
  const char *truncated = "crypt: input is truncated\n";
  // Which message comes depends on where the chunks fall. A cut exactly between chunks leaves only
  // good chunks but no final one, so it is reported as truncated; a cut within a chunk spoils its
  // tag and is reported as damaged. An extra byte after a short final chunk is read as part of it
  // and breaks the tag, while after a full final chunk it stands alone and is reported as data
  // after the end.
  Failure cases[] = {
      {"damaged salt", flipped(12), damaged},
      {"damaged stream header", flipped(30), damaged},
      {"damaged first chunk", flipped(HEADER + 100), damaged},
      {"damaged last tag", flipped(sealed.size() - 1), damaged},
      {"cut after the magic", sealed.substr(0, 8), truncated},
      {"cut in the header", sealed.substr(0, HEADER - 1), truncated},
      {"cut after the header", sealed.substr(0, HEADER), truncated},
      {"final chunk missing", sealed.substr(0, HEADER + 2 * (4096 + TAG)), truncated},
      {"cut inside the last chunk", sealed.substr(0, sealed.size() - 5), damaged},
      {"data after a short final chunk", sealed + "x", damaged},
      {"data after a full final chunk", whole_chunks + "x", "crypt: data after the end of the encrypted stream\n"},
      {"a whole chunk after the final one", whole_chunks + sealed.substr(HEADER, 4096 + TAG),
       "crypt: data after the end of the encrypted stream\n"},
      {"unknown version", "PLXCRYPT\2" + sealed.substr(9), "crypt: unknown format version 2\n"},
  };
  for (auto &c : cases) {
    CryptResult r = run_crypt(c.input, "correct horse");
    EXPECT_EQ(r.status, 1) << c.name;
    // Holds even where only the last tag is bad and two good chunks come before it, so nothing may
    // be written until the whole input has been checked.
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, c.message) << c.name;
  }
}

TEST(CryptTool, WrongKeyGivesNoOutput) {
  std::string sealed = seal(random_bytes(9000, 4));
  // The key lacks one letter. The message is the same as for damage, since a failed tag cannot
  // tell the two apart.
  CryptResult r = run_crypt(sealed, "correct hose");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "crypt: wrong key or damaged input\n");
}

TEST(CryptTool, KeyProblemsAreUsageErrors) {
  const char *no_key = "crypt: no key (set CRYPT_KEY_FD)\n";
  // Key trouble exits with 2, unlike the 1 for bad input. In the last case the newline is not at
  // the end, so it is not dropped and the key stays at 4098 bytes.
  struct { const char *name; const char *fd_text; std::string key; const char *message; } cases[] = {
      {"unset", nullptr, "k", no_key},
      {"empty variable", "", "k", no_key},
      {"not a number", "seven", "k", no_key},
      {"descriptor not open", "99", "k", no_key},
      {"empty key", "7", "", "crypt: empty key\n"},
      {"only a newline", "7", "\n", "crypt: empty key\n"},
      {"key too long", "7", std::string(5000, 'k'), "crypt: key too long\n"},
      {"longest key with a newline and more", "7", std::string(4096, 'k') + "\nk", "crypt: key too long\n"},
  };
  for (auto &c : cases) {
    CryptResult r = run_crypt("plain", c.key, c.fd_text);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, c.message) << c.name;
  }
}

TEST(CryptTool, HelpAndUsage) {
  // Help must work without any key.
  CryptResult help = run_crypt("", "", nullptr, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("CRYPT_KEY_FD"), std::string::npos);
  EXPECT_EQ(help.out.substr(0, 5), "NAME\n");
  CryptResult wrong = run_crypt("", "k", "7", "secret");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  // The unknown argument is not repeated in the message, so a key typed there by mistake would not
  // be shown.
  EXPECT_EQ(wrong.err, "usage: CRYPT_KEY_FD=n crypt < input > output (crypt --help for more)\n");
}

}  // namespace
