// qvn-check end to end: the built command on folders made here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/option_table.h"
#include "resources/version.h"
#include "tests/cli/command_support.h"

namespace qvn {
namespace {

using test::CommandResult;
using test::fill;
using test::qvn_check;
using test::TempFolder;

// Runs the built qvn-check command on folders made for each test and compares its exit status,
// output, error text and report files with what is expected. The usual path is to fill a
// TempFolder with names, let qvn_check run the command, and look at the CommandResult it returns.
// The statuses seen here are 0 for nothing missing, 1 for missing numbers, 2 for a refused or
// failed run and 3 for a folder without numbers. Report tests also read the file's bytes and list
// its folder, so that a leftover temporary shows up. The tests share no state, and the last one
// starts the command itself because it has to signal it while it runs.
TEST(QvnCheck, PrintsMissingNumbersOrGaps) {
  const TempFolder folder;
  // The names give 1, 3, 5 and 8, so 2, 4, 6 and 7 are missing. a01.bak repeats 1 without effect,
  // notes.txt has no number, and .a04 must not count, or 4 would drop out of the list.
  fill(folder, {"a03.txt", "a01.txt", "a05.txt", "a01.bak", "a08.txt", ".a04", "notes.txt"});
  const CommandResult numbers = qvn_check({folder.str()});
  EXPECT_EQ(numbers.status, 1);
  EXPECT_EQ(numbers.out, "2\n4\n6\n7\n");
  EXPECT_EQ(numbers.err, "");
  // Only a run of two or more gets a dash: 6 and 7 become 6-7, while 2 and 4 stay single.
  const CommandResult ranges = qvn_check({"--ranges", folder.str()});
  EXPECT_EQ(ranges.status, 1);
  EXPECT_EQ(ranges.out, "2\n4\n6-7\n");
}

TEST(QvnCheck, RulesAndPositions) {
  const TempFolder names;
  // Each name holds two numbers, 05 in front and 32, 34 or 36 behind, so the rule alone decides
  // the result. Trailing misses 33 and 35; leading finds no gap.
  fill(names, {"t05no32.dat", "t05no34.dat", "t05no36.dat"});
  EXPECT_EQ(qvn_check({"--rule", "trailing", names.str()}).out, "33\n35\n");
  const CommandResult leading = qvn_check({"--rule=leading", names.str()});  // 5 three times
  EXPECT_EQ(leading.status, 0);
  EXPECT_EQ(leading.out, "");

  const TempFolder spans;
  // From the fifth byte the names read 00100 and 00103, so 101 and 102 are missing.
  fill(spans, {"abcd00100.txt", "abcd00103.txt"});
  // The positions are read as the window's boxes read them: " 5x" is 5.
  const CommandResult r =
      qvn_check({"--rule", "position", "--from", "5", "--to", " 5x", spans.str()});
  EXPECT_EQ(r.out, "101\n102\n");
  // From the eighth byte only the last two digits are left, 00 and 03, hence 1 and 2.
  EXPECT_EQ(qvn_check({"--rule", "position", "--from", "8", spans.str()}).out, "1\n2\n");
}

TEST(QvnCheck, BadPositionsNeverEndTheCheck) {
  const TempFolder folder;
  fill(folder, {"abcd1.txt", "abcd3.txt"});
  struct Case {
    const char* from;
    int status;
    std::string out;
  };
  // The 4.5 row pins the rounding. Half to even would give 4, the spans would begin with "d" and
  // read 0, and the status would be 0 instead of 1.
  const Case cases[] = {
      {"4.5", 1, "2\n"},  // taken to 5: the spans are the digits
      {"2.5", 0, ""},     // taken to 3: cd1. and cd3. both read 0
      {"0", 0, ""},       // from the first byte: abcd1 and abcd3 read 0
      {"-3", 0, ""},      // the same
      {"1e10", 0, ""},    // beyond the names: empty spans read 0
      {"1e39", 0, ""},    // beyond single precision: the same
      {"1e400", 0, ""},   // beyond double precision, after the names
      {"-1e400", 0, ""},  // beyond double precision, before the names
  };
  // Status 0 with no output means that both names read as the same number; a position refused as
  // an argument would give 2.
  for (const Case& c : cases) {
    const CommandResult r = qvn_check({"--rule", "position", "--from", c.from, folder.str()});
    EXPECT_EQ(r.status, c.status) << c.from << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.from;
  }
  // A number of 400 digits overflows a double, whose largest value is near 1.8e308. --to has to
  // take that as calmly as --from does.
  const std::string digits(400, '7');
  EXPECT_EQ(qvn_check({"--rule", "position", "--to", digits, folder.str()}).status, 0);
}

TEST(QvnCheck, LargeSerialNumbersStayExact) {
  const TempFolder folder;
  // The shot number and the two file numbers form one set although the names differ, which opens
  // the huge gap. The file numbers also lie above 4294967295, so 32 bits could not hold them.
  fill(folder, {"file12345678901.dat", "file12345678904.dat", "shot20240101.exr"});
  // About 12 billion missing: too many to list one by one, two gaps as ranges.
  EXPECT_EQ(qvn_check({folder.str()}).status, 2);
  const CommandResult ranges = qvn_check({"--ranges", folder.str()});
  EXPECT_EQ(ranges.status, 1);
  EXPECT_EQ(ranges.out, "20240102-12345678900\n12345678902-12345678903\n");
  // Without the outlier the gap is two numbers and the plain list works again, which shows that
  // the refusal came from the count of missing numbers and not from their size.
  std::filesystem::remove(folder.path() / "shot20240101.exr");
  EXPECT_EQ(qvn_check({folder.str()}).out, "12345678902\n12345678903\n");
}

TEST(QvnCheck, NumbersBeyondBinary64AreNeitherMergedNorSkipped) {
  const TempFolder beyond;
  // 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992. Read that way, the
  // second name would end the range one too early and only 9007199254740991 would be listed.
  fill(beyond, {"9007199254740990.txt", "9007199254740993.txt"});
  EXPECT_EQ(qvn_check({beyond.str()}).out, "9007199254740991\n9007199254740992\n");

  const TempFolder too_long;
  // These have 21 digits, while a signed 64-bit integer ends at 9223372036854775807, with 19. The
  // run must fail with empty output, since skipping the names or clamping them to one value would
  // hide the gaps.
  fill(too_long, {"100000000000000000001", "100000000000000000003", "100000000000000000009"});
  const CommandResult r = qvn_check({too_long.str()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("qvn-check: "), std::string::npos) << r.err;
}

TEST(QvnCheck, WritesTheReportFile) {
  const TempFolder folder;
  const TempFolder out;
  const std::filesystem::path scanned = folder.path() / "\xE3\x82\xBD\xE8\xA1\xA8";  // ソ表
  std::filesystem::create_directory(scanned);
  for (const char* name : {"p1234562.jpg", "p1234563.jpg", "p1234566.jpg", "p1234569.jpg"}) {
    std::FILE* f = std::fopen((scanned / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  // The old text is the longer one, so that writing over it without cutting the file would leave
  // its end behind and fail the byte comparison.
  out.touch("LIST.TXT", "an earlier report, longer than the new one will be ............");
  // The second argument is the folder the command runs in, so the relative LIST.TXT lands in `out`
  // and not in the scanned folder.
  const CommandResult r = qvn_check({"--output", "LIST.TXT", scanned.string()}, out.str());
  ASSERT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "");
  // The folder's name is UTF-8 on disk but Shift_JIS in the report, where the second byte of both
  // characters is 5C, the ASCII backslash; it has to pass through as part of a character. Each
  // number stands between blanks, lines end in CR LF, and the byte 1A closes the file.
  const std::string want = folder.str() + "/\x83\x5C\x95\x5C\r\n 1234564 \r\n 1234565 \r\n" +
                           " 1234567 \r\n 1234568 \r\n\x1A";
  EXPECT_EQ(test::read_bytes(out.path() / "LIST.TXT"), want);
  EXPECT_EQ(test::listing(out.path()), "LIST.TXT\n");
}

// With lnk -> real/sub, "lnk/.." is the folder real, wherever a path is made full.
TEST(QvnCheck, DotDotAfterALinkIsTheFolderTheKernelOpens) {
  const TempFolder tree;
  // Cancelling "lnk" against ".." as text would lead to the tree itself, whose entries carry no
  // number. Following the link leads to real/sub and up to real, where s1 and s3 leave 2 missing.
  fill(tree, {"real/s1", "real/s3", "real/sub/x", "beside/s1", "beside/s2"});
  std::filesystem::create_directory_symlink("real/sub", tree.path() / "lnk");
  tree.touch("list", "real/s1\nreal/s3\n");
  // The report names the folder by its resolved path, so the expectation is resolved too; the
  // temporary folder may itself lie behind a link.
  const std::string real = std::filesystem::canonical(tree.path() / "real").string();
  struct Case {
    std::vector<std::string> args;
    std::string written;  // where the output is found, from the tree
    std::string starts;   // what it starts with
  };
  // The rows put "lnk/.." into the scanned folder, the output path and the path of a listing. In
  // the last row "lnk/.." is real and the next ".." is the tree, so the listing is the tree's own
  // file; as text it would lie one level above the tree.
  const Case cases[] = {
      {{"--output", "out.txt", "lnk/.."}, "out.txt", real + "\r\n 2 \r\n"},
      {{"--output", "lnk/../o.txt", "real"}, "real/o.txt", real + "\r\n"},
      {{"--json", "--output", "lnk/../o.json", "-r", "real"}, "real/o.json", "{"},
      {{"--json", "--output", "lnk/../o.json", "--names", "lnk/../../list"}, "real/o.json", "{"},
  };
  for (const Case& c : cases) {
    const CommandResult r = qvn_check(c.args, tree.str());
    EXPECT_EQ(r.status, 1) << c.written << ": " << r.err;
    const std::string text = test::read_bytes(tree.path() / c.written);
    EXPECT_EQ(text.substr(0, c.starts.size()), c.starts) << c.written;
    // Two rows write real/o.json, so a file left behind could let the later row pass without
    // writing anything.
    std::filesystem::remove(tree.path() / c.written);
  }
  EXPECT_EQ(test::listing(tree.path()), "beside\nlist\nlnk\nreal\n");
  // A ".." after a name that does not exist is no folder at all, as for the kernel.
  tree.touch("LIST.TXT", "kept");
  // As text "gone/.." would be the tree, which can be listed. The expected error is the one the
  // kernel gives for the missing name.
  const CommandResult gone = qvn_check({"--output", "LIST.TXT", "gone/.."}, tree.str());
  EXPECT_EQ(gone.status, 2);
  EXPECT_EQ(gone.err, "qvn-check: cannot list gone/..: No such file or directory\n");
  // Here the text reading would hit the tree's own LIST.TXT and replace it, which the check for
  // "kept" below would show.
  const CommandResult unwritable = qvn_check({"--output", "gone/../LIST.TXT", "real"}, tree.str());
  EXPECT_EQ(unwritable.status, 2);
  EXPECT_EQ(unwritable.err,
            "qvn-check: cannot write gone/../LIST.TXT: No such file or directory\n");
  EXPECT_EQ(test::read_bytes(tree.path() / "LIST.TXT"), "kept");
}

// The file after a run describes that run, so that no earlier report passes for it.
TEST(QvnCheck, TheReportFileDescribesThisRunWhateverItFound) {
  const TempFolder folders;
  // One folder for each outcome: no gap, no number, one gap, too many missing (99999998 between 1
  // and 100000000), and numbers that the range options can shut out. "gone" is left out on
  // purpose.
  fill(folders, {"none/s1", "none/s2", "words/readme", "gaps/s1", "gaps/s3", "huge/s1",
                 "huge/s100000000", "outside/s7", "outside/s8"});
  const std::string root = std::filesystem::canonical(folders.path()).string();
  const std::string earlier = "an earlier report\r\n 5 \r\n\x1A";
  struct Case {
    std::vector<std::string> args;  // before the folder
    std::string folder;
    int status;
    std::string file;  // "" for the earlier report, kept
  };
  // Status 0, 1 and 3 all replace the earlier report, even if only the folder line and the end
  // byte remain. Status 2 has no result to describe, so the earlier report stays.
  const Case cases[] = {
      {{}, "none", 0, root + "/none\r\n\x1A"},
      {{}, "words", 3, root + "/words\r\n\x1A"},
      {{"--first", "8"}, "outside", 0, root + "/outside\r\n\x1A"},  // 7 lies outside
      // Nothing found at or below the end given alone: the end itself is missing.
      {{"--last", "6"}, "outside", 1, root + "/outside\r\n 6 \r\n\x1A"},
      {{}, "gaps", 1, root + "/gaps\r\n 2 \r\n\x1A"},
      {{}, "huge", 2, ""},
      {{}, "gone", 2, ""},
  };
  for (const Case& c : cases) {
    const TempFolder out;
    const std::string target = out.touch("LIST.TXT", earlier);
    std::vector<std::string> args = c.args;
    // The row's own options come first, then the output and the folder. The folder is given by its
    // resolved path because the report's first line is compared byte for byte.
    args.insert(args.end(), {"--output", target, root + "/" + c.folder});
    const CommandResult r = qvn_check(args);
    EXPECT_EQ(r.status, c.status) << c.folder << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.folder;
    EXPECT_EQ(test::read_bytes(target), c.file.empty() ? earlier : c.file) << c.folder;
    EXPECT_EQ(test::listing(out.path()), "LIST.TXT\n") << c.folder;
  }
}

TEST(QvnCheck, LongFolderPathsAreListedLikeAnyOther) {
  const TempFolder folder;
  std::filesystem::path deep = folder.path();
  // Six names of 60 letters with their separators add 366 bytes, so the path passes 256 wherever
  // the temporary folder lies, while each single name stays within the usual limit of 255.
  for (int i = 0; i < 6; ++i) deep /= std::string(60, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  for (const char* name : {"f1", "f4"}) std::fclose(std::fopen((deep / name).c_str(), "wb"));
  ASSERT_GT(deep.string().size(), 256U);
  EXPECT_EQ(qvn_check({"--ranges", deep.string()}).out, "2-3\n");
}

TEST(QvnCheck, ExitStatusTellsWhatHappened) {
  const TempFolder folder;
  EXPECT_EQ(qvn_check({folder.str()}).status, 3);  // only "." and ".."
  // 5 and 6 are neighbours, and 1 to 4 do not count as missing: without --first the range begins
  // at the lowest number found.
  fill(folder, {"readme.txt", "s5.txt", "s6.txt"});
  EXPECT_EQ(qvn_check({folder.str()}).status, 0);

  const CommandResult gone = qvn_check({folder.str() + "/gone"});
  EXPECT_EQ(gone.status, 2);
  EXPECT_NE(gone.err.find("cannot list"), std::string::npos) << gone.err;
  // The first line break is also the last byte, so the message is exactly one line.
  EXPECT_EQ(gone.err.find('\n'), gone.err.size() - 1) << gone.err;

  // A path that exists but is a plain file fails like a missing folder.
  EXPECT_EQ(qvn_check({folder.str() + "/s5.txt"}).status, 2);
}

TEST(QvnCheck, BadArgumentsAreRefusedWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string why;
  };
  // "d" and "f" need not exist: the arguments are refused before a folder is read, otherwise the
  // error would be about listing "d". In "-rx" the r is valid and only x is blamed.
  // 9223372036854775808 is one more than a signed 64-bit integer holds, and is refused rather than
  // clamped.
  const Case cases[] = {
      {{}, "no FOLDER given"},
      {{"--rule", "middle", "d"}, "unknown rule 'middle' (leading, trailing, position or frame)"},
      {{"--bogus", "d"}, "unknown option '--bogus'"},
      {{"--from"}, "option '--from' needs a value"},
      {{"--r", "d"}, "option '--r' is ambiguous; possibilities: '--rule' '--recursive' '--ranges'"},
      {{"--json=yes", "d"}, "option '--json' takes no value"},
      {{"-x", "d"}, "unknown option '-x'"},
      {{"-rx", "d"}, "unknown option '-x'"},
      {{"--frames", "1-", "d"},
       "'--frames' takes frames such as 1-100, 1-10,20-30 or 1-100x2, not '1-'"},
      {{"--frames", "1-5x0.25", "d"},
       "'--frames' takes whole frames; subframes such as '1-5x0.25' are no files of their own"},
      {{"--frames", "1-9x0", "d"},
       "'--frames' takes frames such as 1-100, 1-10,20-30 or 1-100x2, not '1-9x0'"},
      {{"--frames", "1,,3y1", "d"},
       "'--frames' takes frames such as 1-100, 1-10,20-30 or 1-100x2, not '1,,3y1'"},
      {{"--frames", "1-9", "--first", "1", "d"},
       "give either --frames or --first/--last, not both"},
      {{"--frame-list", "--json", "d"}, "--frame-list and --json are two forms; give one"},
      {{"--frame-list", "--output", "f", "d"}, "--frame-list writes to standard output"},
      {{"-qv", "d"}, "--quiet and --explain ask for opposite things; give one"},
      {{"--first", "1x", "d"}, "'--first' takes a whole number, not '1x'"},
      {{"--first", "", "d"}, "'--first' takes a whole number, not ''"},
      {{"--last=9223372036854775808", "d"},
       "'--last' takes a whole number, not '9223372036854775808'"},
      {{"--first", "5", "--last", "4", "d"}, "--first is greater than --last"},
      {{"-r", "--names", "-"}, "--recursive walks folders; a listing holds its own tree"},
      {{"--output", "f", "--sequences", "d"},
       "--output without --json writes one folder's report file; give --json to write "
       "sequences, duplicates, empty numbers, trees or listings to a file"},
      {{"--output", "f", "--empty", "d"},
       "--output without --json writes one folder's report file; give --json to write "
       "sequences, duplicates, empty numbers, trees or listings to a file"},
      {{"--empty", "--names", "-"},
       "--empty reads the entries' lengths, which a listing of names does not give"},
  };
  for (const Case& c : cases) {
    const CommandResult r = qvn_check(c.args);
    EXPECT_EQ(r.status, 2) << c.why;
    EXPECT_EQ(r.out, "") << c.why;
    // The whole error text is compared, so a second message or a changed hint fails as well.
    EXPECT_EQ(r.err, "qvn-check: " + c.why + "\nTry 'qvn-check --help'.\n");
  }
}

// Whether `word` stands in `text` on its own, not as a piece of a longer option or word.
bool mentions(const std::string& text, const std::string& word) {
  // The hyphen counts as part of a word, so "frame" is not found inside "--frame-list". The cast
  // is needed because isalnum is undefined for negative char values.
  const auto part_of_word = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
  };
  // After a rejected hit the search moves on by one byte, so in "--rules --rule" the piece at the
  // front does not hide the real "--rule" behind it.
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || !part_of_word(text[at - 1])) &&
        (end == text.size() || !part_of_word(text[end]))) {
      return true;
    }
  }
  return false;
}

TEST(QvnCheck, HelpManPageAndCompletionNameEveryOption) {
  const CommandResult help = qvn_check({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the very start, so this asks whether the help begins
  // with the usage line.
  EXPECT_EQ(help.out.rfind("Usage: qvn-check", 0), 0U);
  // The man page's option terms: the line after each ".TP".
  std::string terms;
  // Only the terms are collected, so an option that is merely mentioned in running text does not
  // pass as documented.
  std::istringstream man(test::read_bytes(QVN_SOURCE_DIR "/resources/linux/qvn-check.1"));
  for (std::string line, previous; std::getline(man, line); previous = line) {
    if (previous == ".TP") terms += line + "\n";
  }
  const std::string completion =
      test::read_bytes(QVN_SOURCE_DIR "/resources/linux/qvn-check.bash-completion");
  std::vector<std::string> options;
  // Taking the names from the option table instead of a list kept here makes a new row fail until
  // help, man page and completion all name it.
  for (const cli::OptionSpec& spec : cli::option_table()) {
    options.push_back("--" + std::string(spec.name));
    if (spec.short_name != 0) options.push_back(std::string("-") + spec.short_name);
  }
  for (const std::string& option : options) {
    EXPECT_TRUE(mentions(help.out, option)) << option;
    std::string roff;
    // The man page writes a hyphen as a backslash and a hyphen, so the option is put into that
    // form before the search.
    for (const char c : option) roff += c == '-' ? "\\-" : std::string(1, c);
    EXPECT_TRUE(mentions(terms, roff)) << option;
    EXPECT_TRUE(mentions(completion, option)) << option;
  }
  // The rules are values of --rule and not rows of the option table, so they are listed by hand.
  for (const char* rule : {"leading", "trailing", "position", "frame"}) {
    EXPECT_TRUE(mentions(help.out, rule)) << rule;
    EXPECT_TRUE(mentions(completion, rule)) << rule;
  }
  EXPECT_EQ(qvn_check({"--version"}).out, "qvn-check (Quorvane) " QVN_VERSION "\n");
  std::istringstream lines(help.out);
  // Each help line has at most 79 bytes and fits a terminal of 80 columns.
  for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80U) << line;
}

// The forms getopt_long takes: an unambiguous abbreviation, "--name=value", short flags together.
TEST(QvnCheck, OptionsInEveryFormTheStandardParserTakes) {
  const TempFolder folder;
  fill(folder, {"shot.0001.exr", "shot.0003.exr"});
  const std::string want = qvn_check({"--sequences", "--first", "1", folder.str()}).out;
  // Without this check, runs that all print nothing would count as equal.
  ASSERT_NE(want, "");
  // The rows shorten both names, join or split the value, give it a plus sign, and end the options
  // with "--". Each must print what the full spelling prints.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--seq", "--first=1", folder.str()},
           {"--sequences", "--fi", "1", folder.str()},
           {"--se", "--first", "+1", "--", folder.str()},
       }) {
    const CommandResult r = qvn_check(args);
    EXPECT_EQ(r.status, 1) << args.front() << r.err;
    EXPECT_EQ(r.out, want) << args.front();
  }
  // The h at the end of a cluster still asks for help, although no folder is given.
  EXPECT_EQ(qvn_check({"-rh"}).out, qvn_check({"--help"}).out);
  EXPECT_EQ(qvn_check({"--rule=trailing", "--ranges", folder.str()}).out,
            qvn_check({"--rule", "trailing", "--ranges", folder.str()}).out);
}

TEST(QvnCheck, UnwritableReportIsAnErrorAndLeavesNothing) {
  const TempFolder folder;
  fill(folder, {"s1", "s3"});
  const std::string target = folder.touch("LIST.TXT", "kept");
  // Only the file is read-only. A rename needs write permission for the folder, not for the file
  // it replaces, so the replacement alone would succeed; the test wants a refusal and the old text
  // kept.
  std::filesystem::permissions(target, std::filesystem::perms::owner_read);
  const CommandResult r = qvn_check({"--output", target, folder.str()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
  EXPECT_EQ(test::read_bytes(target), "kept");

  const test::SmallDisk disk("size=8k");
  // Where the small disk cannot be mounted, only the rest is skipped; the read-only case above has
  // already been checked.
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  // With s100000 added, the numbers 10000 to 99999 alone take 90000 lines of 9 bytes, far more
  // than the 8 KiB disk can hold.
  fill(folder, {"s100000"});
  const CommandResult full = qvn_check({"--output", disk.str() + "/LIST.TXT", folder.str()});
  EXPECT_EQ(full.status, 2);
  // An empty listing rules out both a cut report and a forgotten temporary.
  EXPECT_EQ(test::listing(disk.str()), "");
}

// qvn-check started in the background with its output thrown away.
pid_t start_qvn_check(const std::vector<std::string>& args) {
  // posix_spawn wants pointers to non-const char. They point into the strings of `args`, which
  // must live until the call returns, and the null pointer pushed last marks the end.
  std::vector<char*> argv{const_cast<char*>(QVN_CHECK_PATH)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 is standard output; standard error is still inherited, so messages of the child
  // remain visible.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  ::posix_spawn(&pid, QVN_CHECK_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child may still be running. The caller has to wait for it, or it stays behind as a zombie.
  return pid;
}

TEST(QvnCheck, AKilledWriteLeavesTheOldReportOrTheNewOneAndNothingElse) {
  const TempFolder folder;
  // 2 to 999998 are missing. The six-digit ones alone make 899999 lines of 10 bytes, so the report
  // passes the 9000000 bytes asked for below and takes long enough to write for signals to land in
  // it.
  fill(folder, {"a1.txt", "a999999.txt"});
  const TempFolder out;
  const std::string target = out.touch("LIST.TXT", "old");
  const std::vector<std::string> args = {"--output", target, folder.str()};
  const auto begun = std::chrono::steady_clock::now();
  // One undisturbed run supplies both the time scale for the delays and the bytes of a complete
  // report.
  ASSERT_EQ(qvn_check(args).status, 1);
  const auto whole_run = std::chrono::steady_clock::now() - begun;
  const std::string complete = test::read_bytes(target);
  ASSERT_GT(complete.size(), 9'000'000U);

  // The fixed seed draws the same fractions in every run of the test.
  std::mt19937 random(9);
  // SIGKILL cannot be held back: between the link and the rename (two calls) it leaves the
  // temporary, so only the report's bytes are checked after it.
  const int signals[] = {SIGKILL, SIGTERM, SIGHUP, SIGINT};
  for (int i = 0; i < 48; ++i) {
    // A try ended by SIGKILL may leave a temporary, which must not be counted against the next
    // try.
    std::filesystem::remove_all(out.path());
    std::filesystem::create_directory(out.path());
    out.touch("LIST.TXT", "old");
    const pid_t pid = start_qvn_check(args);
    ASSERT_GT(pid, 0);
    // The delay runs from 0 to 999 thousandths of the measured run, so the signals are spread over
    // scan and write alike.
    std::this_thread::sleep_for(whole_run * (random() % 1000) / 1000);
    // 48 tries give each of the four signals 12 turns. The child may already have ended, but until
    // waitpid its pid is not given to another process.
    const int sig = signals[i % 4];
    ::kill(pid, sig);
    int status = 0;
    // The files are read only after the child is gone, otherwise a late rename could fall between
    // two checks.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (sig != SIGKILL) {
      EXPECT_EQ(test::listing(out.path()), "LIST.TXT\n") << "try " << i;
    }
    const std::string now = test::read_bytes(target);
    // Either report is right, depending on whether the signal came before or after the
    // replacement; an empty or cut file is neither. The size is printed because the content would
    // be megabytes.
    EXPECT_TRUE(now == "old" || now == complete) << "try " << i << ": " << now.size() << " bytes";
  }
}

}  // namespace
}  // namespace qvn
