// A power cut after every call of a whole-file write: a preloaded library journals each call
// and what each sync made durable, and the disk is rebuilt as the cut may leave it, keeping only
// what was synced (file bytes by a sync of the file, names by a sync of their folder). Before
// the program has said the file is saved, the old file is whole; after, the new one is; and
// nothing is left beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fault/program_runs.h"
#include "tests/support/temp_folder.h"

namespace qvn {
namespace {

using test::Program;
using test::read_bytes;
using test::Scratch;
using test::Variant;

using Names = std::map<std::string, std::uint64_t>;  // a folder's entries and their inodes

// What a file whose bytes were never synced may read as after the cut: anything.
const std::string kUnsynced = "(bytes never synced)";

// One call of the program and what it left in the journal.
struct Call {
  std::string name;
  std::vector<Names> live;                        // the folder after the call changed its names
  std::vector<Names> synced;                      // the folder as a sync of it made it durable
  std::map<std::uint64_t, std::string> contents;  // files as a sync of each made them durable
};

Names read_names(std::istream& in, int count) {
  Names names;
  for (int i = 0; i < count; ++i) {
    std::uint64_t inode = 0;
    std::string name;
    in >> inode;
    in.get();
    std::getline(in, name);
    names[name] = inode;
  }
  return names;
}

std::vector<Call> read_journal(const std::string& text) {
  std::istringstream in(text);
  std::vector<Call> calls;
  std::string word;
  while (in >> word) {
    if (word == "call") {
      long n = 0;
      calls.emplace_back();
      in >> n >> calls.back().name;
      continue;
    }
    if (calls.empty()) break;
    if (word == "names") {
      std::string kind;
      int count = 0;
      in >> kind >> count;
      in.get();
      (kind == "synced" ? calls.back().synced : calls.back().live).push_back(read_names(in, count));
    } else if (word == "content") {
      std::uint64_t inode = 0;
      std::size_t size = 0;
      in >> inode >> size;
      in.get();
      std::string bytes(size, '\0');
      in.read(bytes.data(), static_cast<std::streamsize>(size));
      calls.back().contents[inode] = bytes;
    }
  }
  return calls;
}

// The disk as a cut would leave it, and as it stands.
struct Disk {
  Names synced_names;
  Names live_names;
  std::map<std::uint64_t, std::string> synced_bytes;

  void apply(const Call& c) {
    for (const Names& n : c.live) live_names = n;
    for (const Names& n : c.synced) synced_names = n;
    for (const auto& [inode, bytes] : c.contents) synced_bytes[inode] = bytes;
  }
  std::string bytes_of(const Names& names, const std::string& name) const {
    const auto entry = names.find(name);
    if (entry == names.end()) return test::kNoFile;
    const auto bytes = synced_bytes.find(entry->second);
    return bytes == synced_bytes.end() ? kUnsynced : bytes->second;
  }
};

// The folder before the run, all of it durable.
void take_disk(const std::filesystem::path& folder, Disk& disk) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    struct stat st {};
    ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0) << entry.path();
    disk.synced_names[entry.path().filename().string()] = st.st_ino;
    disk.synced_bytes[st.st_ino] = read_bytes(entry.path());
  }
  disk.live_names = disk.synced_names;
}

std::string names_of(const Names& names) {
  std::string out;
  for (const auto& entry : names) out += entry.first + "\n";
  return out;
}

struct Case {
  Program program;
  Variant variant;
};

class PowerCut : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (test::kUnderAsan) {
      GTEST_SKIP() << "ASan's runtime must be the first library loaded; none can be preloaded";
    }
  }
};

TEST_P(PowerCut, AfterEveryCallTheOldFileOrTheNewIsWhole) {
  const Case& c = GetParam();
  if (!test::in_place_runs(c.variant)) GTEST_SKIP() << "cannot drop root to nobody";
  const Scratch s(c.variant);
  const test::Invocation r = test::run_of(c.program, c.variant, s);
  s.reset(r.target_name, r.old);
  Disk disk;
  ASSERT_NO_FATAL_FAILURE(take_disk(s.out(), disk));

  const std::filesystem::path journal = s.fresh_log("journal");
  // The fault library, failing nothing, stands for a file system without unnamed files.
  const std::string journal_lib = s.built(QVN_JOURNAL_LIB);
  const std::string libraries =
      c.variant == Variant::no_tmpfile ? s.built(QVN_FAULT_LIB) + ":" + journal_lib : journal_lib;
  std::vector<std::string> env = test::preloaded_environment(libraries.c_str(), {});
  env.emplace_back("QVN_JOURNAL=" + journal.string());
  env.emplace_back("QVN_JOURNAL_FOLDER=" + s.out().string());
  if (c.variant == Variant::no_tmpfile) env.emplace_back("QVN_FAULT_NO_TMPFILE=1");
  const test::Ending e = test::run_once(r, c.variant, s, env);
  ASSERT_TRUE(e.exited && e.status == r.success) << e.status << ": " << e.err << e.out;
  const std::string complete = s.state(r.target_name);
  ASSERT_NE(complete, r.old);

  const std::vector<Call> calls = read_journal(read_bytes(journal));
  ASSERT_FALSE(calls.empty()) << "nothing journalled";
  bool saved = false;
  for (std::size_t k = 0; k <= calls.size(); ++k) {
    if (k > 0) disk.apply(calls[k - 1]);
    SCOPED_TRACE("cut after call " + std::to_string(k) +
                 (k > 0 ? " (" + calls[k - 1].name + ")" : std::string()));
    // Every change not synced lost.
    const std::string lost = disk.bytes_of(disk.synced_names, r.target_name);
    EXPECT_TRUE(lost == r.old || lost == complete) << lost;
    EXPECT_EQ(names_of(disk.synced_names), lost == test::kNoFile ? "" : r.target_name + "\n");
    if (saved) {
      EXPECT_EQ(lost, complete) << "the new file went back to the old";
    }
    saved = lost == complete;
    // The folder's changes kept, the bytes not synced lost, as a journal of names alone may.
    const std::string kept = disk.bytes_of(disk.live_names, r.target_name);
    EXPECT_TRUE(kept == r.old || kept == complete) << kept;
    if (HasFailure()) return;
  }
  EXPECT_TRUE(saved) << "the program said the file is saved, but a power cut takes it back";
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (Program p : {Program::report, Program::json, Program::settings}) {
    for (Variant v : {Variant::plain, Variant::no_tmpfile, Variant::in_place})
      cases.push_back({p, v});
  }
  // qvn.ini must be there at start-up, so only the reports are written where nothing is.
  for (Program p : {Program::report, Program::json}) cases.push_back({p, Variant::new_file});
  return cases;
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return std::string(test::program_name(info.param.program)) +
         test::variant_name(info.param.variant);
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << test::program_name(c.program) << test::variant_name(c.variant);
}

INSTANTIATE_TEST_SUITE_P(Writes, PowerCut, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace
}  // namespace qvn
