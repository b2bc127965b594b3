// Every I/O call and every allocation of a whole-file write made to fail in turn, and each made
// the moment of a polite kill: for each N the Nth call of one kind fails (or raises the signal),
// and the run must end with a true status and message, the old file whole or the new one
// complete, and nothing left beside it. The sweep ends at the first N that no call reaches.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/reachable_copies.h"
#include "tests/support/temp_folder.h"

namespace qvn {
namespace {

using test::listing;
using test::read_bytes;
using test::TempFolder;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif

constexpr long kMostCalls = 5000;  // far beyond what one small run makes
constexpr uid_t kNobody = 65534;

enum class Program { report, json, settings };
enum class Variant {
  plain,       // O_TMPFILE where the file system has it
  no_tmpfile,  // a named temporary beside the target
  in_place,    // the folder refuses new names, the file itself may be written
  new_file,    // nothing there yet: the file is linked straight to its name
};

// What a target that is not there reads as.
const std::string kNoFile = "(no file)";

struct Fault {
  const char* call;
  int error;   // the errno of a failed call, or 0
  int signal;  // the signal raised at the call instead, or 0
};

struct Case {
  Program program;
  Variant variant;
  Fault fault;
};

struct Ending {
  bool exited = false;
  int status = -1;  // the exit status, or the signal that ended it
  bool tripped = false;
  std::string out;
  std::string err;
};

const char* program_name(Program p) {
  switch (p) {
    case Program::report:
      return "Report";
    case Program::json:
      return "Json";
    case Program::settings:
      return "Settings";
  }
  return "";
}

const char* variant_name(Variant v) {
  switch (v) {
    case Variant::plain:
      return "";
    case Variant::no_tmpfile:
      return "NoTmpfile";
    case Variant::in_place:
      return "InPlace";
    case Variant::new_file:
      return "NewFile";
  }
  return "";
}

// A scratch tree that the user "nobody" may walk: the checked folder (a gap at 2) and the
// report's folder, which is made read-only for the in-place variant.
class Scratch {
 public:
  explicit Scratch(Variant variant) : variant_(variant) {
    if (runs_as_nobody()) {
      copies_.emplace(
          std::vector<std::filesystem::path>{QVN_CHECK_PATH, QVN_QUIT_TOOL, QVN_FAULT_LIB});
    }
    ::chmod(root_.str().c_str(), 0755);
    std::filesystem::create_directory(input());
    std::filesystem::create_directory(out());
    for (const char* name : {"a1.txt", "a3.txt", "a5.txt"}) {
      std::filesystem::path p = input() / name;
      std::fclose(std::fopen(p.c_str(), "w"));
    }
  }
  ~Scratch() { ::chmod(out().c_str(), 0755); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  bool runs_as_nobody() const { return variant_ == Variant::in_place && ::geteuid() == 0; }
  // The built file, or the copy of it that "nobody" can reach.
  std::string built(const char* file) const { return copies_ ? copies_->of(file) : file; }

  std::filesystem::path input() const { return root_.path() / "scans"; }
  std::filesystem::path out() const { return root_.path() / "out"; }

  // The target back to its old bytes (or gone), and nothing else beside it.
  void reset(const std::string& name, const std::string& old) const {
    ::chmod(out().c_str(), 0755);
    std::filesystem::remove_all(out());
    std::filesystem::create_directory(out());
    if (old == kNoFile) return;
    const std::filesystem::path target = out() / name;
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    EXPECT_EQ(::write(fd, old.data(), old.size()), static_cast<ssize_t>(old.size()));
    ::close(fd);
    ::chmod(target.c_str(), 0666);
    ::chmod(out().c_str(), variant_ == Variant::in_place ? 0555 : 0755);
  }

  std::string state(const std::string& name) const {
    const std::filesystem::path target = out() / name;
    return std::filesystem::exists(target) ? read_bytes(target) : kNoFile;
  }
  // The folder holds the target, if it is there, and nothing else.
  std::string expected_listing(const std::string& name) const {
    return std::filesystem::exists(out() / name) ? name + "\n" : "";
  }

  std::filesystem::path log() const { return root_.path() / "fault.log"; }
  // Empty, and open to "nobody" too.
  void clear_log() const {
    ::close(::open(log().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    ::chmod(log().c_str(), 0666);
  }
  std::filesystem::path captured(const char* what) const { return root_.path() / what; }

 private:
  TempFolder root_;
  Variant variant_;
  std::optional<test::ReachableCopies> copies_;
};

struct Invocation {
  std::string target_name;
  std::vector<std::string> args;  // the program first
  int success = 0;                // the status of a run that nothing disturbed
};

Invocation run_of(Program p, const Scratch& s) {
  const std::string target = (s.out() / "LIST.TXT").string();
  switch (p) {
    case Program::report:
      return {"LIST.TXT", {s.built(QVN_CHECK_PATH), "--output", target, s.input().string()}, 1};
    case Program::json:
      return {"LIST.TXT",
              {s.built(QVN_CHECK_PATH), "--json", "--output", target, s.input().string()},
              1};
    case Program::settings:
      return {"qvn.ini", {s.built(QVN_QUIT_TOOL)}, 0};
  }
  return {};
}

std::vector<std::string> environment(const Case& c, long n, const Scratch& s, bool faulty) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "QVN_FAULT_", 10) != 0 && std::strncmp(*e, "LD_PRELOAD=", 11) != 0) {
      env.emplace_back(*e);
    }
  }
  env.emplace_back("LD_PRELOAD=" + s.built(QVN_FAULT_LIB));
  if (c.variant == Variant::no_tmpfile) env.emplace_back("QVN_FAULT_NO_TMPFILE=1");
  if (!faulty) return env;
  env.emplace_back(std::string("QVN_FAULT_CALL=") + c.fault.call);
  env.emplace_back("QVN_FAULT_N=" + std::to_string(n));
  env.emplace_back("QVN_FAULT_ERRNO=" + std::to_string(c.fault.error));
  env.emplace_back("QVN_FAULT_SIGNAL=" + std::to_string(c.fault.signal));
  env.emplace_back("QVN_FAULT_LOG=" + s.log().string());
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Runs the program in the report's folder, as "nobody" where the folder's permissions must
// hold against root.
Ending run_once(const Case& c, const Invocation& r, long n, const Scratch& s, bool faulty) {
  s.clear_log();
  std::vector<std::string> args = r.args;
  std::vector<std::string> env = environment(c, n, s, faulty);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  const std::string out = s.captured("stdout").string();
  const std::string err = s.captured("stderr").string();
  const bool drop_root = s.runs_as_nobody();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out_fd < 0 || err_fd < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(120);
    if (drop_root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(121);
    if (::chdir(s.out().c_str()) != 0) ::_exit(122);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(123);
  }
  Ending e;
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  e.exited = WIFEXITED(status);
  e.status = e.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  e.tripped = !read_bytes(s.log()).empty();
  e.out = read_bytes(out);
  e.err = read_bytes(err);
  return e;
}

class FaultSweep : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (kUnderAsan) GTEST_SKIP() << "the sweep replaces the allocator, which ASan owns";
  }
};

// What a run that failed one call may end as.
void judge_failure(const Case& c, const Ending& e, const std::string& now, const std::string& old,
                   const std::string& complete) {
  if (c.program == Program::settings) {
    ASSERT_TRUE(e.exited) << "ended by signal " << e.status;
    if (e.status == 0) {
      EXPECT_EQ(now, complete);
      EXPECT_EQ(e.out.find("qvn ["), std::string::npos) << e.out;
    } else if (e.status == 1) {
      EXPECT_EQ(now, old);
      EXPECT_NE(e.out.find("qvn ["), std::string::npos) << "no fatal report: " << e.out;
    } else {
      EXPECT_EQ(e.status, 3) << e.out;  // the front end itself could not go on
      EXPECT_TRUE(now == old || now == complete) << now.size() << " bytes";
    }
    return;
  }
  ASSERT_TRUE(e.exited) << "ended by signal " << e.status << "; " << e.err;
  if (e.status == 2) {
    // A document may say that the folder could not be read; it is then the whole document.
    const bool told_in_document = c.program == Program::json && now.ends_with("\"status\":2}\n");
    if (!told_in_document) {
      EXPECT_EQ(now, old) << e.err;
    }
    EXPECT_EQ(e.err.rfind("qvn-check: ", 0), 0U) << e.err;
    if (std::strcmp(c.fault.call, "malloc") == 0) {
      EXPECT_EQ(e.err, "qvn-check: out of memory\n");
    }
  } else {
    EXPECT_EQ(e.status, 1) << e.err;
    EXPECT_EQ(now, complete) << e.err;
    EXPECT_EQ(e.err, "");  // a failure that changed nothing is not told
  }
}

// What a run that took a polite signal at one call may end as.
void judge_signal(const Case& c, const Ending& e, const std::string& now, const std::string& old,
                  const std::string& complete) {
  EXPECT_FALSE(e.exited) << "went on after signal " << c.fault.signal << ": status " << e.status;
  if (!e.exited) {
    EXPECT_EQ(e.status, c.fault.signal);
  }
  EXPECT_TRUE(now == old || now == complete) << now.size() << " bytes: " << now;
}

TEST_P(FaultSweep, EveryCallInTurn) {
  const Case& c = GetParam();
  if (c.variant == Variant::in_place && ::geteuid() == 0) {
    if (test::run_as_nobody([] { return 0; }) != 0) GTEST_SKIP() << "cannot drop root to nobody";
  }
  const Scratch s(c.variant);
  const Invocation r = run_of(c.program, s);
  const std::string old = c.variant == Variant::new_file   ? kNoFile
                          : c.program == Program::settings ? std::string(" 2 ,\"\", 7 , 9 ,\x1A")
                                                           : std::string("the old report\r\n");
  s.reset(r.target_name, old);
  const Ending clean = run_once(c, r, 0, s, false);
  ASSERT_TRUE(clean.exited && clean.status == r.success) << clean.status << ": " << clean.err;
  const std::string complete = read_bytes(s.out() / r.target_name);
  ASSERT_NE(complete, old);
  ASSERT_EQ(listing(s.out()), r.target_name + "\n");

  for (long n = 1;; ++n) {
    ASSERT_LT(n, kMostCalls) << "the sweep never ended";
    s.reset(r.target_name, old);
    const Ending e = run_once(c, r, n, s, true);
    const std::string now = s.state(r.target_name);
    SCOPED_TRACE("call " + std::string(c.fault.call) + " " + std::to_string(n));
    EXPECT_EQ(listing(s.out()), s.expected_listing(r.target_name));
    if (!e.tripped) {
      EXPECT_TRUE(e.exited && e.status == r.success) << e.status << ": " << e.err;
      EXPECT_EQ(now, complete);
      return;
    }
    if (c.fault.signal != 0) {
      judge_signal(c, e, now, old, complete);
    } else {
      judge_failure(c, e, now, old, complete);
    }
    if (HasFailure()) return;
  }
}

constexpr Fault kFailures[] = {
    {"open", EIO, 0},      {"read", EIO, 0},     {"write", ENOSPC, 0},  {"getdents64", EIO, 0},
    {"stat", EIO, 0},      {"linkat", EIO, 0},   {"rename", EIO, 0},    {"fsync", EIO, 0},
    {"close", EIO, 0},     {"unlink", EIO, 0},   {"malloc", ENOMEM, 0}, {"write", EINTR, 0},
    {"read", EINTR, 0},    {"readlink", EIO, 0}, {"access", EIO, 0},    {"fchmod", EPERM, 0},
    {"ftruncate", EIO, 0}, {"lseek", EIO, 0},    {"getcwd", EIO, 0},
};
constexpr const char* kSignalledCalls[] = {"open", "write", "fsync", "linkat", "rename", "close"};
constexpr int kPoliteSignals[] = {SIGTERM, SIGHUP, SIGINT};

void add_cases(std::vector<Case>& cases, Program p, Variant v) {
  for (const Fault& f : kFailures) cases.push_back({p, v, f});
  for (const char* call : kSignalledCalls) {
    for (int sig : kPoliteSignals) cases.push_back({p, v, {call, 0, sig}});
  }
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (Program p : {Program::report, Program::json, Program::settings}) {
    for (Variant v : {Variant::plain, Variant::no_tmpfile, Variant::in_place}) {
      add_cases(cases, p, v);
    }
  }
  // qvn.ini must be there at start-up, so only the reports are written where nothing is.
  for (Program p : {Program::report, Program::json}) add_cases(cases, p, Variant::new_file);
  return cases;
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << program_name(c.program) << variant_name(c.variant) << " " << c.fault.call;
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  std::string name =
      std::string(program_name(c.program)) + variant_name(c.variant) + "_" + c.fault.call + "_";
  name += c.fault.signal != 0 ? std::string("SIG") + sigabbrev_np(c.fault.signal)
                              : std::string(strerrorname_np(c.fault.error));
  return name;
}

INSTANTIATE_TEST_SUITE_P(Writes, FaultSweep, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace
}  // namespace qvn
