// The listing that serves the window system while another thread reads: every name in order,
// and a caller that leaves by an exception does not wait for a read still under way.
#include "platform/win32/win32_listing.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace qvn {
namespace {

TEST(Win32Listing, EveryNameComesInOrderWithTheListingsStatus) {
  std::vector<std::string> seen;
  const FsStatus status = list_while_serving(
      [](const std::function<void(ListedEntry entry)>& sink) {
        for (int i = 0; i < 2000; ++i) sink(ListedEntry{std::to_wstring(i), i % 3 == 0});
        return FsStatus{FsCode::not_found, "gone"};
      },
      [&seen](const FolderEntry& e) {
        seen.push_back(std::string(e.native.begin(), e.native.end()) + (e.is_folder ? "/" : ""));
      },
      [] {});
  EXPECT_EQ(status.code, FsCode::not_found);
  ASSERT_EQ(seen.size(), 2000U);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(seen[static_cast<std::size_t>(i)], std::to_string(i) + (i % 3 == 0 ? "/" : ""));
  }
}

struct ClosedWhileReading {};

// As when the main window is closed while the system still reads the folder: the exception
// goes on at once, and the reader ends on its own once it is let go.
TEST(Win32Listing, AnExceptionWhileTheSystemReadsDoesNotWaitForTheRead) {
  struct Reader {
    HANDLE let_go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> done{false};
    ~Reader() {
      CloseHandle(let_go);
      CloseHandle(ended);
    }
  };
  const auto reader = std::make_shared<Reader>();
  bool thrown = false;
  try {
    // The closing window throws out of the wait, so no status comes back.
    (void)list_while_serving(
        [reader](const std::function<void(ListedEntry entry)>& sink) {
          // A read that lasts until the test lets it go, or thirty seconds at most.
          WaitForSingleObject(reader->let_go, 30000);
          reader->done = true;
          SetEvent(reader->ended);
          sink(ListedEntry{L"late", false});
          return FsStatus{};
        },
        [](const FolderEntry&) {}, [] { throw ClosedWhileReading{}; });
  } catch (const ClosedWhileReading&) {
    thrown = true;
  }
  const bool read_still_under_way = !reader->done;
  SetEvent(reader->let_go);
  EXPECT_EQ(WaitForSingleObject(reader->ended, 30000), WAIT_OBJECT_0);
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(read_still_under_way) << "the exception waited for the read to end";
}

}  // namespace
}  // namespace qvn
