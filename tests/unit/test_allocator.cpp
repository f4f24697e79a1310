// The checked allocator: the header in front of every block, reallocation, and the
// fatal paths (no memory, foreign or null pointers, a failed operator new).
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <new>
#include "sheet/sheet.h"

#if defined(__SANITIZE_ADDRESS__)
// Let impossible sizes come back as null so the allocator's own message is seen.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

double header_of(const void *p) {
  double h;
  memcpy(&h, static_cast<const char *>(p) - 8, 8);
  return h;
}

TEST(Allocator, BlocksCarryTheMagicHeader) {
  for (size_t n : {size_t(0), size_t(1), size_t(24), size_t(4096)}) {
    void *p = zarnxmalloc(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(header_of(p), ALLOC_MAGIC) << n;
    memset(p, 0xab, n);
    zarnxfree(p);
  }
}

TEST(Allocator, ReallocKeepsContentsAndHeader) {
  char *p = static_cast<char *>(zarnxrealloc(nullptr, 4));
  EXPECT_EQ(header_of(p), ALLOC_MAGIC) << "null reallocates as a fresh block";
  memcpy(p, "abc", 4);
  p = static_cast<char *>(zarnxrealloc(p, 100000));
  EXPECT_STREQ(p, "abc");
  EXPECT_EQ(header_of(p), ALLOC_MAGIC);
  p = static_cast<char *>(zarnxrealloc(p, 2));
  EXPECT_EQ(memcmp(p, "ab", 2), 0);
  zarnxfree(p);
}

TEST(Allocator, StrdupCopies) {
  const char *text = "a label";
  char *copy = zarnxstrdup(text);
  EXPECT_STREQ(copy, text);
  EXPECT_NE(copy, text);
  EXPECT_EQ(header_of(copy), ALLOC_MAGIC);
  zarnxfree(copy);
}

// A block that did not come from the allocator: its 8 leading bytes are not the magic.
struct Foreign {
  double words[4] = {1.0, 2.0, 3.0, 4.0};
  void *inside() { return &words[1]; }
};

using AllocatorDeathTest = ::testing::Test;

TEST_F(AllocatorDeathTest, FatalMessages) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(zarnxfree(nullptr), ::testing::ExitedWithCode(1), "^zarnxfree: NULL\n$");
  EXPECT_EXIT(
      {
        Foreign f;
        zarnxfree(f.inside());
      },
      ::testing::ExitedWithCode(1), "^zarnxfree: storage not malloc'ed\n$");
  EXPECT_EXIT(
      {
        Foreign f;
        zarnxrealloc(f.inside(), 16);
      },
      ::testing::ExitedWithCode(1), "^zarnxrealloc: storage not zarnxmalloc'ed\n$");
}

// The address sanitizer may warn on standard error first, so the message is
// matched as the last line there.
TEST_F(AllocatorDeathTest, NoMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(zarnxmalloc(SIZE_MAX), ::testing::ExitedWithCode(1), "(^|\n)zarnxmalloc: no memory\n$")
      << "a size whose header does not fit";
  EXPECT_EXIT(zarnxmalloc(SIZE_MAX / 2), ::testing::ExitedWithCode(1), "(^|\n)zarnxmalloc: no memory\n$");
  EXPECT_EXIT(
      {
        void *p = zarnxmalloc(8);
        zarnxrealloc(p, SIZE_MAX / 2);
      },
      ::testing::ExitedWithCode(1), "(^|\n)zarnxmalloc: no memory\n$");
}

TEST_F(AllocatorDeathTest, FailedOperatorNewIsFatal) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's operator new does not call the new-handler";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        volatile size_t huge = SIZE_MAX / 2;
        void *p = ::operator new(huge);
        ::operator delete(p);
      },
      ::testing::ExitedWithCode(1), "^zarnxmalloc: no memory\n$");
#endif
}

}  // namespace
