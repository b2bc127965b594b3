/*
 * Builds directory records by hand, feeds them to a RangeMerge as batches, and compares the names
 * that reach its callback; no real directory is read. A Record becomes bytes in Records, a Given
 * adds the range and the doubt, and merged() runs a list of them through add() and then finish(),
 * which settles doubts still open. The last two tests drive BatchQueue alone: the order in which
 * batches come out, and the release of a waiting producer on cancel.
 */
#include "platform/posix/range_merge.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/posix/batch_queue.h"
#include "tests/support/watchdog.h"

namespace qvn {
namespace {

using Names = std::vector<std::string>;

struct Record {
  std::string name;
  std::uint64_t next;  // the position of the entry after it
};

// getdents64 records as the kernel lays them out, each aligned for a dirent64.
class Records {
 public:
  explicit Records(const std::vector<Record>& records) {
    for (const Record& r : records) {
      // Adding 7 before dividing rounds up to a multiple of 8, so the next record starts aligned.
      // With d_name at offset 19, the name "e" takes 19 + 1 + 1 = 21 bytes, rounded to 24.
      const std::size_t length = (offsetof(dirent64, d_name) + r.name.size() + 1 + 7) / 8 * 8;
      const std::size_t at = bytes_;
      bytes_ += length;
      words_.resize(bytes_ / 8);
      // Worked out afresh for each record, because the resize above may have moved the words.
      auto* record = reinterpret_cast<dirent64*>(reinterpret_cast<char*>(words_.data()) + at);
      record->d_ino = 1;
      record->d_off = static_cast<std::int64_t>(r.next);
      record->d_reclen = static_cast<unsigned short>(length);
      record->d_type = DT_REG;
      std::memcpy(record->d_name, r.name.c_str(), r.name.size() + 1);
    }
  }
  char* data() { return reinterpret_cast<char*>(words_.data()); }
  std::size_t bytes() const { return bytes_; }

 private:
  // Words rather than chars, so that the first record is aligned to 8 bytes.
  std::vector<std::uint64_t> words_;
  std::size_t bytes_ = 0;
};

// One batch as a range's reader would hand it on; `doubtful` says that its entry may also turn up
// in the next range.
struct Given {
  std::size_t range;
  bool doubtful;
  std::vector<Record> records;
};

Names names_in(const char* records, std::size_t bytes) {
  Names names;
  for (std::size_t at = 0; at < bytes;) {
    const auto* record = reinterpret_cast<const dirent64*>(records + at);
    names.emplace_back(record->d_name);
    // Steps by the length stored in the record, not by the name's; a zero length would never end
    // the loop.
    at += record->d_reclen;
  }
  return names;
}

// What the merge hands on, sorted, from `given` in that order.
Names merged(std::size_t ranges, const std::vector<Given>& given) {
  Names names;
  const TakeRecords take = [&](const char* records, std::size_t bytes) {
    for (std::string& name : names_in(records, bytes)) names.push_back(std::move(name));
  };
  RangeMerge merge(ranges, take);
  for (const Given& g : given) {
    // This buffer is gone after each turn, so a doubt carried over to a later add() cannot lean on
    // it.
    Records records(g.records);
    merge.add({records.data(), records.bytes(), g.range, g.doubtful});
  }
  merge.finish();
  // Sorting drops the order of arrival but keeps duplicates, so an entry handed on twice still
  // fails the comparison.
  std::sort(names.begin(), names.end());
  return names;
}

// The doubtful record's `next` is the bound up to which the following range is searched for the
// same name. With e at 100, a following x at 50 or at 100 leaves the doubt open and a later e
// settles it; x at 150 is past the bound, so e is handed on from the doubt itself.
TEST(RangeMerge, ADoubtfulFirstEntryComesOnceWhicheverRangeGivesIt) {
  struct Case {
    const char* what;
    std::size_t ranges;
    std::vector<Given> given;
    Names want;
  };
  const std::vector<Case> cases = {
      {"the next range reads it first",
       2,
       {{0, true, {{"e", 100}}}, {1, false, {{"e", 100}, {"f", 200}}}},
       {"e", "f"}},
      {"the next range reads it first, whatever that record tells",
       2,
       {{0, true, {{"e", 100}}}, {1, false, {{"e", 300}}}},
       {"e"}},
      {"the next range reads it after one added within the bound, in a later batch",
       2,
       {{0, true, {{"e", 100}}}, {1, false, {{"x", 50}}}, {1, false, {{"e", 120}, {"f", 300}}}},
       {"e", "f", "x"}},
      {"the next range reads it at the bound itself, as neighbours sharing a hash",
       2,
       {{0, true, {{"e", 100}}}, {1, false, {{"x", 100}, {"e", 300}}}},
       {"e", "x"}},
      {"the next range passes the bound without it",
       2,
       {{0, true, {{"e", 100}}}, {1, false, {{"x", 150}, {"y", 200}}}},
       {"e", "x", "y"}},
      {"the next range reads nothing", 2, {{0, true, {{"e", 100}}}}, {"e"}},
      {"the next range doubts it too and the third reads it",
       3,
       {{0, true, {{"e", 100}}}, {1, true, {{"e", 100}}}, {2, false, {{"e", 100}, {"f", 400}}}},
       {"e", "f"}},
      {"the next range doubts it too and the third has it no more",
       3,
       {{0, true, {{"e", 100}}}, {1, true, {{"e", 100}}}, {2, false, {{"g", 500}}}},
       {"e", "g"}},
      {"the next range doubts another",
       3,
       {{0, true, {{"e", 100}}}, {1, true, {{"f", 300}}}, {2, false, {{"f", 350}}}},
       {"e", "f"}},
      {"the last range's first entry, with no range after it",
       2,
       {{0, false, {{"a", 10}}}, {1, true, {{"z", 900}}}},
       {"a", "z"}},
      {"nothing in doubt",
       3,
       {{0, false, {{"a", 10}, {"b", 20}}}, {2, false, {{"d", 40}}}, {1, false, {{"c", 30}}}},
       {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) EXPECT_EQ(merged(c.ranges, c.given), c.want) << c.what;
}

TEST(RangeMerge, ADoubtHandedOnIsOneWholeAlignedRecord) {
  Records doubtful({{"frame.0001.exr", 777}});
  std::vector<std::pair<std::string, std::uint64_t>> seen;
  const TakeRecords take = [&](const char* records, std::size_t bytes) {
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(records) % alignof(dirent64), 0U);
    const auto* record = reinterpret_cast<const dirent64*>(records);
    ASSERT_EQ(bytes, record->d_reclen);
    EXPECT_EQ(record->d_type, DT_REG);
    seen.emplace_back(record->d_name, static_cast<std::uint64_t>(record->d_off));
  };
  RangeMerge merge(2, take);
  merge.add({doubtful.data(), doubtful.bytes(), 0, true});
  // The buffer goes back to be filled again before the doubt is settled.
  std::memset(doubtful.data(), 0, doubtful.bytes());
  EXPECT_TRUE(seen.empty());
  merge.finish();
  const std::vector<std::pair<std::string, std::uint64_t>> want{{"frame.0001.exr", 777}};
  EXPECT_EQ(seen, want);
}

TEST(BatchQueue, EachProducersBatchesComeInTheOrderHanded) {
  BatchQueue queue(3, 16, 1);
  const std::vector<char*> buffers{queue.free_buffer(), queue.free_buffer(), queue.free_buffer()};
  for (std::size_t i = 0; i < 3; ++i) queue.hand({buffers[i], i + 1, 0, false});
  // Done is declared while three batches are still queued: they must all come out before next()
  // reports the end.
  queue.producer_done(0);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto batch = queue.next();
    ASSERT_TRUE(batch.has_value());
    EXPECT_EQ(batch->buffer, buffers[i]);
  }
  EXPECT_FALSE(queue.next().has_value());
}

TEST(BatchQueue, CancellingFreesAProducerWaitingForTheOneBefore) {
  const test::Watchdog watchdog(60);
  BatchQueue queue(1, 16, 2);
  char* buffer = queue.free_buffer();
  // Producer 1 hands a batch while producer 0 has not finished, so it has to wait its turn. The
  // cancel may come before or during that wait, and hand() must return either way, or the join
  // hangs until the watchdog steps in.
  std::jthread second([&] { queue.hand({buffer, 1, 1, false}); });
  queue.cancel();
  second.join();
  EXPECT_EQ(queue.free_buffer(), nullptr);
}

}  // namespace
}  // namespace qvn
