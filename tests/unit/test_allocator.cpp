// The checked allocator: the header in front of every block, reallocation, the
// fatal paths (no memory, foreign or null pointers, a failed operator new), and
// the helper that faults large blocks in ahead.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <chrono>
#include <thread>
#include <vector>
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


// --- faulting blocks in ahead ---

// Waits (10 s at most) until no helper thread is at work.
bool prefault_finished() {
  for (int i = 0; i < 1000 && alloc_prefault_running() > 0; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return alloc_prefault_running() == 0;
}

// The number of the block's whole pages the kernel has in memory.
size_t resident_pages(const char *block, size_t size) {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  size_t n = (reinterpret_cast<uintptr_t>(block) + size - start) / page;
  std::vector<unsigned char> in(n);
  if (mincore(reinterpret_cast<void *>(start), n * page, in.data()) != 0)
    return 0;
  size_t resident = 0;
  for (unsigned char c : in)
    resident += c & 1;
  return resident;
}

// Whether this kernel faults pages in on request (Linux 5.14 and later).
bool kernel_populates() {
#ifdef MADV_POPULATE_WRITE
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  void *p = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  bool works = p != MAP_FAILED && madvise(p, page, MADV_POPULATE_WRITE) == 0;
  if (p != MAP_FAILED)
    munmap(p, page);
  return works;
#else
  return false;
#endif
}

TEST(AllocatorPrefault, FaultsTheBlockInAndKeepsWhatIsWritten) {
  if (!kernel_populates())
    GTEST_SKIP() << "the kernel does not fault pages in on request";
  const size_t size = size_t(16) << 20;
  char *block = static_cast<char *>(zarnxmalloc(size));
  memset(block, 'a', 4096);
  alloc_prefault(block, size);
  for (size_t i = 4096; i < size / 2; i += 512)  // written while the helper works
    block[i] = 'b';
  ASSERT_TRUE(prefault_finished());
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  EXPECT_GE(resident_pages(block, size), size / page - 2) << "every whole page faulted in";
  size_t wrong = 0;
  for (size_t i = 0; i < size; i++) {
    char want = i < 4096 ? 'a' : i < size / 2 && i % 512 == 0 ? 'b' : 0;
    wrong += block[i] != want;
  }
  EXPECT_EQ(wrong, 0u);
  zarnxfree(block);
}

TEST(AllocatorPrefault, SmallBlocksGetNoThread) {
  char *block = static_cast<char *>(zarnxmalloc(64 << 10));
  alloc_prefault(block, 64 << 10);
  EXPECT_EQ(alloc_prefault_running(), 0);
  zarnxfree(block);
}

pthread_t usr1_thread;
volatile sig_atomic_t usr1_count;
void note_usr1(int) {
  usr1_thread = pthread_self();
  usr1_count = usr1_count + 1;
}

// A signal for the process while the program's thread blocks it waits for that
// thread: the helper takes none.
TEST(AllocatorPrefault, SignalsReachTheProgramsThread) {
  struct sigaction act = {}, old = {};
  act.sa_handler = note_usr1;
  sigemptyset(&act.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &act, &old), 0);
  sigset_t usr1, before;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  const size_t size = size_t(256) << 20;
  char *block = static_cast<char *>(zarnxmalloc(size));
  usr1_count = 0;
  alloc_prefault(block, size);  // the helper starts while the caller takes SIGUSR1
  pthread_sigmask(SIG_BLOCK, &usr1, &before);
  ASSERT_EQ(alloc_prefault_running(), 1);
  kill(getpid(), SIGUSR1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(usr1_count, 0) << "taken by the helper";
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  EXPECT_EQ(usr1_count, 1);
  EXPECT_TRUE(pthread_equal(usr1_thread, pthread_self()));
  ASSERT_TRUE(prefault_finished());
  sigaction(SIGUSR1, &old, nullptr);
  zarnxfree(block);
}

}  // namespace
