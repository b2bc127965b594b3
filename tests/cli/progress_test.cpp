// The progress line and the output folder by folder where a person watches a terminal: drawn
// only after the delay, redrawn in place, erased at the end; nothing of it in a pipe or with -q.
#include "cli/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli/command.h"
#include "tests/cli/command_support.h"
#include "tests/cli/string_system.h"
#include "tests/support/forwarding_file_system.h"

namespace qvn::cli {
namespace {

using namespace std::chrono_literals;
using Clock = Progress::Clock;

// What a terminal shows once the bytes are drawn: "\r" goes back to the line's start, and
// later characters overwrite earlier ones; blanks at a line's end are not seen.
std::string screen(const std::string& bytes) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (const char c : bytes) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (column >= line.size()) line.resize(column + 1, ' ');
      line[column++] = c;
    }
  }
  std::string shown;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t end = lines[i].find_last_not_of(' ');
    shown += end == std::string::npos ? "" : lines[i].substr(0, end + 1);
    if (i + 1 < lines.size()) shown += '\n';
  }
  return shown;
}

TEST(Progress, DrawnAfterTheDelayRedrawnInPlaceAndErased) {
  StringSink terminal;
  Clock::time_point now{};
  {
    Progress progress(terminal, 1s, [&] { return now; });
    for (int i = 0; i < 512; ++i) progress.entry();
    progress.folder_done();
    EXPECT_EQ(terminal.text, "") << "not before the delay";
    now += 1s;
    for (int i = 0; i < 256; ++i) progress.entry();
    EXPECT_EQ(screen(terminal.text), "qvn-check: 768 entries listed, 1 folder walked");
    const std::string first = terminal.text;
    progress.folder_done();
    EXPECT_EQ(terminal.text, first) << "no redraw within a tenth of a second";
    now += 100ms;
    progress.folder_done();
    EXPECT_EQ(screen(terminal.text), "qvn-check: 768 entries listed, 3 folders walked");
    progress.erase();
    EXPECT_EQ(screen(terminal.text), "");
    terminal.text.clear();
    progress.erase();
    EXPECT_EQ(terminal.text, "") << "nothing to erase twice";
    now += 100ms;
    progress.folder_done();
    EXPECT_EQ(screen(terminal.text), "qvn-check: 768 entries listed, 4 folders walked");
  }
  EXPECT_EQ(screen(terminal.text), "") << "erased when the run ends";
}

TEST(Progress, TheDelayComesFromTheEnvironment) {
  struct Case {
    const char* text;
    Clock::duration delay;
  };
  const Case cases[] = {
      {nullptr, 1s}, {"0", 0ms}, {"250", 250ms}, {"", 1s}, {"1s", 1s}, {"-5", 1s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(progress_delay(c.text), c.delay) << (c.text == nullptr ? "unset" : c.text);
  }
}

// The command on the POSIX file system, told that its streams are terminals or not; at each
// folder's listing it notes what standard output has shown so far.
class TerminalSystem final : public StringSystem {
 public:
  TerminalSystem(bool out_terminal, bool err_terminal)
      : fs_(out), out_terminal_(out_terminal), err_terminal_(err_terminal) {}
  FileSystem& file_system() override { return fs_; }
  bool standard_output_is_terminal() override { return out_terminal_; }
  bool standard_error_is_terminal() override { return err_terminal_; }
  Clock::duration progress_delay() override { return 0s; }
  std::vector<std::string> shown_at_listing() const { return fs_.shown; }

 private:
  class NotingFileSystem final : public test::ForwardingFileSystem {
   public:
    explicit NotingFileSystem(const StringSink& out) : out_(out) {}
    FsStatus list_entries(const Path& folder,
                          const std::function<void(const FolderEntry& entry)>& visit) override {
      shown.push_back(out_.text);
      return ForwardingFileSystem::list_entries(folder, visit);
    }
    std::vector<std::string> shown;

   private:
    const StringSink& out_;
  };
  NotingFileSystem fs_;
  bool out_terminal_;
  bool err_terminal_;
};

TEST(Progress, OnATerminalEachFolderIsShownBeforeTheNextIsListed) {
  const test::TempFolder tree;
  test::fill(tree, {"a/s1", "a/s3", "b/t1", "b/t4"});
  const std::string a = tree.str() + "/a:\n2\n";
  const std::string whole = a + "\n" + tree.str() + "/b:\n2\n3\n";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> shown;  // at the root's, a's and b's listings
    bool out_terminal;
    bool err_terminal;
    bool progress;
  };
  const Case cases[] = {
      {"both terminals", {}, {"", "", a}, true, true, true},
      {"output to a pipe comes whole at the end", {}, {"", "", ""}, false, true, true},
      {"errors to a pipe: no progress", {}, {"", "", a}, true, false, false},
      {"quiet: nothing", {"-q"}, {"", "", ""}, true, true, false},
  };
  for (const Case& c : cases) {
    TerminalSystem system(c.out_terminal, c.err_terminal);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-r", tree.str()});
    const int status = run_qvn_check(args, system);
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_EQ(system.shown_at_listing(), c.shown) << c.what;
    EXPECT_EQ(system.out.text, c.options.empty() ? whole : "") << c.what;
    EXPECT_EQ(system.err.text.find("entries listed") != std::string::npos, c.progress)
        << c.what << ": " << system.err.text;
    EXPECT_EQ(screen(system.err.text), "") << c.what << ": erased at the end";
  }
}

// The built command on a pseudo-terminal, as a person at it sees it; the delay is given as
// none, or as an hour that no run here reaches, so that nothing waits on time.
TEST(Progress, TheBuiltCommandOnAPseudoTerminal) {
  const test::TempFolder tree;
  std::vector<std::string> names;
  for (int i = 1; i <= 700; ++i) {
    if (i != 7) names.push_back("a/f" + std::to_string(i));
    if (i != 9) names.push_back("b/f" + std::to_string(i));
  }
  test::fill(tree, names);
  const std::string report = tree.str() + "/a:\n7\n\n" + tree.str() + "/b:\n9\n";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* delay;
    bool progress;
    std::string shown;
  };
  const Case cases[] = {
      {"a long run", {}, "0", true, report},
      {"a short run", {}, "3600000", false, report},
      {"quiet", {"-q"}, "0", false, ""},
      {"the report file to standard output", {"--output", "-", "/a"}, "0", true, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    if (c.options.size() < 2) args.insert(args.end(), {"-r", tree.str()});
    if (c.options.size() > 2) args.back() = tree.str() + args.back();  // the one folder given
    const test::CommandResult r = test::run_on_terminal(
        QVN_CHECK_PATH, args, {std::string("QVN_PROGRESS_DELAY_MS=") + c.delay});
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find("entries listed") != std::string::npos, c.progress) << c.what << r.out;
    if (c.options.size() < 2) {
      EXPECT_EQ(screen(r.out), c.shown) << c.what;
    }
  }
}

TEST(Progress, NoneInAPipe) {
  const test::TempFolder tree;
  test::fill(tree, {"a/f1", "a/f3"});
  ASSERT_EQ(::setenv("QVN_PROGRESS_DELAY_MS", "0", 1), 0);
  const test::CommandResult r = test::qvn_check({"-r", tree.str()});
  ::unsetenv("QVN_PROGRESS_DELAY_MS");
  EXPECT_EQ(r.out, tree.str() + "/a:\n2\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace qvn::cli
