// The leak check of the sanitizer builds survives what the libraries the tests load do with
// their thread-local blocks, wherever the heap puts those blocks.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define SEEKWELL_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SEEKWELL_LEAK_CHECK 1
#endif
#endif

#ifdef SEEKWELL_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr std::size_t kBlockSize = 24;  // the size of the library's block (ThreadLocalBlock.c)
constexpr std::uintptr_t kPageSize = 4096;
// A block this far into a page is where the runtime would look for a header in front of it.
constexpr std::uintptr_t kHeaderSize = 16;
constexpr int kMostBlocks = 1024;  // several pages of blocks of that size

// A block the C library allocates 16 bytes into a page: the leak check must neither die nor
// find a leak.
TEST(LeakCheck, SurvivesALoadedLibrarysThreadLocalBlockSixteenBytesIntoAPage) {
#ifndef SEEKWELL_LEAK_CHECK
  GTEST_SKIP() << "no leak check in this build";
#else
  void* library = dlopen(THREAD_LOCAL_BLOCK_LIBRARY, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto block = reinterpret_cast<char* (*)()>(dlsym(library, "ThreadLocalBlock"));
  ASSERT_NE(block, nullptr);
  // Blocks of the same size are taken, one after the other, until the next would start 16 bytes
  // into a page: the library's block, allocated at its first use, gets that place.
  static void* taken[kMostBlocks];
  int count = 0;
  std::uintptr_t step = 0;
  while (count < kMostBlocks) {
    taken[count] = std::malloc(kBlockSize);
    const auto at = reinterpret_cast<std::uintptr_t>(taken[count]);
    const auto before = count ? reinterpret_cast<std::uintptr_t>(taken[count - 1]) : 0;
    ++count;
    if (before && at > before && at - before == step && (at + step) % kPageSize == kHeaderSize) break;
    step = before && at > before ? at - before : 0;
  }
  const auto placed = reinterpret_cast<std::uintptr_t>(block());
  for (int i = 0; i < count; ++i) std::free(taken[i]);
  ASSERT_EQ(placed % kPageSize, kHeaderSize) << "the block could not be placed";
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  dlclose(library);
#endif
}

}  // namespace
