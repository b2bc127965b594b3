// The whole program on the headless front end: start-up, the loop, check runs, quitting.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "app/settings_file.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/posix/posix_file_system.h"
#include "tests/support/forwarding_file_system.h"
#include "tests/support/temp_folder.h"
#include "ui/fatal_error.h"
#include "ui/steps.h"
#include "ui/texts.h"

namespace qvn {
namespace {

using test::read_bytes;
using test::TempFolder;

// The usual starting record: rule 3, no folder, positions 5 and 5, in the byte form that Quit
// writes.
const std::string kRule3Ini(" 3 ,\"\", 5 , 5 ,\x1A");

// The real file system, except that one of its operations runs out of memory.
class OutOfMemoryIn final : public test::ForwardingFileSystem {
 public:
  // `op` is "list", "read" or "write", matching the strings passed to fail_if; another string
  // would make this a plain forwarding file system.
  explicit OutOfMemoryIn(std::string op) : op_(std::move(op)) {}
  FsStatus list_entries(const Path& folder,
                        const std::function<void(const FolderEntry& entry)>& visit) override {
    fail_if("list");
    return real_.list_entries(folder, visit);
  }
  FsStatus read_file(const Path& file, std::size_t max_bytes, std::string& bytes) override {
    fail_if("read");
    return real_.read_file(file, max_bytes, bytes);
  }
  FsStatus open_writer(const Path& target, std::unique_ptr<FileWriter>& out) override {
    // Throws before the real writer is opened, so the target file is not touched.
    fail_if("write");
    return real_.open_writer(target, out);
  }

 private:
  void fail_if(std::string_view op) const {
    // An exception rather than a failed FsStatus, so the program's handling of std::bad_alloc is
    // what gets tested.
    if (op == op_) throw std::bad_alloc();
  }
  std::string op_;
};

class Shell : public ::testing::Test {
 protected:
  // run() leaves the process inside home_, so it steps out before that temporary folder is
  // destroyed with the fixture.
  void TearDown() override { ASSERT_EQ(::chdir("/"), 0); }

  void ini(const std::string& bytes) const { home_.touch("qvn.ini", bytes); }
  std::string ini() const { return read_bytes(home_.path() / "qvn.ini"); }
  // Starts the program in its home folder, as a fresh process would be.
  int run(std::chrono::nanoseconds interval = std::chrono::milliseconds(10)) {
    // The program is given no path for its settings; it finds qvn.ini in the current folder, which
    // is also where the save dialog opens by default.
    EXPECT_EQ(::chdir(home_.str().c_str()), 0);
    PosixFileSystem fs;
    // The call returns when the program has ended, so a test queues the whole script on tk_ first
    // and reads the log and controls afterwards. The file system is new for each run but tk_ is
    // not: a test that starts the program again assigns a fresh HeadlessToolkit first, which also
    // empties the log.
    return run_program(tk_, fs, {"quorvane.EXE", interval});
  }
  // A folder holding empty files of these names.
  std::string folder(const std::string& name, const std::vector<std::string>& files) const {
    const std::filesystem::path dir = home_.path() / name;
    std::filesystem::create_directories(dir);
    for (const std::string& f : files) std::fclose(std::fopen((dir / f).c_str(), "wb"));
    return dir.string();
  }
  // The log lines from the first one that starts with `from`.
  std::vector<std::string> log_from(const std::string& from) const {
    const auto& log = tk_.log();
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    // With no match the result is empty, and since the result runs to the end of the log,
    // comparing it whole also shows that nothing else followed.
    const auto it = std::find_if(log.begin(), log.end(),
                                 [&](const std::string& l) { return l.rfind(from, 0) == 0; });
    return {it, log.end()};
  }
  bool logged(const std::string& line) const {
    return std::find(tk_.log().begin(), tk_.log().end(), line) != tk_.log().end();
  }
  // `folder` is where the dialog opens, without a trailing separator, although the settings record
  // stores the folder with one.
  static std::string dialog_line(const std::string& folder) {
    return "dialog " + folder + "|LIST.TXT|" + std::string(texts::kTextFiles) +
           "|*.txt|overwrite-prompt,path-must-exist,hide-read-only,keep-current-directory";
  }
  static std::string box(const texts::Message& m) {
    // Any icon other than information is written as exclamation, so this suits only messages with
    // one of those two.
    const char* icon = m.icon == Icon::information ? "information" : "exclamation";
    return "box " + std::string(m.caption) + "|" + std::string(m.text) + "|" + icon +
           " by MAINFORM";
  }
  // The text starts with a line break and holds the step and the code: fatal(20, 7) gives "qvn
  // [20行]:エラー[7]" under the title quorvane.EXE.
  static std::string fatal(int step, int code) {
    return "box quorvane.EXE|\nqvn [" + std::to_string(step) + "行]:エラー[" +
           std::to_string(code) + "]|warning by MAINFORM";
  }
  static std::string fatal(int step, FsCode code) { return fatal(step, static_cast<int>(code)); }

  TempFolder home_;
  HeadlessToolkit tk_;
};

TEST_F(Shell, StartUpRestoresTheSavedRule) {
  struct Case {
    std::string ini;
    std::vector<bool> radios;
    bool combos_enabled;
    std::string from;
    std::string to;
  };
  // The combos are enabled for rule 3 and also for 0 and 4, which check no radio button. Their
  // text may lie outside their lists, as 20 and -2 do, and a fraction below one is shown without
  // its leading zero.
  const Case cases[] = {
      {" 2 ,\"\", 7 , 9 ,\x1A", {false, true, false}, false, "7", "9"},
      {" 1 ,\"\", 5 , 10 ,\x1A", {true, false, false}, false, "5", "10"},
      {" 3 ,\"\", .5 , 0 ,\x1A", {false, false, true}, true, ".5", "0"},
      {" 0 ,\"\", 20 , -2 ,", {false, false, false}, true, "20", "-2"},
      {" 4 ,\"\", 5 , 5 ,", {false, false, false}, true, "5", "5"},
  };
  for (const Case& c : cases) {
    ini(c.ini);
    tk_ = HeadlessToolkit();
    // Queued before the start, so the event loop finds the close waiting and ends.
    tk_.close_main();
    EXPECT_EQ(run(), kExitOk);
    const std::vector<bool> radios = {tk_.is_checked("RADIO1"), tk_.is_checked("RADIO2"),
                                      tk_.is_checked("RADIO3")};
    EXPECT_EQ(radios, c.radios) << c.ini;
    EXPECT_EQ(tk_.enabled("COMBO1"), c.combos_enabled) << c.ini;
    EXPECT_EQ(tk_.enabled("COMBO2"), c.combos_enabled) << c.ini;
    EXPECT_EQ(tk_.text_of("COMBO1"), c.from);
    EXPECT_EQ(tk_.text_of("COMBO2"), c.to);
    EXPECT_EQ(tk_.items("COMBO1"),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11",
                                        "12", "13", "14", "15"}));
    EXPECT_EQ(tk_.items("COMBO2"), (std::vector<std::string>{"5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(tk_.text_of("EDIT1"), texts::kDropHere);
    // The last two records lack the \x1A that Quit writes at the end, so a rewrite would show even
    // with the same values.
    EXPECT_EQ(ini(), c.ini) << "closing the window writes nothing";
  }
}

TEST_F(Shell, DamagedOrMissingSettingsEndTheProgramAtStartUp) {
  struct Case {
    std::string ini;  // empty: no file at all
    int step;
    int code;
  };
  const Case cases[] = {{"", steps::kOpenSettings, static_cast<int>(FsCode::not_found)},
                        {" 3 ,\"C:\\x\\\"", steps::kReadSettings, kSettingsEndOfData},
                        {"x,\"\",5,5", steps::kReadSettings, kSettingsBadField}};
  for (const Case& c : cases) {
    // Removed first, so that the case without a file does not find the record of an earlier round.
    std::filesystem::remove(home_.path() / "qvn.ini");
    if (!c.ini.empty()) ini(c.ini);
    tk_ = HeadlessToolkit();
    tk_.ok();
    EXPECT_EQ(run(), kExitFatal);
    // The whole log is compared: the main window is already shown when the settings are read, and
    // the fatal box is the last thing to happen.
    EXPECT_EQ(tk_.log(),
              (std::vector<std::string>{"show MAINFORM 309,247 407x274", fatal(c.step, c.code)}));
    // The program must neither create a missing file nor delete a damaged one.
    EXPECT_EQ(std::filesystem::exists(home_.path() / "qvn.ini"), !c.ini.empty());
  }
}

TEST_F(Shell, QuitWritesTheRecordFromTheControls) {
  ini(" 3 ,\"C:\\Data\\out\\\", 5 , 5 ,\x1A");
  tk_.click("BUTTON2");
  EXPECT_EQ(run(), kExitOk);
  EXPECT_EQ(ini(), std::string(" 3 ,\"C:\\Data\\out\\\", 5 , 5 ,\x1A"));

  tk_ = HeadlessToolkit();
  // The combos are filled before RADIO2 disables them, and their text is saved all the same: "abc"
  // has no leading number and gives 0, while " 12 " gives 12. The folder was not touched in this
  // run, so it comes from the record read at the start.
  tk_.type("COMBO1", "abc").type("COMBO2", " 12 ").click("RADIO2").click("BUTTON2");
  EXPECT_EQ(run(), kExitOk);
  EXPECT_EQ(ini(), std::string(" 2 ,\"C:\\Data\\out\\\", 0 , 12 ,\x1A"));

  // No rule chosen is saved as rule 3; a number beyond binary64 is saved as 0.
  ini(" 0 ,\"\", 5 , 5 ,");
  tk_ = HeadlessToolkit();
  tk_.type("COMBO1", "1e999").type("COMBO2", "2.5").click("BUTTON2");
  EXPECT_EQ(run(), kExitOk);
  EXPECT_EQ(ini(), std::string(" 3 ,\"\", 0 , 2.5 ,\x1A"));
}

TEST_F(Shell, EveryRecordThatQuitWritesReadsBack) {
  struct Case {
    std::string typed;
    float want;  // the position the next start reads
  };
  // Typed text becomes a binary64 number, then text in the record, then a float at the next start.
  // A value that the last step would refuse is saved as 0, since otherwise the next start would
  // end in a fatal error. For 3.402823567797336e38 the 15-digit text is 3.40282356779734e38, just
  // past the point where rounding still gives the largest float. Tiny values need no such care:
  // 1e-50 simply reads as 0.
  const Case cases[] = {
      {"1e39", 0},
      {"-1e39", 0},
      {"1D+300", 0},
      {"1e999", 0},
      {"3.4e38", 3.4e38F},
      {"3.4028235e38", 3.4028235e38F},
      {"3.402823567797336e38", 0},  // fits, but its 15-digit text rounds past the largest float
      {"-3.4028235e38", -3.4028235e38F},
      {"1e-50", 0},
      {"1.5e-45", 1.5e-45F},
      {"123456789012345678", 123456789012345678.0F},
      {"&HFFFFFFFF", 4294967295.0F},
      {"0.1", 0.1F},
      {"12abc", 12},
      {"", 0},
  };
  for (const Case& c : cases) {
    ini(kRule3Ini);
    tk_ = HeadlessToolkit();
    // The second combo gets the same text between blanks, so both must come out equal.
    tk_.type("COMBO1", c.typed).type("COMBO2", " " + c.typed + " ").click("BUTTON2");
    EXPECT_EQ(run(), kExitOk);
    Settings s;
    // Parses the file directly instead of starting the program again, which keeps the value and
    // the error code at hand for the message.
    const SettingsStatus read = parse_settings(ini(), s);
    EXPECT_TRUE(read.ok()) << c.typed << " wrote " << ini() << ", read back as error " << read.code;
    EXPECT_EQ(s.pos_from, c.want) << c.typed;
    EXPECT_EQ(s.pos_to, c.want) << c.typed;
  }
}

TEST_F(Shell, RunningOutOfMemoryEndsInTheFatalReport) {
  const std::string run_folder = folder("run", {"a1", "a3"});
  struct Case {
    std::string op;
    std::function<void(HeadlessToolkit&)> script;
    int step;  // where the sequence that ran out begins
  };
  // Each operation fails in a different stretch of the program: the settings read at start-up, the
  // folder listing inside the event loop, the settings write at shutdown. The step reported is
  // that of the stretch, not of the single operation that failed.
  const Case cases[] = {
      {"read", [](HeadlessToolkit& tk) { tk.ok(); }, steps::kStartUp},
      {"list", [&](HeadlessToolkit& tk) { tk.drop("EDIT1", {run_folder}).click("BUTTON1").ok(); },
       steps::kEventLoop},
      {"write", [](HeadlessToolkit& tk) { tk.click("BUTTON2").ok(); }, steps::kShutDown},
  };
  for (const Case& c : cases) {
    ini(kRule3Ini);
    tk_ = HeadlessToolkit();
    c.script(tk_);
    // run() would build its own PosixFileSystem, so its change of folder is repeated here and the
    // failing file system is passed in.
    ASSERT_EQ(::chdir(home_.str().c_str()), 0);
    OutOfMemoryIn fs(c.op);
    EXPECT_EQ(run_program(tk_, fs, {"quorvane.EXE", std::chrono::milliseconds(10)}), kExitFatal);
    EXPECT_EQ(log_from("box"), (std::vector<std::string>{fatal(c.step, codes::kOutOfMemory)}))
        << c.op;
    // In the "write" case the failure comes before the writer opens, so the earlier record must
    // still be whole.
    EXPECT_EQ(ini(), kRule3Ini);
  }
}

TEST_F(Shell, StartWithoutAFolderIsRefused) {
  ini(kRule3Ini);
  tk_.click("BUTTON1").ok().close_main();
  EXPECT_EQ(run(), kExitOk);
  EXPECT_EQ(log_from("box"),
            (std::vector<std::string>{box(texts::kNoFolder), "closed MAINFORM by the user"}));

  // Closing the main window while the box is up ends the program there, writing nothing.
  tk_ = HeadlessToolkit();
  // No ok() is queued, so the close reaches the box instead of an answer. RADIO2 is clicked first
  // so that a save on this way out would write rule 2 and show in the comparison below.
  tk_.click("RADIO2").click("BUTTON1").idle().close_main();
  EXPECT_EQ(run(), kExitOk);
  EXPECT_EQ(log_from("box"),
            (std::vector<std::string>{box(texts::kNoFolder), "closed MAINFORM by the user"}));
  EXPECT_EQ(ini(), kRule3Ini);
}

TEST_F(Shell, DropsTakeTheFirstItemsFullPath) {
  ini(kRule3Ini);
  const std::string a = folder("a", {});
  // The button refuses its drop. The edit field takes the first of three items and resolves it:
  // "a/../a" is relative to the current folder and ends up as the full path of a.
  tk_.drop("BUTTON1", {a}).drop("EDIT1", {"a/../a", "/elsewhere", "/third"}).idle();
  tk_.click("RADIO3").click("RADIO2").idle().close_main();
  EXPECT_EQ(run(), kExitOk);
  EXPECT_TRUE(logged("drop refused on BUTTON1"));
  EXPECT_EQ(tk_.text_of("EDIT1"), std::filesystem::canonical(a).string());
  EXPECT_TRUE(tk_.is_checked("RADIO2"));
  EXPECT_FALSE(tk_.is_checked("RADIO3"));
  EXPECT_FALSE(tk_.enabled("COMBO1"));
  // Choosing rule 2 disables the combo but keeps its text, so 5 is still there to be saved.
  EXPECT_EQ(tk_.text_of("COMBO1"), "5");
}

TEST_F(Shell, ADropWithoutItemsIsFatal) {
  ini(kRule3Ini);
  tk_.drop("EDIT1", {}).ok();
  EXPECT_EQ(run(), kExitFatal);
  // An empty drop is not ignored: it ends the program under the step that takes the dropped item,
  // and the settings stay as they were.
  EXPECT_EQ(log_from("box"),
            (std::vector<std::string>{fatal(steps::kTakeDroppedItem, codes::kBadCall)}));
  EXPECT_EQ(ini(), kRule3Ini);
}

TEST_F(Shell, ACheckRunFromDropToReport) {
  ini(kRule3Ini);
  const std::string scans =
      folder("scans", {"a03.txt", "a01.txt", "a05.txt", "a01.bak", "a08.txt"});
  const std::string out = folder("out", {});
  tk_.click("RADIO1").drop("EDIT1", {scans}).click("BUTTON1");
  tk_.save_as(out + "/LIST.TXT").ok().click("BUTTON2");
  EXPECT_EQ(run(), kExitOk);
  // The progress window stays up while the save dialog is open. It is closed and the arrow pointer
  // restored before the message that the run is done.
  EXPECT_EQ(log_from("show FORM2"),
            (std::vector<std::string>{"show FORM2 433,342 158x85", "busy", dialog_line(home_.str()),
                                      "close FORM2", "arrow", "gone FORM2", box(texts::kDone)}));
  // The report is the folder line, one line for each missing number and a final \x1A. Each number
  // has a blank in front, in the place of a sign, and one behind.
  EXPECT_EQ(read_bytes(out + "/LIST.TXT"), scans + "\r\n 2 \r\n 4 \r\n 6 \r\n 7 \r\n\x1A");
  // RADIO1 replaced the saved rule 3, and the folder of the chosen report file was stored with its
  // trailing slash.
  EXPECT_EQ(ini(), " 1 ,\"" + out + "/\", 5 , 5 ,\x1A");
}

TEST_F(Shell, FractionsUnderThePositionRuleAreSteppedInExactDecimals) {
  // Positions 5 and 5: "abcd1.001.dat" carries 1.001.
  struct Case {
    std::vector<std::string> files;
    std::string lines;
  };
  // Stepping starts at the smallest number and adds 1 while the result stays below the largest.
  // From 0.4 to 3 that gives 1.4 and 2.4, as 3.4 is too far. The 1.5 between 0 and 5 does not
  // shift the steps, which stay 1, 2, 3 and 4. Binary floating point could not hold 1.001 exactly,
  // so the expected text depends on decimal steps. A negative number has its minus sign where
  // others have the blank.
  const Case cases[] = {
      {{"abcd1.001.dat", "abcd4.001.dat"}, " 2.001 \r\n 3.001 \r\n"},
      {{"abcd0.0001.dat", "abcd3.0001.dat"}, " 1.0001 \r\n 2.0001 \r\n"},
      {{"abcd0.001.dat", "abcd3.001.dat"}, " 1.001 \r\n 2.001 \r\n"},
      {{"abcd0.025.dat", "abcd3.025.dat"}, " 1.025 \r\n 2.025 \r\n"},
      {{"abcd0.4.dat", "abcd3.dat"}, " 1.4 \r\n 2.4 \r\n"},
      {{"abcd0.dat", "abcd1.5.dat", "abcd5.dat"}, " 1 \r\n 2 \r\n 3 \r\n 4 \r\n"},
      {{"abcd0.5.dat", "abcd2.dat"}, " 1.5 \r\n"},
      {{"abcd-2.dat", "abcd2.dat"}, "-1 \r\n 0 \r\n 1 \r\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    ini(kRule3Ini);
    const std::string scans = folder("f" + std::to_string(n), c.files);
    // The counter moves on here, after both folders have used it, so each case gets its own pair
    // and no files from the one before.
    const std::string out = folder("out" + std::to_string(n++), {});
    tk_ = HeadlessToolkit();
    tk_.drop("EDIT1", {scans}).click("BUTTON1");
    tk_.save_as(out + "/frac.txt").ok().click("BUTTON2");
    EXPECT_EQ(run(), kExitOk) << c.files.front();
    EXPECT_TRUE(logged(box(texts::kDone))) << c.files.front();
    EXPECT_EQ(read_bytes(out + "/frac.txt"), scans + "\r\n" + c.lines + "\x1A") << c.files.front();
  }
}

TEST_F(Shell, EveryEndOfARunClosesThenRestoresThenTells) {
  struct Case {
    std::vector<std::string> files;
    bool saves;
    std::vector<std::string> tail;
  };
  const std::vector<std::string> closing = {"close FORM2", "arrow", "gone FORM2"};
  // Both lists are taken by value, so `closing` stays unchanged for the other cases.
  auto with = [&](std::vector<std::string> lines, std::vector<std::string> more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  // Four runs end without a report: no usable name (".a1" does not count although it has a digit),
  // no gap, 1,999,998 gaps between 1 and 2000000, and numbers too long to handle. They close the
  // progress window first and then show a box. The fifth reaches the save dialog, which is
  // cancelled, and closes afterwards.
  const Case cases[] = {
      {{"readme.txt", ".a1"}, false, with(closing, {box(texts::kNoFiles)})},
      {{"s5", "s6"}, false, with(closing, {box(texts::kNothingMissing)})},
      {{"s1", "s2000000"}, false, with(closing, {box(texts::kTooManyMissing)})},
      {{"s100000000000000000001", "s100000000000000000003"},
       false,
       with(closing, {box(texts::kTooLarge)})},
      {{"s1", "s3"}, true, with({dialog_line(home_.str())}, {"close FORM2", "arrow"})},
  };
  int n = 0;
  for (const Case& c : cases) {
    ini(" 1 ,\"\", 5 , 5 ,");
    const std::string dir = folder("f" + std::to_string(n++), c.files);
    tk_ = HeadlessToolkit();
    // The same run twice: "開始" works again at once.
    for (int i = 0; i < 2; ++i) {
      tk_.drop("EDIT1", {dir}).click("BUTTON1");
      // The script must answer what the run will show: cancel for the save dialog, ok for a
      // message box.
      c.saves ? tk_.cancel() : tk_.ok();
    }
    tk_.close_main();
    EXPECT_EQ(run(), kExitOk);
    std::vector<std::string> want = {"show FORM2 433,342 158x85", "busy"};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    const std::vector<std::string> got = log_from("show FORM2");
    // Guards the iterator arithmetic below, which would run past the end of a shorter log.
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(want.size())),
              want);
    // The comparison above covers the beginning of the first run; the count shows that the second
    // one started too.
    EXPECT_EQ(std::count(got.begin(), got.end(), "show FORM2 433,342 158x85"), 2);
  }
}

TEST_F(Shell, ReportFolderIsRememberedAcrossRuns) {
  ini(" 1 ,\"\", 5 , 5 ,");
  const std::string scans = folder("scans", {"p1", "p3"});
  // 出力/ソフト.txt: the folder's trail byte is not a separator, nor is ソ's 0x5C.
  const std::string out = folder("\xE5\x87\xBA\xE5\x8A\x9B", {});
  const std::string second = folder("second", {});
  tk_.drop("EDIT1", {scans})
      .click("BUTTON1")
      .save_as(out + "/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.txt")
      .ok();
  tk_.click("BUTTON1").save_as(second + "/r2").ok();
  // The third dialog is cancelled, so the folder of the second report stays remembered and is what
  // Quit saves.
  tk_.click("BUTTON1").cancel().click("BUTTON2");
  EXPECT_EQ(run(), kExitOk);
  const std::vector<std::string>& log = tk_.log();
  std::vector<std::string> dialogs;
  std::copy_if(log.begin(), log.end(), std::back_inserter(dialogs),
               [](const std::string& l) { return l.rfind("dialog", 0) == 0; });
  // The first dialog opens in the current folder, and the other two in the folder of the report
  // saved just before.
  EXPECT_EQ(dialogs, (std::vector<std::string>{dialog_line(home_.str()), dialog_line(out),
                                               dialog_line(second)}));
  EXPECT_EQ(ini(), " 1 ,\"" + home_.str() + "/second/\", 5 , 5 ,\x1A");
  EXPECT_TRUE(std::filesystem::exists(out + "/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.txt"));

  // Stored in Shift-JIS, read back at the next start, and used for the dialog.
  tk_ = HeadlessToolkit();
  tk_.drop("EDIT1", {scans}).click("BUTTON1").save_as(out + "/again.txt").ok().click("BUTTON2");
  EXPECT_EQ(run(), kExitOk);
  // The folder name took six bytes in UTF-8 and takes four here in code page 932, while home_ is
  // plain text and the same in both.
  EXPECT_EQ(ini(), " 1 ,\"" + home_.str() + "/\x8F\x6F\x97\xCD/\", 5 , 5 ,\x1A");
}

TEST_F(Shell, AReportFolderThatHasGoneIsKeptAndTheDialogOpensHere) {
  ini(" 1 ,\"/no/such/folder/\", 5 , 5 ,\x1A");
  const std::string scans = folder("scans", {"p1", "p3"});
  // Cancelling gives no new folder, so Quit must write back the text it read, even though the
  // dialog could not open there.
  tk_.drop("EDIT1", {scans}).click("BUTTON1").cancel().click("BUTTON2");
  EXPECT_EQ(run(), kExitOk);
  EXPECT_TRUE(logged(dialog_line(home_.str())));
  EXPECT_EQ(ini(), std::string(" 1 ,\"/no/such/folder/\", 5 , 5 ,\x1A"));
}

TEST_F(Shell, AReportFolderTheRecordCannotHoldIsUsedButSavedEmpty) {
  struct Case {
    std::string folder;
  };
  // été and 😀 have no code page 932 form; the record's quotes cannot hold a quote.
  const Case cases[] = {{"\xC3\xA9t\xC3\xA9"}, {"\xF0\x9F\x98\x80"}, {"q\"d"}};
  const std::string scans = folder("scans", {"p1", "p3"});
  for (const Case& c : cases) {
    ini(" 1 ,\"\", 5 , 5 ,");
    const std::string out = folder(c.folder, {});
    tk_ = HeadlessToolkit();
    tk_.drop("EDIT1", {scans}).click("BUTTON1").save_as(out + "/LIST.TXT").ok();
    // The second run exists only to show where its dialog opens, so it is cancelled.
    tk_.click("BUTTON1").cancel().click("BUTTON2");
    EXPECT_EQ(run(), kExitOk) << c.folder;
    EXPECT_EQ(read_bytes(out + "/LIST.TXT"), scans + "\r\n 2 \r\n\x1A") << c.folder;
    EXPECT_TRUE(logged(dialog_line(out))) << c.folder << ": the next dialog opens there";
    // The starting record had no \x1A, so its presence shows that Quit did write a record, with
    // the folder left empty.
    EXPECT_EQ(ini(), " 1 ,\"\", 5 , 5 ,\x1A") << c.folder;

    // The next start reads the record and opens the dialog where it always does.
    tk_ = HeadlessToolkit();
    tk_.drop("EDIT1", {scans}).click("BUTTON1").cancel().close_main();
    EXPECT_EQ(run(), kExitOk) << c.folder;
    EXPECT_TRUE(logged(dialog_line(home_.str()))) << c.folder;
  }
}

TEST_F(Shell, ClosingTheMainWindowDuringAnyBoxEndsTheProgramThere) {
  struct Case {
    std::string name;
    // Up to the box; Quit is queued behind the action that shows it and never runs. A run
    // serves the window system once before its listing, at the second pause.
    std::function<void(HeadlessToolkit&)> until_box;
    std::string last;  // the last thing the program showed
    int status;
  };
  const std::string scans = folder("scans", {"p1", "p3"});
  const std::string report = home_.str() + "/r";
  const Case cases[] = {
      {"no folder", [](HeadlessToolkit& tk) { tk.click("BUTTON1").click("BUTTON2").idle(); },
       box(texts::kNoFolder), kExitOk},
      {"save dialog",
       [&](HeadlessToolkit& tk) {
         // The first idle() is used up by the serving before the listing, and the second passes
         // while the dialog is up, so the close that follows meets the dialog.
         tk.drop("EDIT1", {scans}).click("BUTTON1").click("BUTTON2").idle().idle();
       },
       dialog_line(home_.str()), kExitOk},
      {"done",
       [&](HeadlessToolkit& tk) {
         // One idle() covers the serving before the listing, save_as answers the dialog, and the
         // close then meets the box that reports the end.
         tk.drop("EDIT1", {scans}).click("BUTTON1").click("BUTTON2").idle().save_as(report);
       },
       box(texts::kDone), kExitOk},
      {"clipboard",
       [](HeadlessToolkit& tk) {
         tk.fail_clipboard(ClipboardFailure::no_image).choose_menu_item().click("BUTTON2").idle();
       },
       "box quorvane.EXE|" + std::string(texts::kSystemFault) + "|error by MAINFORM", kExitOk},
      {"fatal", [](HeadlessToolkit& tk) { tk.drop("EDIT1", {}).click("BUTTON2").idle(); },
       fatal(steps::kTakeDroppedItem, codes::kBadCall), kExitFatal},
  };
  for (const Case& c : cases) {
    ini(" 1 ,\"\", 5 , 5 ,");
    tk_ = HeadlessToolkit();
    c.until_box(tk_);
    tk_.close_main();
    // With an interval of an hour, a run this short is not served because of elapsed time, so the
    // number of idle() entries in each script holds on a slow machine too.
    EXPECT_EQ(run(std::chrono::hours(1)), c.status) << c.name;
    ASSERT_GE(tk_.log().size(), 2U);
    EXPECT_EQ(tk_.log().back(), "closed MAINFORM by the user") << c.name;
    // The entry before the close must be the expected box or dialog, which proves that the close
    // came while it was up and that nothing was shown in between.
    EXPECT_EQ(tk_.log()[tk_.log().size() - 2], c.last) << c.name;
    EXPECT_TRUE(tk_.script_done()) << c.name;
    // The record still lacks \x1A, so neither the queued Quit nor the way out wrote it.
    EXPECT_EQ(ini(), " 1 ,\"\", 5 , 5 ,") << c.name;
  }
}

TEST_F(Shell, QueueRules) {
  ini(" 1 ,\"\", 5 , 5 ,");
  const std::string a = folder("a", {"p1", "p3"});
  const std::string b = folder("b", {});
  // Two clicks on Start run two checks, one after the other; a drop during a run waits.
  tk_.drop("EDIT1", {a}).click("BUTTON1").click("BUTTON1").idle();
  // Both events arrive while the first run is under way. The drop of b waits behind the second
  // Start, so both reports are about a and the field shows b only at the end. The click on BUTTON2
  // is lost rather than queued, which is why Quit is clicked again below.
  tk_.drop("EDIT1", {b}).click("BUTTON2").save_as(home_.str() + "/r1").ok();
  tk_.save_as(home_.str() + "/r2").ok().click("BUTTON2");
  EXPECT_EQ(run(), kExitOk);
  EXPECT_TRUE(logged("click on BUTTON2 reached no control"));
  EXPECT_EQ(read_bytes(home_.path() / "r1"), a + "\r\n 2 \r\n\x1A");
  EXPECT_EQ(read_bytes(home_.path() / "r2"), a + "\r\n 2 \r\n\x1A");
  EXPECT_EQ(tk_.text_of("EDIT1"), b);
  const auto runs = log_from("show FORM2");
  EXPECT_EQ(std::count(runs.begin(), runs.end(), "show FORM2 433,342 158x85"), 2);
  EXPECT_EQ(std::count(runs.begin(), runs.end(), "gone FORM2"), 2);
}

TEST_F(Shell, QuitClickedBeforeARunSavesAfterIt) {
  ini(" 1 ,\"\", 5 , 5 ,");
  const std::string a = folder("a", {"p1", "p3"});
  // Queued together: Start, then Quit. The run ends first; then the settings are saved.
  tk_.drop("EDIT1", {a}).click("BUTTON1").click("BUTTON2").click("BUTTON1");
  tk_.save_as(home_.str() + "/r").ok();
  EXPECT_EQ(run(), kExitOk);
  // The folder of the report is in the record, so the save came after the run had finished.
  EXPECT_EQ(ini(), " 1 ,\"" + home_.str() + "/\", 5 , 5 ,\x1A");
  // The Start queued after Quit never ran.
  const auto runs = log_from("show FORM2");
  EXPECT_EQ(std::count(runs.begin(), runs.end(), "show FORM2 433,342 158x85"), 1);
}

TEST_F(Shell, TheSixtyFifthWaitingEventIsDropped) {
  ini(kRule3Ini);
  // The queue holds 64 events, so /d64 is the last one to reach the field and /d65 is discarded.
  for (int i = 1; i <= 65; ++i) tk_.drop("EDIT1", {"/d" + std::to_string(i)});
  tk_.idle().close_main();
  EXPECT_EQ(run(), kExitOk);
  EXPECT_EQ(tk_.text_of("EDIT1"), "/d64");
  const auto& log = tk_.log();
  // All 65 drops are released, the discarded one included; without that its data would leak.
  EXPECT_EQ(std::count(log.begin(), log.end(), "release drop"), 65);
}

TEST_F(Shell, ClosingTheProgressWindowDoesNotStopTheRun) {
  ini(" 1 ,\"\", 5 , 5 ,");
  const std::string a = folder("a", {"p1", "p3"});
  tk_.drop("EDIT1", {a}).click("BUTTON1").idle().close_progress();
  tk_.save_as(home_.str() + "/r").ok().click("BUTTON2");
  EXPECT_EQ(run(), kExitOk);
  // There is no "close FORM2" or "gone FORM2" after the user's own close, but the dialog, the
  // pointer and the final box come as in any run.
  EXPECT_EQ(log_from("closed FORM2"),
            (std::vector<std::string>{"closed FORM2 by the user", dialog_line(home_.str()), "arrow",
                                      box(texts::kDone)}));
  EXPECT_TRUE(std::filesystem::exists(home_.path() / "r"));
}

TEST_F(Shell, ALargeRunKeepsServingAndAClosedWindowEndsItAtOnce) {
  ini(" 1 ,\"\", 5 , 5 ,");
  const std::filesystem::path big = home_.path() / "big";
  std::filesystem::create_directory(big);
  for (int i = 1; i <= 200000; ++i) {
    // Leaves out the multiples of 97, which makes 2061 gaps, from 97 to 199917. f200000 exists and
    // sets the upper end.
    if (i % 97 != 0) std::fclose(std::fopen((big / ("f" + std::to_string(i))).c_str(), "wb"));
  }
  tk_.drop("EDIT1", {big.string()}).click("BUTTON1").save_as(home_.str() + "/r").ok();
  tk_.click("BUTTON2");
  EXPECT_EQ(run(std::chrono::nanoseconds(0)), kExitOk);
  // At least one serving for every 256 files is expected, which is 781 here. The interval of zero
  // keeps elapsed time from holding any of them back.
  EXPECT_GE(tk_.pumps(), 200000 / 256);
  std::string want = big.string() + "\r\n";
  for (int i = 97; i < 200000; i += 97) want += " " + std::to_string(i) + " \r\n";
  EXPECT_EQ(read_bytes(home_.path() / "r"), want + "\x1A");

  // The same run, with the main window closed part way through the listing.
  const std::string before = ini();
  tk_ = HeadlessToolkit();
  tk_.drop("EDIT1", {big.string()}).click("BUTTON1").idle();
  // About a hundred servings are used up before the close, far fewer than the 781 of the full
  // listing, so it falls in the middle.
  for (int i = 0; i < 100; ++i) tk_.idle();
  tk_.close_main();
  EXPECT_EQ(run(std::chrono::nanoseconds(0)), kExitOk);
  EXPECT_EQ(tk_.log().back(), "closed MAINFORM by the user");
  // No answer to a save dialog is queued, and the script is still used up: the run ended in the
  // listing and did not get as far as the dialog.
  EXPECT_TRUE(tk_.script_done());
  EXPECT_EQ(ini(), before);
}

TEST_F(Shell, FailuresDuringARunAreFatal) {
  ini(" 1 ,\"\", 5 , 5 ,");
  const std::string a = folder("a", {"p1", "p3"});
  const std::string locked = home_.touch("locked.txt", "old");
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
  tk_.drop("EDIT1", {a}).click("BUTTON1").save_as(locked).ok();
  EXPECT_EQ(run(), kExitFatal);
  // The report cannot be opened, so the step is that of opening, and the old content survives.
  EXPECT_EQ(tk_.log().back(), fatal(steps::kOpenReport, FsCode::access_denied));
  EXPECT_EQ(read_bytes(locked), "old");
  EXPECT_EQ(ini(), " 1 ,\"\", 5 , 5 ,");

  // A full device is written as it stands, and fails as a full disk does; it stays a device.
  std::string full = home_.str() + "/full";
  // Device 1,7 is Linux's "full" device, where each write fails for lack of space. Making a node
  // needs privileges, so without them the system's own /dev/full is used.
  if (::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) full = "/dev/full";
  tk_ = HeadlessToolkit();
  tk_.drop("EDIT1", {a}).click("BUTTON1").save_as(full).ok();
  EXPECT_EQ(run(), kExitFatal);
  EXPECT_EQ(tk_.log().back(), fatal(steps::kWriteFolderLine, FsCode::disk_full));
  // A writer that puts a new file in the place of the target would have turned the device into a
  // regular file.
  EXPECT_TRUE(std::filesystem::is_character_file(full));

  // The end-of-file byte that cannot be written is a failure like any other, not a success.
  {
    const std::string out = folder("out", {});
    home_.touch("out/LIST.TXT", "old");
    // The failure is tied to the \x1A piece, so the folder line and the number line go through and
    // the error surfaces at the closing step.
    test::FailingPiece fs("\x1A", FsStatus{FsCode::disk_full, "No space left on device"});
    tk_ = HeadlessToolkit();
    tk_.drop("EDIT1", {a}).click("BUTTON1").save_as(out + "/LIST.TXT").ok();
    ASSERT_EQ(::chdir(home_.str().c_str()), 0);
    EXPECT_EQ(run_program(tk_, fs, {"quorvane.EXE", std::chrono::milliseconds(10)}), kExitFatal);
    EXPECT_EQ(tk_.log().back(), fatal(steps::kCloseReport, FsCode::disk_full));
    EXPECT_EQ(read_bytes(out + "/LIST.TXT"), "old");
    // The old report is the one file left, so the unfinished new one was cleaned away.
    EXPECT_EQ(test::listing(out), "LIST.TXT\n");
  }

  // A disk that fills up while the number lines are written.
  const test::SmallDisk disk("size=64k");
  // Skipping here leaves out the small disk alone, as the checks above have already run.
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  // 200,000 numbers are missing, from 2 to 200001. At 5 to 10 bytes a line they need about 1.9
  // million bytes, so the folder line fits on the disk and a number line is what fails.
  const std::string wide = folder("wide", {"p1", "p200002"});
  tk_ = HeadlessToolkit();
  tk_.drop("EDIT1", {wide}).click("BUTTON1").save_as(disk.str() + "/LIST.TXT").ok();
  EXPECT_EQ(run(), kExitFatal);
  EXPECT_EQ(tk_.log().back(), fatal(steps::kWriteNumberLine, FsCode::disk_full));
  // There was no earlier report under this name, so the disk must be empty again after the
  // failure.
  EXPECT_EQ(test::listing(disk.str()), "");
}

TEST_F(Shell, NoMainWindow) {
  struct Case {
    CreateFailure failure;
    std::string_view text;
  };
  const Case cases[] = {{CreateFailure::definition_missing, texts::kNoFormData},
                        {CreateFailure::cannot_load, texts::kSystemFault},
                        {CreateFailure::cannot_open, texts::kCannotOpenWindow},
                        {CreateFailure::no_memory, texts::kNoMemory}};
  ini(kRule3Ini);
  for (const Case& c : cases) {
    tk_ = HeadlessToolkit();
    tk_.fail_creation("MAINFORM", c.failure).ok();
    EXPECT_EQ(run(), kExitFatal);
    // With no main window to own it, the box has no "by MAINFORM" at its end, and the stop icon
    // sets it apart from the fatal report. The settings are not reached, so nothing else is
    // logged.
    EXPECT_EQ(tk_.log(),
              (std::vector<std::string>{"cannot make MAINFORM",
                                        "box quorvane.EXE|" + std::string(c.text) + "|stop"}));
  }
}

TEST_F(Shell, CopyFromTheWindowMenu) {
  ini(kRule3Ini);
  tk_.choose_menu_item().idle().close_main();
  EXPECT_EQ(run(), kExitOk);
  EXPECT_TRUE(logged("clipboard MAINFORM"));

  tk_ = HeadlessToolkit();
  // A failed copy is reported in a box but is not fatal: after ok() the loop goes on, and the
  // program ends normally when the window is closed.
  tk_.fail_clipboard(ClipboardFailure::cannot_open).choose_menu_item().ok().close_main();
  EXPECT_EQ(run(), kExitOk);
  EXPECT_EQ(log_from("box"), (std::vector<std::string>{
                                 "box quorvane.EXE|" + std::string(texts::kCannotOpenClipboard) +
                                     "|error by MAINFORM",
                                 "closed MAINFORM by the user"}));
}

}  // namespace
}  // namespace qvn
