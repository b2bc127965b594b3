// Every I/O call and every allocation of a whole-file write made to fail in turn, and each made
// the moment of a polite kill: for each N the Nth call of one kind fails (or raises the signal),
// and the run must end with a true status and message, the old file whole or the new one
// complete, and nothing left beside it. The sweep ends at the first N that no call reaches.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fault/program_runs.h"
#include "tests/support/temp_folder.h"

namespace qvn {
namespace {

using test::Ending;
using test::Invocation;
using test::listing;
using test::Program;
using test::read_bytes;
using test::Scratch;
using test::Variant;

constexpr long kMostCalls = 5000;  // far beyond what one small run makes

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

// What the preloaded library wrote: whether the call failed or raised its signal, and whether
// that was a sync of a folder.
struct Trip {
  bool tripped = false;
  bool folder_sync = false;
};

Trip trip_of(const std::string& log) {
  return {!log.empty(), log.find(" folder") != std::string::npos};
}

std::vector<std::string> environment(const Case& c, const Scratch& s, long n,
                                     const std::filesystem::path& log, bool faulty) {
  std::vector<std::string> env = test::preloaded_environment(s.built(QVN_FAULT_LIB).c_str(), {});
  if (c.variant == Variant::no_tmpfile) env.emplace_back("QVN_FAULT_NO_TMPFILE=1");
  if (!faulty) return env;
  env.emplace_back(std::string("QVN_FAULT_CALL=") + c.fault.call);
  env.emplace_back("QVN_FAULT_N=" + std::to_string(n));
  env.emplace_back("QVN_FAULT_ERRNO=" + std::to_string(c.fault.error));
  env.emplace_back("QVN_FAULT_SIGNAL=" + std::to_string(c.fault.signal));
  env.emplace_back("QVN_FAULT_LOG=" + log.string());
  return env;
}

class FaultSweep : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (test::kUnderAsan) GTEST_SKIP() << "the sweep replaces the allocator, which ASan owns";
  }
};

// What a run that failed one call may end as. A failed sync of the folder comes after the new
// file has taken the name, which it keeps, though the save is told as failed.
void judge_failure(const Case& c, const Ending& e, const Trip& t, const std::string& now,
                   const std::string& old, const std::string& complete) {
  const std::string& failed = t.folder_sync ? complete : old;
  if (c.program == Program::settings) {
    ASSERT_TRUE(e.exited) << "ended by signal " << e.status;
    if (e.status == 0) {
      EXPECT_EQ(now, complete);
      EXPECT_EQ(e.out.find("qvn ["), std::string::npos) << e.out;
    } else if (e.status == 1) {
      EXPECT_EQ(now, failed);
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
      EXPECT_EQ(now, failed) << e.err;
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
  if (!test::in_place_runs(c.variant)) GTEST_SKIP() << "cannot drop root to nobody";
  const Scratch s(c.variant);
  const Invocation r = run_of(c.program, c.variant, s);
  const std::string& old = r.old;
  s.reset(r.target_name, old);
  const Ending clean =
      run_once(r, c.variant, s, environment(c, s, 0, s.fresh_log("fault.log"), false));
  ASSERT_TRUE(clean.exited && clean.status == r.success) << clean.status << ": " << clean.err;
  const std::string complete = read_bytes(s.out() / r.target_name);
  ASSERT_NE(complete, old);
  ASSERT_EQ(listing(s.out()), r.target_name + "\n");

  for (long n = 1;; ++n) {
    ASSERT_LT(n, kMostCalls) << "the sweep never ended";
    s.reset(r.target_name, old);
    const std::filesystem::path log = s.fresh_log("fault.log");
    const Ending e = run_once(r, c.variant, s, environment(c, s, n, log, true));
    const Trip t = trip_of(read_bytes(log));
    const std::string now = s.state(r.target_name);
    SCOPED_TRACE("call " + std::string(c.fault.call) + " " + std::to_string(n));
    EXPECT_EQ(listing(s.out()), s.expected_listing(r.target_name));
    if (!t.tripped) {
      EXPECT_TRUE(e.exited && e.status == r.success) << e.status << ": " << e.err;
      EXPECT_EQ(now, complete);
      return;
    }
    if (c.fault.signal != 0) {
      judge_signal(c, e, now, old, complete);
    } else {
      judge_failure(c, e, t, now, old, complete);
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
  *os << test::program_name(c.program) << test::variant_name(c.variant) << " " << c.fault.call;
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  std::string name = std::string(test::program_name(c.program)) + test::variant_name(c.variant) +
                     "_" + c.fault.call + "_";
  name += c.fault.signal != 0 ? std::string("SIG") + sigabbrev_np(c.fault.signal)
                              : std::string(strerrorname_np(c.fault.error));
  return name;
}

INSTANTIATE_TEST_SUITE_P(Writes, FaultSweep, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace
}  // namespace qvn
