// The pages of entity records as moves take and retire them: every one of
// the last kRetiredChunks chunks retired (as many as kRetiredBytes hold)
// stays unreadable and is known as a record's old place, however the chunks
// are taken again (one at a time or several side by side at once), and
// every chunk taken is writable whole.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "standin/operations/platform_port.h"

namespace {

// Whether this process may read the byte at `p`, asked of the system
// rather than by touching it.
bool readable(const uint8_t* p) {
#ifdef _WIN32
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(p, &info, sizeof info) == 0) return false;
  return info.State == MEM_COMMIT && (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) == 0;
#else
  // A pipe's write copies from the buffer, and fails with EFAULT where it
  // cannot read it.
  static int fds[2] = {-1, -1};
  if (fds[0] < 0 && (pipe(fds) != 0 || fcntl(fds[0], F_SETFL, O_NONBLOCK) != 0)) return false;
  if (write(fds[1], p, 1) != 1) return false;
  char drained;
  return read(fds[0], &drained, 1) == 1;
#endif
}

TEST(RecordPages, TheLastRetiredChunksStayUnreadableWhileOlderOnesAreTakenAgain) {
  // Sizes in turn as the worlds of a check bring them, then one size for
  // long enough that the oldest chunks are taken again many times over.
  std::vector<size_t> sizes(80, 3 * 4096);
  sizes.insert(sizes.end(), 3 * standin::kRetiredChunks, 4096);
  sizes.insert(sizes.end(), 40, 2 * 4096);
  sizes.insert(sizes.end(), 2 * standin::kRetiredChunks, 4096);
  // Chunks so large that kRetiredBytes holds fewer than kRetiredChunks.
  const size_t large = 4 * standin::kRetiredBytes / standin::kRetiredChunks;
  sizes.insert(sizes.end(), standin::kRetiredChunks / 2, large);
  std::vector<std::pair<uint8_t*, size_t>> retired;  // in the order retired
  uint8_t* live = standin::takeRecordPages(sizes.front());
  size_t liveBytes = sizes.front();
  for (size_t k = 1; k < sizes.size(); ++k) {
    uint8_t* next = standin::takeRecordPages(sizes[k]);
    std::memset(next, static_cast<int>(k), sizes[k]);  // writable, every byte
    standin::retireRecordPages(live, liveBytes);
    retired.emplace_back(live, liveBytes);
    live = next;
    liveBytes = sizes[k];
    if (k % 61 != 0 && k + 1 != sizes.size()) continue;
    size_t kept = 0;
    for (size_t bytes = 0; kept < std::min(retired.size(), standin::kRetiredChunks); ++kept) {
      bytes += retired[retired.size() - 1 - kept].second;
      if (bytes > standin::kRetiredBytes) break;
    }
    for (size_t i = retired.size() - kept; i < retired.size(); ++i) {
      const auto [at, bytes] = retired[i];
      SCOPED_TRACE("move " + std::to_string(k) + ", chunk retired at " + std::to_string(i + 1));
      ASSERT_TRUE(standin::inRetiredRecordPages(at + bytes / 2));
      ASSERT_FALSE(readable(at));
      ASSERT_FALSE(readable(at + bytes - 1));
    }
    EXPECT_FALSE(standin::inRetiredRecordPages(live));
    EXPECT_TRUE(readable(live) && readable(live + liveBytes - 1));
  }
  standin::giveRecordPages(live, liveBytes);
}

}  // namespace
