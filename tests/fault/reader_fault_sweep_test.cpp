// The readers' calls made to fail in turn: the probe and ranges of a large hashed folder, the
// look-ups of --empty, the threads of -r, the watch's inotify, poll and signalfd, and --merge's
// reads. For each N the Nth call of one kind fails, and the run must end, under a deadline, in
// the undisturbed run's answer or in status 2 with a message: never in another answer, never in
// a hang.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fault/preloaded_run.h"
#include "tests/support/temp_folder.h"

namespace qvn {
namespace {

using test::read_bytes;
using test::TempFolder;

// A run that has not ended by then waits for good: minutes, so that a slow machine is no hang.
constexpr int kDeadlineMs = 120 * 1000;
// Up to this many calls every N is swept; past it, the first ones and an even spread of the rest,
// since a large folder's look-ups or a watch's allocations run into thousands.
constexpr long kEveryUpTo = 48;
constexpr long kFirstAlways = 8;
constexpr long kSpread = 16;
// Names of the large folder: more than two readers' worth of directory bytes.
constexpr long kLargeNames = 40000;
constexpr off_t kLargeBytes = off_t{512} * 1024;
constexpr long kLargeGap = 20000;
// Levels of the deep chain, and the descriptors it is walked with: a quarter of them stay open.
constexpr int kDeepLevels = 12;
constexpr rlim_t kDeepDescriptors = 24;

enum class Fixture {
  small,      // f1 f2 f4 f5, f2 and f5 empty
  tree,       // the small folder, with sub-folders of its own
  large,      // kLargeNames frames of a render, kLargeGap left out
  documents,  // two --json --shard documents for --merge
  deep,       // a chain of folders, each with a sibling: more than a few descriptors hold
};

struct Fault {
  const char* call;
  int error;
};

struct Sweep {
  const char* name;
  Fixture fixture;
  bool needs_threads;  // reaches its calls only where folders are read by several threads
  std::vector<const char*> options;
  std::vector<Fault> faults;
  rlim_t descriptors = 0;  // the most the run may hold open, or 0 for the test's own limit
};

struct Case {
  const Sweep* sweep;
  Fault fault;
};

struct Ending {
  bool hung = false;
  bool exited = false;
  int status = -1;  // the exit status, or the signal that ended it
  bool tripped = false;
  long calls = 0;                // the calls of the chosen kind that the run made
  std::vector<long> at_threads;  // the calls made by the time each thread started
  std::string out;
  std::string err;
};

std::string frame_name(long n) {
  std::array<char, 32> name{};
  std::snprintf(name.data(), name.size(), "shot.%07ld.exr", n);
  return name.data();
}

void write_file(const std::filesystem::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << file;
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

void make_small(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const auto& [name, bytes] : {std::pair{"f1", "x"}, {"f2", ""}, {"f4", "x"}, {"f5", ""}}) {
    write_file(folder / name, bytes);
  }
}

// Links to one file, so that the names cost no inode each.
void make_large(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path source = folder / "source";
  write_file(source, "x");
  for (long n = 0; n < kLargeNames; ++n) {
    if (n == kLargeGap) continue;
    ASSERT_EQ(::link(source.c_str(), (folder / frame_name(n)).c_str()), 0) << n;
  }
}

std::size_t processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return ::sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<std::size_t>(CPU_COUNT(&set))
                                                       : 1;
}

// Waits for the child until the deadline; false where it is still running then.
bool ended_in_time(pid_t pid, int& status) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    int ready = 0;
    do {
      ready = ::poll(&p, 1, kDeadlineMs);
    } while (ready < 0 && errno == EINTR);
    ::close(pidfd);
    if (ready == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
  }
  return ::waitpid(pid, &status, 0) == pid;
}

// The fixtures, made once for every case of the process, and the runs' scratch files.
class Scratch {
 public:
  std::filesystem::path root() const { return root_.path(); }

  // Where the fixture cannot be had here, why.
  std::optional<std::string> unavailable(Fixture f) {
    const std::filesystem::path folder = path_of(f);
    if (f == Fixture::large) {
      struct stat st {};
      if (::stat(folder.c_str(), &st) != 0 || st.st_size < kLargeBytes) {
        return "the temporary folder's file system keeps the large folder in fewer than 512 "
               "KiB, so no several readers read it";
      }
    }
    return std::nullopt;
  }

  // The arguments after the options.
  std::vector<std::string> operands(Fixture f) {
    if (f != Fixture::documents) return {path_of(f).string()};
    return {(path_of(f) / "a.json").string(), (path_of(f) / "b.json").string()};
  }

  // One run with the library preloaded; `call` empty for none chosen.
  Ending run(const std::vector<std::string>& args, const Fault& fault, long n,
             rlim_t descriptors = 0) const {
    const std::filesystem::path log = root() / "fault.log";
    const std::filesystem::path count = root() / "fault.count";
    const std::filesystem::path threads = root() / "fault.threads";
    for (const auto& file : {log, count, threads}) std::filesystem::remove(file);
    const std::vector<std::string> env = test::preloaded_environment(
        QVN_FAULT_LIB, {
                           std::string("QVN_FAULT_CALL=") + fault.call,
                           "QVN_FAULT_N=" + std::to_string(n),
                           "QVN_FAULT_ERRNO=" + std::to_string(fault.error),
                           "QVN_FAULT_LOG=" + log.string(),
                           "QVN_FAULT_COUNT=" + count.string(),
                           "QVN_FAULT_THREADS=" + threads.string(),
                       });
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (descriptors != 0) limit.rlim_cur = descriptors;
    const pid_t pid = ::fork();
    if (pid == 0) {
      test::exec_into(args, env, (root() / "stdout").string(), (root() / "stderr").string(), [&] {
        const int null_fd = ::open("/dev/null", O_RDONLY);
        return null_fd >= 0 && ::dup2(null_fd, 0) == 0 && ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
      });
    }
    Ending e;
    int status = 0;
    e.hung = !ended_in_time(pid, status);
    e.exited = WIFEXITED(status);
    e.status = e.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    e.tripped = std::filesystem::exists(log) && !read_bytes(log).empty();
    if (std::filesystem::exists(count)) {
      std::istringstream line(read_bytes(count));
      std::string family;
      line >> family >> e.calls;
    }
    if (std::filesystem::exists(threads)) {
      std::istringstream lines(read_bytes(threads));
      std::string family;
      long at = 0;
      while (lines >> family >> at) e.at_threads.push_back(at);
    }
    e.out = read_bytes(root() / "stdout");
    e.err = read_bytes(root() / "stderr");
    return e;
  }

 private:
  std::filesystem::path path_of(Fixture f) {
    const Maker& maker = maker_of(f);
    std::filesystem::path folder = root() / maker.name;
    if (!made_.contains(f)) {
      made_[f] = true;
      maker.make(*this, folder);
    }
    return folder;
  }

  struct Maker {
    const char* name;
    void (*make)(const Scratch& scratch, const std::filesystem::path& folder);
  };
  static const Maker& maker_of(Fixture f) {
    // By Fixture's values.
    static constexpr std::array<Maker, 5> kMakers{{
        {"small", [](const Scratch&, const std::filesystem::path& at) { make_small(at); }},
        {"tree", [](const Scratch&, const std::filesystem::path& at) { make_tree(at); }},
        {"large", [](const Scratch&, const std::filesystem::path& at) { make_large(at); }},
        {"documents",
         [](const Scratch& s, const std::filesystem::path& at) { s.make_documents(at); }},
        {"deep", [](const Scratch&, const std::filesystem::path& at) { make_deep(at); }},
    }};
    return kMakers.at(static_cast<std::size_t>(f));
  }

  static void make_tree(const std::filesystem::path& folder) {
    make_small(folder);
    make_small(folder / "sh010");
    make_small(folder / "sh010" / "deep");
    make_small(folder / "sh020");
  }

  static void make_deep(const std::filesystem::path& folder) {
    std::filesystem::path level = folder;
    for (int i = 0; i < kDeepLevels; ++i) {
      make_small(level / "s");
      level /= "d";
    }
    make_small(level);
  }

  // Each of the two parts checked on its own, as a render farm's machines would.
  void make_documents(const std::filesystem::path& folder) const {
    make_small(folder / "a");
    std::filesystem::create_directories(folder / "b");
    for (const char* name : {"f7", "f9"}) write_file(folder / "b" / name, "x");
    for (const char* part : {"a", "b"}) {
      const Ending e =
          run({QVN_CHECK_PATH, "--json", "--shard", (folder / part).string()}, {"none", 0}, 0);
      // A part's findings are the merge's to judge: it exits 0.
      ASSERT_TRUE(e.exited && e.status == 0) << e.status << ": " << e.err;
      write_file(folder / (std::string(part) + ".json"), e.out);
    }
  }

  TempFolder root_;
  std::map<Fixture, bool> made_;
};

// The Ns to fail for a run that makes `calls` of the kind: every one, or a spread where they
// are many, and those about each thread's start (where an allocation starts it); one past the
// last, where nothing fails.
std::vector<long> ns_for(long calls, const std::vector<long>& at_threads) {
  std::vector<long> ns;
  if (calls <= kEveryUpTo) {
    for (long n = 1; n <= calls + 1; ++n) ns.push_back(n);
    return ns;
  }
  for (long n = 1; n <= kFirstAlways; ++n) ns.push_back(n);
  for (long i = 1; i <= kSpread; ++i)
    ns.push_back(kFirstAlways + (calls - kFirstAlways) * i / kSpread);
  for (const long at : at_threads) {
    for (long n = std::max(at - 1, 1L); n <= at + 1; ++n) ns.push_back(n);
  }
  ns.push_back(calls + 1);
  std::sort(ns.begin(), ns.end());
  ns.erase(std::unique(ns.begin(), ns.end()), ns.end());
  return ns;
}

std::string last_line(const std::string& text) {
  const std::size_t end = text.ends_with('\n') ? text.size() - 1 : text.size();
  const std::size_t begin = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(begin == std::string::npos || end == 0 ? 0 : begin + 1, end - begin - 1);
}

// Where they differ, the first difference and the lengths; a large folder's report is long.
::testing::AssertionResult same_text(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  const auto at = static_cast<std::size_t>(
      std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin());
  constexpr std::size_t kShown = 120;
  return ::testing::AssertionFailure()
         << got.size() << " bytes where " << want.size() << " were wanted, from byte " << at
         << ": \"" << got.substr(at, kShown) << "\" where \"" << want.substr(at, kShown)
         << "\" was wanted";
}

// A run that failed one call: the undisturbed answer, or status 2 and what failed.
void judge(const Fault& fault, const Ending& clean, const Ending& e) {
  ASSERT_FALSE(e.hung) << "still running after " << kDeadlineMs / 1000 << " s";
  ASSERT_TRUE(e.exited) << "ended by signal " << e.status << "; " << e.err;
  if (e.status == 2) {
    const std::string told = last_line(e.err);
    EXPECT_EQ(told.rfind("qvn-check: ", 0), 0U) << e.err;
    if (std::strcmp(fault.call, "malloc") == 0) {
      EXPECT_EQ(told, "qvn-check: out of memory") << e.err;
    }
    return;
  }
  EXPECT_EQ(e.status, clean.status) << e.err;
  EXPECT_TRUE(same_text(e.out, clean.out)) << e.err;
  EXPECT_TRUE(same_text(e.err, clean.err));
}

class ReaderFaultSweep : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { scratch_ = std::make_unique<Scratch>(); }
  static void TearDownTestSuite() { scratch_.reset(); }
  static std::unique_ptr<Scratch> scratch_;
};

std::unique_ptr<Scratch> ReaderFaultSweep::scratch_;

TEST_P(ReaderFaultSweep, EveryCallEndsRightOrInAnError) {
  if (test::kUnderAsan) GTEST_SKIP() << "the sweep replaces the allocator, which ASan owns";
  const Case& c = GetParam();
  if (c.sweep->needs_threads && processors() < 2) {
    GTEST_SKIP() << "one processor: every folder is read by one thread, so the calls of the "
                    "readers' threads are never made";
  }
  Scratch& s = *scratch_;
  std::vector<std::string> args{QVN_CHECK_PATH};
  args.insert(args.end(), c.sweep->options.begin(), c.sweep->options.end());
  const std::vector<std::string> operands = s.operands(c.sweep->fixture);
  if (const std::optional<std::string> why = s.unavailable(c.sweep->fixture)) GTEST_SKIP() << *why;
  args.insert(args.end(), operands.begin(), operands.end());

  const rlim_t descriptors = c.sweep->descriptors;
  const Ending clean = s.run(args, c.fault, 0, descriptors);
  ASSERT_TRUE(clean.exited && !clean.hung && clean.status != 2)
      << clean.status << ": " << clean.err;
  ASSERT_GT(clean.calls, 0) << "the run makes no " << c.fault.call << " call to fail";
  const std::vector<long> at_threads =
      std::strcmp(c.fault.call, "malloc") == 0 ? clean.at_threads : std::vector<long>{};
  for (const long n : ns_for(clean.calls, at_threads)) {
    SCOPED_TRACE("call " + std::string(c.fault.call) + " " + std::to_string(n) + " of " +
                 std::to_string(clean.calls));
    const Ending e = s.run(args, c.fault, n, descriptors);
    if (e.tripped) {
      judge(c.fault, clean, e);
    } else {
      ASSERT_FALSE(e.hung);
      EXPECT_TRUE(e.exited && e.status == clean.status) << e.status << ": " << e.err;
      EXPECT_TRUE(same_text(e.out, clean.out));
    }
    if (HasFailure()) return;
  }
}

// The watch ends on its own a moment after the last change, in the report of that moment.
const std::vector<const char*> kWatchBriefly{"--watch", "--idle", "0.05"};

std::vector<const char*> joined(std::vector<const char*> a, const std::vector<const char*>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Sweep kSweeps[] = {
    {"Large", Fixture::large, true, {}, {{"lseek", EIO}, {"open", EIO}, {"getdents64", EIO}}},
    {"LargeRecursive", Fixture::large, true, {"-r"}, {{"lseek", EIO}, {"malloc", ENOMEM}}},
    {"LargeEmpty", Fixture::large, true, {"--empty"}, {{"lookup", EIO}, {"lseek", EIO}}},
    {"Empty",
     Fixture::small,
     false,
     {"--empty"},
     {{"lookup", EIO}, {"lookup", EACCES}, {"lookup", ENOMEM}, {"lookup", ESTALE}}},
    {"EmptyRecursive", Fixture::tree, false, {"--empty", "-r"}, {{"lookup", EIO}}},
    {"Recursive",
     Fixture::tree,
     true,
     {"-r"},
     {{"malloc", ENOMEM}, {"open", EMFILE}, {"getdents64", EIO}, {"close", EIO}}},
    {"Watch",
     Fixture::small,
     false,
     kWatchBriefly,
     {{"inotify", ENOSPC},
      {"poll", EINTR},
      {"poll", ENOMEM},
      {"signalfd", EMFILE},
      {"malloc", ENOMEM}}},
    {"WatchRecursive",
     Fixture::tree,
     true,
     joined(kWatchBriefly, {"-r"}),
     {{"inotify", ENOSPC}, {"poll", ENOMEM}, {"signalfd", EMFILE}, {"malloc", ENOMEM}}},
    {"WatchLarge", Fixture::large, true, kWatchBriefly, {{"lseek", EIO}}},
    {"DeepRecursive",
     Fixture::deep,
     true,
     {"-r"},
     {{"open", EIO}, {"stat", EIO}, {"getdents64", EIO}, {"close", EIO}, {"malloc", ENOMEM}},
     kDeepDescriptors},
    {"Merge",
     Fixture::documents,
     false,
     {"--merge"},
     {{"open", EIO}, {"read", EIO}, {"malloc", ENOMEM}}},
};

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const Sweep& sweep : kSweeps) {
    for (const Fault& f : sweep.faults) cases.push_back({&sweep, f});
  }
  return cases;
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.sweep->name << " " << c.fault.call;
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.sweep->name) + "_" + info.param.fault.call + "_" +
         strerrorname_np(info.param.fault.error);
}

INSTANTIATE_TEST_SUITE_P(Readers, ReaderFaultSweep, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace
}  // namespace qvn
