// Sealing and opening the crypt file format: an Argon2id key from the user's key and
// a random salt, then an XChaCha20-Poly1305 secretstream in chunks. Opening checks
// the whole stream before it hands back any plaintext.
#include <cstdio>
#include <cstring>
#include "crypt/crypt.h"

// Turns a plaintext buffer into a sealed one and back, entirely in memory. Both directions derive
// a stream key from the user's key and the salt kept in the file, set up a secretstream state with
// the header, then pass that one state through the chunks in order, since each step depends on
// those before it. Failures from key derivation on go through one helper that clears key and
// state, and an opening that fails among the chunks also wipes the output it had begun.
typedef crypto_secretstream_xchacha20poly1305_state StreamState;

static const char DAMAGED_MESSAGE[] = "crypt: wrong key or damaged input\n";
static const char TRUNCATED_MESSAGE[] = "crypt: input is truncated\n";

// Derives the stream key; 0 on success.
static int crypt_derive(const CryptKey &key, const unsigned char *salt, unsigned char *stream_key) {
  // The cost limits and the algorithm are not stored in the file, so changing them here would make
  // existing files fail to open.
  return crypto_pwhash(stream_key, crypto_secretstream_xchacha20poly1305_KEYBYTES,
                       reinterpret_cast<const char *>(key.bytes), key.len, salt, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                       crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13);
}

static int crypt_fail(const char *message, unsigned char *stream_key, StreamState *state) {
  sodium_memzero(stream_key, crypto_secretstream_xchacha20poly1305_KEYBYTES);
  sodium_memzero(state, sizeof *state);
  fputs(message, stderr);
  return CRYPT_FAILED;
}

// --- sealing ---

static void crypt_put_prefix(const unsigned char *salt, std::vector<unsigned char> *out) {
  out->insert(out->end(), CRYPT_MAGIC, CRYPT_MAGIC + CRYPT_MAGIC_LEN);
  out->push_back(CRYPT_VERSION);
  out->insert(out->end(), salt, salt + crypto_pwhash_SALTBYTES);
}

// Appends the chunks of plain; the last one (empty for an empty input) is FINAL.
static void crypt_seal_chunks(StreamState *state, const std::vector<unsigned char> &plain,
                              std::vector<unsigned char> *out) {
  size_t pos = 0;
  do {
    size_t n = plain.size() - pos < CRYPT_CHUNK ? plain.size() - pos : CRYPT_CHUNK;
    // 10000 bytes give chunks of 4096, 4096 and 1808, the third FINAL; 8192 bytes give two, the
    // second FINAL, with no empty chunk after it.
    int last = pos + n == plain.size();
    // An offset rather than a pointer, because resize may move the storage.
    size_t at = out->size();
    out->resize(at + n + crypto_secretstream_xchacha20poly1305_ABYTES);
    crypto_secretstream_xchacha20poly1305_push(
        state, out->data() + at, nullptr, plain.data() + pos, n, nullptr, 0,
        last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
    pos += n;
  } while (pos < plain.size());
}

int crypt_seal(const CryptKey &key, const std::vector<unsigned char> &plain, std::vector<unsigned char> *out) {
  unsigned char salt[crypto_pwhash_SALTBYTES];
  unsigned char stream_key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
  unsigned char header[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
  StreamState state;
  randombytes_buf(salt, sizeof salt);
  if (crypt_derive(key, salt, stream_key) != 0)
    return crypt_fail("crypt: out of memory deriving the key\n", stream_key, &state);
  out->reserve(CRYPT_HEADER_LEN + plain.size() + (plain.size() / CRYPT_CHUNK + 1) * 17);
  crypt_put_prefix(salt, out);
  // This fills header, so it must come before the insert below; crypt_open expects those bytes
  // right after the salt.
  crypto_secretstream_xchacha20poly1305_init_push(&state, header, stream_key);
  out->insert(out->end(), header, header + sizeof header);
  crypt_seal_chunks(&state, plain, out);
  sodium_memzero(stream_key, sizeof stream_key);
  sodium_memzero(&state, sizeof state);
  return 0;
}

// --- opening ---

// Verifies and decrypts every chunk after the header into out.
static int crypt_open_chunks(StreamState *state, const std::vector<unsigned char> &sealed,
                             std::vector<unsigned char> *out, unsigned char *stream_key) {
  size_t pos = CRYPT_HEADER_LEN;
  for (;;) {
    // Cannot wrap: crypt_open has checked that the whole header is there, and pos grows by at most
    // left.
    size_t left = sealed.size() - pos;
    // Even an empty chunk carries a tag, so fewer bytes cannot be one. Nothing left means the
    // stream stopped on a chunk boundary before FINAL.
    if (left < crypto_secretstream_xchacha20poly1305_ABYTES)
      return crypt_fail(left == 0 ? TRUNCATED_MESSAGE : DAMAGED_MESSAGE, stream_key, state);
    size_t n = left < CRYPT_SEALED_CHUNK ? left : CRYPT_SEALED_CHUNK;
    size_t at = out->size();
    out->resize(at + n - crypto_secretstream_xchacha20poly1305_ABYTES);
    unsigned char tag = 0;
    // The room for the plaintext is already part of out, so a failure here leaves it and the
    // earlier chunks for crypt_open to wipe.
    if (crypto_secretstream_xchacha20poly1305_pull(state, out->data() + at, nullptr, &tag, sealed.data() + pos, n,
                                                   nullptr, 0) != 0)
      return crypt_fail(DAMAGED_MESSAGE, stream_key, state);
    pos += n;
    if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL)
      return pos == sealed.size() ? 0 : crypt_fail("crypt: data after the end of the encrypted stream\n", stream_key, state);
    if (n < CRYPT_SEALED_CHUNK)  // a short chunk is only ever the last one
      return crypt_fail(TRUNCATED_MESSAGE, stream_key, state);
  }
}

int crypt_open(const CryptKey &key, const std::vector<unsigned char> &sealed, std::vector<unsigned char> *out) {
  unsigned char stream_key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
  StreamState state;
  memset(&state, 0, sizeof state);
  // Must come before the fixed offsets read below and the subtraction in crypt_open_chunks.
  if (sealed.size() < CRYPT_HEADER_LEN)
    return crypt_fail(TRUNCATED_MESSAGE, stream_key, &state);
  if (sealed[CRYPT_MAGIC_LEN] != CRYPT_VERSION) {
    fprintf(stderr, "crypt: unknown format version %d\n", sealed[CRYPT_MAGIC_LEN]);
    return CRYPT_FAILED;
  }
  if (crypt_derive(key, sealed.data() + CRYPT_MAGIC_LEN + 1, stream_key) != 0)
    return crypt_fail("crypt: out of memory deriving the key\n", stream_key, &state);
  // A wrong key goes unnoticed here, as the header has no tag of its own; the first chunk then
  // fails to verify.
  if (crypto_secretstream_xchacha20poly1305_init_pull(&state, sealed.data() + CRYPT_PREFIX_LEN, stream_key) != 0)
    return crypt_fail(DAMAGED_MESSAGE, stream_key, &state);
  out->reserve(out->size() + sealed.size());  // never reallocated: no stray plaintext copies
  int status = crypt_open_chunks(&state, sealed, out, stream_key);
  // Chunks that did verify are wiped too; crypt_open_chunks has already cleared the key and state.
  if (status != 0) {
    crypt_wipe(out);
    return status;
  }
  sodium_memzero(stream_key, sizeof stream_key);
  sodium_memzero(&state, sizeof state);
  return 0;
}
