// The number formatters with arbitrary pictures, kinds, widths, precisions, buffer
// sizes and values (NaN, infinities and huge magnitudes included). The output must
// stay inside the buffer and be terminated when the formatter says it made text;
// otherwise the buffer stays as it was.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "format/format.h"

struct Reader {
  const uint8_t *data;
  size_t size;
  template <typename T> T take() {
    T v{};
    size_t n = size < sizeof v ? size : sizeof v;
    memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
  }
};

// A formatter that made no text must leave the buffer as it was.
static bool untouched(const char *buf, int buflen) {
  for (int i = 0; i < buflen; i++)
    if (buf[i] != 'Z')
      return false;
  return true;
}

static const double specials[] = {NAN, INFINITY, -INFINITY, 1e308, -1e308, 0.0, -0.0, 5e-324, 0.5, 2.5};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Reader in{data, size};
  uint8_t pick = in.take<uint8_t>();
  double value = pick < 10 ? specials[pick] : in.take<double>();
  int kind = in.take<int8_t>();
  int width = in.take<uint16_t>() % 1100;
  int precision = in.take<uint8_t>() % 40;
  int buflen = 1 + in.take<uint16_t>() % 1024;
  char buf[1025];
  memset(buf, 'Z', sizeof buf);
  int made = format_column_value(kind, width, precision, value, buf, buflen);
  if (made ? !memchr(buf, '\0', buflen) : !untouched(buf, buflen))
    abort();
  if (buf[buflen] != 'Z')
    abort();
  char *picture = (char *)malloc(in.size + 1);
  memcpy(picture, in.data, in.size);
  picture[in.size] = '\0';
  memset(buf, 'Z', sizeof buf);
  made = format_picture(picture, value, buf, buflen);
  if (made ? !memchr(buf, '\0', buflen) : !untouched(buf, buflen))
    abort();
  if (buf[buflen] != 'Z')
    abort();
  free(picture);
  return 0;
}
