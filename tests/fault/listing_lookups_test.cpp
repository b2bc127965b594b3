// The plain check reads names alone: with the preloaded library watching the look-ups of entries
// by name, none is made unless --empty asks for their lengths (the folder itself may be fstat-ed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/fault/preloaded_run.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace qvn {
namespace {

// Sets the variables for the programs the test starts, and takes them away again.
class Environment {
 public:
  explicit Environment(std::vector<std::pair<std::string, std::string>> settings)
      : settings_(std::move(settings)) {
    for (const auto& [name, value] : settings_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~Environment() {
    for (const auto& [name, value] : settings_) ::unsetenv(name.c_str());
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> settings_;
};

TEST(ListingLookups, OnlyEmptyLooksUpTheEntries) {
  if (test::kUnderAsan)
    GTEST_SKIP() << "the preloaded library brings its own allocator; not under ASan";
  const test::TempFolder folder;
  const test::TempFolder logs;
  for (const char* name : {"f1", "f2", "f4"}) folder.touch(name, "x");
  struct Case {
    std::vector<std::string> options;
    bool looks_up;
  };
  const Case cases[] = {
      {{}, false},
      {{"--sequences", "--duplicates", "--json"}, false},
      {{"-r", "--frame-list"}, false},
      {{"--empty"}, true},
  };
  for (const Case& c : cases) {
    const std::string log = (logs.path() / "log").string();
    std::remove(log.c_str());
    std::vector<std::string> args = c.options;
    args.push_back(folder.str());
    test::CommandResult r;
    {
      const Environment faulty({{"LD_PRELOAD", QVN_FAULT_LIB},
                                {"QVN_FAULT_CALL", "lookup"},
                                {"QVN_FAULT_N", "1"},
                                {"QVN_FAULT_ERRNO", "5"},
                                {"QVN_FAULT_LOG", log}});
      r = test::run_command(QVN_CHECK_PATH, args);
    }
    const bool tripped = !test::read_bytes(log).empty();
    EXPECT_EQ(tripped, c.looks_up) << (c.options.empty() ? "plain" : c.options.front());
    // A length that could not be looked up may be an empty file's: the folder is not known.
    EXPECT_EQ(r.status, c.looks_up ? 2 : 1) << r.err;
  }
}

}  // namespace
}  // namespace qvn
