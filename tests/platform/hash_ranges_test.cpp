/*
 * Reads folders in ranges of hash positions and compares the result with a plain listing by one
 * reader. A test fills a temporary folder with hard links, checks that its offsets are hash
 * positions, then reads it through read_hash_ranges or PosixFileSystem and compares sorted names,
 * so a lost or doubled entry shows. Tests that need such offsets skip where the folder has none.
 * Others steer the readers' order with a hook after each range's first read, or change the folder
 * from a second process. The last ones check how ReaderPlan picks the number of readers and where
 * their ranges start.
 */
#include "platform/posix/hash_ranges.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/posix_file_system.h"
#include "platform/posix/reader_plan.h"
#include "tests/support/temp_folder.h"
#include "tests/support/watchdog.h"

namespace qvn {
namespace {

using Names = std::vector<std::string>;

// Owns one folder descriptor for a scope; it cannot be copied, as two owners would close the same
// number twice. O_DIRECTORY makes the open fail on anything but a folder, and fd is then negative
// and not closed.
struct Descriptor {
  int fd;
  explicit Descriptor(const std::filesystem::path& folder)
      : fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// Pads to seven digits so that names have one length up to 9,999,999: "shot." and 42 give
// "shot.0000042.exr".
std::string frame_name(const std::string& head, std::size_t n) {
  std::array<char, 32> digits{};
  std::snprintf(digits.data(), digits.size(), "%07zu", n);
  return head + digits.data() + ".exr";
}

// A file has at most 65,000 links on ext4.
constexpr std::size_t kLinksEach = 50000;

// `count` names in `folder`, links to a few files so that they cost no inode each.
void add_names(const std::filesystem::path& folder, std::size_t count,
               const std::string& head = "shot.") {
  std::filesystem::path source;
  for (std::size_t n = 0; n < count; ++n) {
    // Starts a new source before the link limit is reached: 60,000 names take two sources, made at
    // n = 0 and n = 50,000. The head is part of the source's name, so a later call with another
    // head gets sources of its own. Each source is one more entry in the folder, which expected
    // counts must include.
    if (n % kLinksEach == 0) {
      source = folder / ("source." + head + std::to_string(n));
      ::close(::open(source.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    }
    ASSERT_EQ(::link(source.c_str(), (folder / frame_name(head, n)).c_str()), 0) << n;
  }
}

// A failed look counts as not hashed, so a path that is no folder gives false just as a folder
// without an index does.
bool hashed(const std::filesystem::path& folder) {
  const Descriptor d(folder);
  std::optional<std::uint64_t> end;
  return hash_position_end(d.fd, end).ok() && end.has_value();
}

// Readers deliver names in no order a test can foresee, so both sides are sorted before they are
// compared. Duplicates are kept: a name read twice makes the lists differ.
Names sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Names as records carry them.
void add_records(const char* records, std::size_t bytes, Names& to) {
  // Records differ in length, so each one's d_reclen leads to the next. The cast needs `records`
  // to be aligned for dirent64.
  for (std::size_t at = 0; at < bytes;) {
    const auto* record = reinterpret_cast<const dirent64*>(records + at);
    to.emplace_back(record->d_name);
    at += record->d_reclen;
  }
}

// Gives the reference that the range tests compare with, "." and ".." included, as the listing
// reports them too.
Names one_reader(const std::filesystem::path& folder) {
  PosixFileSystem fs(EntryTypes::from_listing, ReaderPlan{});
  Names names;
  EXPECT_TRUE(
      fs.list_entries(folder, [&](const FolderEntry& e) { names.emplace_back(e.native); }).ok());
  return sorted(names);
}

// The folder read in ranges through a descriptor of its own.
std::optional<FsStatus> read_folder_ranges(const std::filesystem::path& folder,
                                           const std::vector<std::uint64_t>& starts,
                                           const TakeRecords& take,
                                           const AfterFirstRead& after_first_read = {}) {
  // The descriptor must stay open until read_hash_ranges returns, which its scope sees to.
  const Descriptor d(folder);
  return read_hash_ranges(d.fd, starts, take, after_first_read);
}

// `names` is appended to without a lock, so this relies on the blocks being handed over one at a
// time, whichever range read them.
Names by_ranges(const std::filesystem::path& folder, const std::vector<std::uint64_t>& starts) {
  Names names;
  const std::optional<FsStatus> read = read_folder_ranges(
      folder, starts,
      [&](const char* records, std::size_t bytes) { add_records(records, bytes, names); });
  // An empty optional and a failed status both fail here; only a completed read in ranges passes.
  EXPECT_TRUE(read.has_value() && read->ok());
  return sorted(names);
}

// Each entry's own position as one reader meets them: the offset the record before it tells.
std::vector<std::pair<std::uint64_t, std::string>> positions(const std::filesystem::path& folder) {
  const Descriptor d(folder);
  std::vector<std::pair<std::uint64_t, std::string>> found;
  // A record tells the position of the entry after it, not its own, so the value is carried from
  // record to record and from one buffer to the next. If the first two records tell 50 and 90, the
  // first three entries lie at 0, 50 and 90.
  std::uint64_t at_next = 0;
  alignas(dirent64) std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t got = ::getdents64(d.fd, buffer.data(), buffer.size());
    // Zero is the end of the folder and a negative result an error; both end the loop, so a caller
    // that needs the whole folder compares the count with another listing.
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* record = reinterpret_cast<const dirent64*>(buffer.data() + at);
      found.emplace_back(at_next, record->d_name);
      at_next = static_cast<std::uint64_t>(record->d_off);
      at += record->d_reclen;
    }
  }
  return found;
}

// A folder of `count` names on ext4 with its hash index; none (with why) elsewhere.
std::optional<std::string> hashed_folder_unavailable(const std::filesystem::path& folder,
                                                     std::size_t count) {
  // The names go in before the look, because a folder still small enough for one block has no
  // index yet.
  add_names(folder, count);
  if (!hashed(folder)) {
    return "the temporary folder is not on ext4 with hashed folders (dir_index), where offsets "
           "are hash positions";
  }
  return std::nullopt;
}

TEST(HashRanges, TellsHashedFoldersFromOthers) {
  const test::TempFolder large;
  if (auto why = hashed_folder_unavailable(large.path(), 3000)) GTEST_SKIP() << *why;
  {
    const Descriptor d(large.path());
    std::optional<std::uint64_t> end;
    EXPECT_TRUE(hash_position_end(d.fd, end).ok());
    // LLONG_MAX is the end of the positions here, and the same value is passed to even_starts
    // wherever a test splits a folder itself.
    EXPECT_EQ(end, std::optional<std::uint64_t>(LLONG_MAX));
    // Looking leaves the descriptor where it was.
    EXPECT_EQ(::lseek(d.fd, 0, SEEK_CUR), 0);
  }
  const test::TempFolder small;  // one block, not yet indexed
  small.touch("a.1");
  EXPECT_FALSE(hashed(small.path()));
  EXPECT_FALSE(hashed(large.path() / "source.shot.0"));  // not a folder at all
}

TEST(HashRanges, TmpfsOffsetsAreNoHashPositions) {
  struct statfs shm {};
  // The offsets under test are those of tmpfs, so a missing /dev/shm or one on another file system
  // skips the test.
  if (::statfs("/dev/shm", &shm) != 0 || shm.f_type != TMPFS_MAGIC) {
    GTEST_SKIP() << "/dev/shm is not a tmpfs here";
  }
  char pattern[] = "/dev/shm/qvn-test-XXXXXX";  // NOLINT(*-avoid-c-arrays): mkdtemp's buffer
  // mkdtemp writes the real name over the X's in the array, so the path may be built only after
  // this call.
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path folder(pattern);
  add_names(folder, 3000);
  // A failed expectation lets the test go on, so the folder is removed by the next line either
  // way; no TempFolder owns it.
  EXPECT_FALSE(hashed(folder));
  std::filesystem::remove_all(folder);
}

TEST(HashRanges, EveryEntryOnceWhateverTheSizeAndTheReaders) {
  struct Case {
    std::size_t names;
    std::size_t readers;
  };
  const Case cases[] = {{200, 2},   {200, 16},  {3000, 2},  {3000, 3},
                        {3000, 64}, {40000, 2}, {40000, 7}, {40000, 16}};
  // Folders are kept by their size, so the eight cases fill only three of them.
  std::map<std::size_t, test::TempFolder> folders;
  for (const Case& c : cases) {
    // try_emplace makes a new temporary folder only for a size not met before, and `made` tells
    // whether it still has to be filled.
    const auto [at, made] = folders.try_emplace(c.names);
    const std::filesystem::path& folder = at->second.path();
    if (made) {
      if (auto why = hashed_folder_unavailable(folder, c.names)) GTEST_SKIP() << *why;
    }
    const Names want = one_reader(folder);
    ASSERT_EQ(want.size(), c.names + 3);  // ".", ".." and the one source
    EXPECT_EQ(by_ranges(folder, even_starts(LLONG_MAX, c.readers)), want)
        << c.names << " names, " << c.readers << " readers";
  }
}

// Pairs of neighbours (by position) that share the upper half of their hash.
std::size_t sharing_upper_halves(const std::vector<std::pair<std::uint64_t, std::string>>& found) {
  // Counts pairs and not groups: three entries in a row with the same upper half count as two.
  std::size_t shared = 0;
  for (std::size_t i = 1; i < found.size(); ++i) {
    if (found[i - 1].first >> 32 == found[i].first >> 32) ++shared;
  }
  return shared;
}

TEST(HashRanges, RangesMayEndAtAnEntrysOwnPosition) {
  const test::TempFolder temp;
  if (auto why = hashed_folder_unavailable(temp.path(), 60000)) GTEST_SKIP() << *why;
  // More names until a few share the upper half of their hash, as the birthday bound says they
  // will; their lower halves then order them.
  auto found = positions(temp.path());
  // Stops once two pairs are found, and after three rounds at the latest. Each round has its own
  // head, so its names do not clash with those already there.
  for (int more = 0; more < 3 && sharing_upper_halves(found) < 2; ++more) {
    add_names(temp.path(), 60000, "more" + std::to_string(more) + ".");
    found = positions(temp.path());
  }
  const Names want = one_reader(temp.path());
  ASSERT_EQ(found.size(), want.size());
  // A set keeps the starts ascending and without duplicates, however often the loop below adds the
  // same one. It holds 0 from the outset, so the first range begins at the start of the folder.
  std::set<std::uint64_t> starts{0, 1, std::uint64_t{1} << 32, (std::uint64_t{1} << 32) + 1};
  // Each entry is compared with the one before it. The entry at index 0 has position 0, where `at
  // - 1` below would wrap around.
  for (std::size_t i = 2; i < found.size(); ++i) {
    const std::uint64_t at = found[i].first;
    const std::uint64_t before = found[i - 1].first;
    // Picks about fifteen entries of each kind from 60,000, which keeps the number of ranges
    // small.
    switch (i % 4001) {
      case 0:  // at the entry: it opens the next range
        starts.insert(at);
        break;
      case 1:  // just after it: it closes the range before
        starts.insert(at + 1);
        break;
      case 2:  // ranges with nothing in them, before and after it
        starts.insert({at - 1, at, at + 1, at + 2});
        break;
      default:
        break;
    }
    // Shifting down and up again clears the lower half: 0x500000007 becomes 0x500000000. One range
    // thus starts at or before both neighbours, and another starts at the second of them.
    if (before >> 32 == at >> 32) starts.insert({at, at >> 32 << 32});
    if (before == at) starts.insert(at);  // the whole hash shared: both on one side of a cut
  }
  const std::size_t shared = sharing_upper_halves(found);
  // The number is recorded because the test also passes when no pair turned up, and the report
  // then shows it.
  RecordProperty("neighbours_sharing_a_hash_upper_half", static_cast<int>(shared));
  EXPECT_EQ(by_ranges(temp.path(), {starts.begin(), starts.end()}), want)
      << starts.size() << " ranges, " << shared << " neighbours sharing a hash's upper half";
}

TEST(HashRanges, TheFileSystemVisitsEachEntryOnceWithItsType) {
  const test::TempFolder temp;
  if (auto why = hashed_folder_unavailable(temp.path(), 20000)) GTEST_SKIP() << *why;
  // Without these the created entries would all be regular files, and a lost folder type would
  // show only on "." and "..".
  for (const char* sub : {"sub.0000001", "sub.0000002", "sub.0000003"}) {
    std::filesystem::create_directory(temp.path() / sub);
  }
  const auto listed = [&](ReaderPlan plan) {
    PosixFileSystem fs(EntryTypes::from_listing, plan);
    std::vector<std::pair<std::string, bool>> seen;
    EXPECT_TRUE(fs.list_entries(temp.path(), [&](const FolderEntry& e) {
                    seen.emplace_back(e.native, e.is_folder);
                  }).ok());
    std::sort(seen.begin(), seen.end());
    return seen;
  };
  // Seven readers at most, one for each byte of the folder, so its size does not hold the number
  // down. The pairs carry the type as well, and a doubled entry would make one list longer.
  EXPECT_EQ(listed(ReaderPlan{7, 1}), listed(ReaderPlan{}));
}

// Names that another process adds and removes while the folder is read.
class Churn {
 public:
  // The child never returns from the constructor: it loops until the destructor kills it, so no
  // test code runs twice. The parent leaves at once.
  explicit Churn(const std::filesystem::path& folder) : pid_(::fork()) {
    if (pid_ != 0) return;
    // Each step makes one name and removes the one half a circle away: n = 300 makes churn 300 and
    // removes churn 50. About 250 of the 500 names exist at a time.
    for (std::size_t n = 0;; ++n) {
      ::close(::open((folder / frame_name("churn.", n % 500)).c_str(),
                     O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
      ::unlink((folder / frame_name("churn.", (n + 250) % 500)).c_str());
    }
  }
  ~Churn() {
    // After a failed fork pid_ is -1, and kill with -1 would signal every process it may reach.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Churn(const Churn&) = delete;
  Churn& operator=(const Churn&) = delete;
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_;
};

TEST(HashRanges, EntriesPresentThroughoutComeOnceWhileOthersComeAndGo) {
  const test::Watchdog watchdog(100);
  const test::TempFolder temp;
  if (auto why = hashed_folder_unavailable(temp.path(), 30000)) GTEST_SKIP() << *why;
  // Taken before the other process starts, so it holds no churn name and none of its entries goes
  // away during the test.
  const Names stable = one_reader(temp.path());
  const Churn churn(temp.path());
  ASSERT_TRUE(churn.running());
  PosixFileSystem fs(EntryTypes::from_listing, ReaderPlan{7, 1});
  for (int round = 0; round < 5; ++round) {
    std::map<std::string, int> seen;
    ASSERT_TRUE(fs.list_entries(temp.path(), [&](const FolderEntry& e) {
                    ++seen[std::string(e.native)];
                  }).ok());
    for (const std::string& name : stable) EXPECT_EQ(seen[name], 1) << name;
    // A churn name may be missed or seen once, but not twice, and no name may turn up that was
    // neither there before nor made by the churn.
    for (const auto& [name, times] : seen) {
      EXPECT_LE(times, 1) << name;
      EXPECT_TRUE(name.starts_with("churn.") ||
                  std::binary_search(stable.begin(), stable.end(), name))
          << name;
    }
  }
}

// The first of two neighbours by position, each with a position of its own and a name of the
// test's making, with room for a range between them: the range [before + 1, entry) then reads
// `entry` first while the next range, from `entry` on, reads it too.
std::size_t neighbours_apart(const std::vector<std::pair<std::uint64_t, std::string>>& found) {
  // Positions 10, 20 and 30 fit: the range from 11 to 20 is empty, so its reader meets the entry
  // at 20 first. The "shot." test keeps ".", ".." and the source out. The folder's size stands for
  // no such pair.
  for (std::size_t k = 1; k + 2 < found.size(); ++k) {
    if (found[k].first + 1 < found[k + 1].first && found[k + 1].first < found[k + 2].first &&
        found[k + 1].second.starts_with("shot.")) {
      return k;
    }
  }
  return found.size();
}

// One range's thread waits for another's first read, so that the order of the two is the test's.
class FirstReads {
 public:
  void done(std::size_t range) {
    {
      const std::lock_guard lock(mutex_);
      done_.insert(range);
    }
    read_.notify_all();
  }
  bool wait_for(std::size_t range) {
    std::unique_lock lock(mutex_);
    // The condition is checked before waiting too, so a range that was done earlier is not missed.
    // After 60 seconds the result is false, and the test fails instead of hanging.
    return read_.wait_for(lock, std::chrono::seconds(60), [&] { return done_.contains(range); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable read_;
  std::set<std::size_t> done_;
};

TEST(HashRanges, AnEntryBothRangesReadComesOnceThoughRemovedInBetween) {
  const test::Watchdog watchdog(100);
  for (const bool remove : {true, false}) {
    const test::TempFolder temp;
    if (auto why = hashed_folder_unavailable(temp.path(), 3000)) GTEST_SKIP() << *why;
    const Names want = one_reader(temp.path());
    const auto found = positions(temp.path());
    const std::size_t k = neighbours_apart(found);
    ASSERT_LT(k, found.size()) << "no neighbours with room between them";
    const std::string& entry = found[k + 1].second;
    // Range 1 reads `entry` first and learns only where the entry after it lies, past its end;
    // range 2 has read it by the time range 1 decides, and it is gone then where `remove`.
    FirstReads reads;
    std::map<std::string, int> seen;
    const std::optional<FsStatus> read = read_folder_ranges(
        temp.path(), {0, found[k].first + 1, found[k + 1].first},
        [&](const char* records, std::size_t bytes) {
          Names names;
          add_records(records, bytes, names);
          for (const std::string& name : names) ++seen[name];
        },
        [&](std::size_t range) {
          // Only range 1 is held back. The others pass straight on to done(), and range 2's call
          // is what releases it.
          if (range == 1) {
            EXPECT_TRUE(reads.wait_for(2)) << "range 2 never read";
            if (remove) {
              EXPECT_EQ(::unlink((temp.path() / entry).c_str()), 0) << entry;
            }
          }
          reads.done(range);
        });
    ASSERT_TRUE(read.has_value() && read->ok());
    // `want` dates from before the removal, so the removed entry must still come exactly once:
    // range 2 read it while it was there.
    for (const std::string& name : want) EXPECT_EQ(seen[name], 1) << name << ", removed " << remove;
    EXPECT_EQ(seen.size(), want.size()) << "removed " << remove;
  }
}

TEST(HashRanges, AVisitorsExceptionEndsEveryReader) {
  const test::Watchdog watchdog(60);
  const test::TempFolder temp;
  if (auto why = hashed_folder_unavailable(temp.path(), 20000)) GTEST_SKIP() << *why;
  std::size_t taken = 0;
  EXPECT_THROW(read_folder_ranges(temp.path(), even_starts(LLONG_MAX, 8),
                                  [&](const char*, std::size_t) {
                                    // The count is still two at the end, so no block is handed
                                    // over after the throw, although eight ranges were being read.
                                    // The exception reaches the caller of the read.
                                    if (++taken == 2) throw std::runtime_error("visitor failed");
                                  }),
               std::runtime_error);
  EXPECT_EQ(taken, 2U);
}

TEST(HashRanges, AFolderGoneBeforeItsReadersOpenItFails) {
  const test::TempFolder temp;
  const std::filesystem::path gone = temp.path() / "gone";
  std::filesystem::create_directory(gone);
  const Descriptor d(gone);
  std::filesystem::remove(gone);
  const std::optional<FsStatus> read =
      read_hash_ranges(d.fd, even_starts(LLONG_MAX, 3), [](const char*, std::size_t) {});
  // A folder that has gone is a failed status. An empty optional would be another answer and does
  // not pass here.
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->code, FsCode::not_found);
}

TEST(ReaderPlan, ReadersGrowWithTheFolderUpToTheProcessors) {
  struct Case {
    ReaderPlan plan;
    std::uint64_t folder_bytes;
    std::size_t want;
  };
  constexpr std::uint64_t kEach = std::uint64_t{256} * 1024;
  // The size divided by the share of one reader is rounded down: 5 shares and one byte give 5. The
  // result is at least 1, and at most the smaller of the plan's own limit and 8. A share of zero
  // bytes gives the full 8.
  const Case cases[] = {
      {{16, kEach}, 4096, 1},
      {{16, kEach}, 2 * kEach, 2},
      {{16, kEach}, 5 * kEach + 1, 5},
      {{16, kEach}, 1000 * kEach, 8},
      {{3, kEach}, 1000 * kEach, 3},
      {{1, kEach}, 1000 * kEach, 1},
      {{16, 0}, 4096, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.plan.readers_for(c.folder_bytes), c.want)
        << c.plan.most << " most, " << c.folder_bytes << " bytes";
  }
}

TEST(ReaderPlan, ALargeHashedFolderIsSplitEvenlyAmongItsReaders) {
  const test::TempFolder temp;
  if (auto why = hashed_folder_unavailable(temp.path(), 3000)) GTEST_SKIP() << *why;
  struct Case {
    ReaderPlan plan;
    std::size_t want;  // readers; 0 where one reads it all
  };
  constexpr std::uint64_t kBlock = 4096;
  constexpr std::uint64_t kHuge = std::uint64_t{1} << 40;
  // 3,000 names fill far more than four blocks, so with a block for each reader the plan's limit
  // decides. With a share of 2^40 bytes the folder is too small to split.
  const Case cases[] = {{{4, kBlock}, 4}, {{3, kBlock}, 3}, {{1, kBlock}, 0}, {{4, kHuge}, 0}};
  const auto starts = [](const std::filesystem::path& folder, const ReaderPlan& plan) {
    std::vector<std::uint64_t> out;
    // The temporary Descriptor lives until the end of this whole expression, so its fd stays open
    // during the call.
    EXPECT_TRUE(hash_range_starts(Descriptor(folder).fd, plan, out).ok());
    return out;
  };
  for (const Case& c : cases) {
    const std::vector<std::uint64_t> want =
        c.want == 0 ? std::vector<std::uint64_t>{} : even_starts(LLONG_MAX, c.want);
    EXPECT_EQ(starts(temp.path(), c.plan), want) << c.plan.most << " most";
  }
  const test::TempFolder small;
  // One byte for each reader would allow four, but a folder without hash positions is not split.
  EXPECT_TRUE(starts(small.path(), ReaderPlan{4, 1}).empty());
}

TEST(ReaderPlan, TheEnvironmentMayAskForFewer) {
  struct Case {
    const char* asked;
    bool one;
  };
  // Text that is not wholly a number of at least one is ignored: "1x" does not count as 1.
  for (const Case c : {Case{"1", true}, Case{"x", false}, Case{"0", false}, Case{"1x", false}}) {
    ::setenv("QVN_READERS", c.asked, 1);
    const ReaderPlan plan = ReaderPlan::for_this_process();
    ::unsetenv("QVN_READERS");
    if (c.one) {
      EXPECT_EQ(plan.most, 1U) << c.asked;
    } else {
      // The variable is unset by now, so this second plan is the one the process gets when nothing
      // is asked.
      EXPECT_EQ(plan.most, ReaderPlan::for_this_process().most) << c.asked;
    }
  }
}

}  // namespace
}  // namespace qvn
