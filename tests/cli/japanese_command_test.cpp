// The built qvn-check in the user's language and in the bytes chosen for its text: the words of
// its messages and reports translated, never their data nor the JSON document.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/encoded_sink.h"
#include "cli/option_table.h"
#include "platform/posix/posix_file_system.h"
#include "tests/cli/command_support.h"
#include "tests/cli/string_sink.h"
#include "text/utf8.h"

namespace qvn {
namespace {

using test::CommandResult;
using test::TempFolder;

// qvn-check with the language variables set as given and every other one unset.
CommandResult qvn_check_in(const std::vector<std::string>& language,
                           const std::vector<std::string>& args, const std::string& cwd) {
  // env takes its -u options first, then NAME=VALUE pairs, then the program, so the pieces must be
  // added in this order. A pair placed after the program's path would reach qvn-check as an
  // argument instead of its environment.
  std::vector<std::string> command{"-u", "LANGUAGE",    "-u", "LC_ALL",
                                   "-u", "LC_MESSAGES", "-u", "LANG"};
  command.insert(command.end(), language.begin(), language.end());
  command.emplace_back(QVN_CHECK_PATH);
  command.insert(command.end(), args.begin(), args.end());
  return test::run_command("/usr/bin/env", command, cwd);
}

// Both settings name UTF-8, so a difference between two runs comes from the language and not from
// the encoding.
const std::vector<std::string> kJapanese = {"LANG=ja_JP.UTF-8"};
const std::vector<std::string> kEnglish = {"LANG=C.UTF-8"};

// Every test gets its own filled folder and runs the program inside it, so arguments and expected
// messages can use short relative names such as "f" and need no temporary path.
class JapaneseCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Folder f lacks frame 2 between 1 and 3. In n two names read as 1 and the emoji name as 3,
    // which gives a duplicate and a missing 2. Folder e has no digits at all, the way to status 3.
    test::fill(folder_, {"f/a.0001.exr", "f/a.0003.exr", "n/写真1.jpg", "n/写真01.jpg", "n/😀3.jpg",
                         "e/notes.txt"});
  }
  CommandResult run(const std::vector<std::string>& language,
                    const std::vector<std::string>& args) {
    return qvn_check_in(language, args, folder_.path().string());
  }

 private:
  TempFolder folder_;
};

// One run and its whole expected result. The language entries are NAME=VALUE pairs for env; status
// 1 stands for something missing, 2 for a refused command line and 3 for no number found.
struct Case {
  std::vector<std::string> language;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};

TEST_F(JapaneseCommand, MessagesAndReportWordsFollowTheLanguage) {
  // Refused options are followed by this hint on a second line; the status 3 message stands alone.
  const std::string try_help = "'qvn-check --help' で使い方を表示します。\n";
  // The later rows settle which variable wins: LC_ALL beats LANG, LC_MESSAGES beats LANG, and
  // LANGUAGE=ja works beside LANG=C.UTF-8 but is ignored when LANG is plain C.
  const Case cases[] = {
      {kJapanese, {"--sequences", "f"}, 1, "a.%04d.exr: 1～3、2 項目、欠番 1\n  2\n", ""},
      {kEnglish, {"--sequences", "f"}, 1, "a.%04d.exr: 1 to 3, 2 entries, 1 missing\n  2\n", ""},
      {kJapanese, {"f"}, 1, "2\n", ""},  // data alone: nothing to translate
      {kJapanese, {"--frame-list", "f"}, 1, "2\n", ""},
      {kJapanese, {"--duplicates", "n"}, 1, "2\n重複 1: \"写真01.jpg\" \"写真1.jpg\"\n", ""},
      {kJapanese, {"--bogus"}, 2, "", "qvn-check: オプション '--bogus' はありません\n" + try_help},
      {kJapanese,
       {"--rule", "x", "f"},
       2,
       "",
       "qvn-check: 規則 'x' はありません (leading、trailing、position、frame のどれか)\n" +
           try_help},
      {kJapanese, {"e"}, 3, "", "qvn-check: e に番号の読める項目がありません\n"},
      {{"LANGUAGE=ja", "LANG=C.UTF-8"},
       {"e"},
       3,
       "",
       "qvn-check: e に番号の読める項目がありません\n"},
      {{"LANGUAGE=ja", "LANG=C"}, {"e"}, 3, "", "qvn-check: no entry of e yields a number\n"},
      {{"LC_ALL=C", "LANG=ja_JP.UTF-8"},
       {"e"},
       3,
       "",
       "qvn-check: no entry of e yields a number\n"},
      {{"LC_MESSAGES=ja_JP.UTF-8", "LANG=en_US.UTF-8"},
       {"e"},
       3,
       "",
       "qvn-check: e に番号の読める項目がありません\n"},
      {kEnglish,
       {"--encoding", "latin1", "e"},
       2,
       "",
       "qvn-check: unknown encoding 'latin1' (utf-8 or cp932)\nTry 'qvn-check --help'.\n"},
  };
  for (const Case& c : cases) {
    const CommandResult r = run(c.language, c.args);
    // The loop goes on after a failed EXPECT, so each failure has to say which row it belongs to.
    const std::string shown = c.language.front() + " " + c.args.front();
    EXPECT_EQ(r.status, c.status) << shown << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << shown;
    EXPECT_EQ(r.err, c.err) << shown;
  }
}

// Every refusal speaks politely (です・ます), each of its sentences and the reason it gives.
TEST_F(JapaneseCommand, RefusalsSpeakPolitely) {
  const std::vector<std::vector<std::string>> refused = {
      {"-r", "f/a.%04d.exr"},
      {"f/a.##.exr"},
      {"f/a.#@.exr"},
      {"f/a.%4d.exr"},
      {"f/a.%04d.%04d.exr"},
      {"f/a.%.exr"},
      {"--output", "x", "f/a.%04d.exr"},
      {"--frames", "1-3", "f/a.1-3#.exr"},
      {"f/a.1-3#.exr", "f/a.1-4#.exr"},
      {"--json", "--shard", "--watch", "f"},
      {"--shard", "f"},
      {"--json", "--shard", "--empty", "f"},
      {"--json", "--shard", "f/a.%04d.exr"},
      {"--watch", "--output", "x", "f"},
      {"--idle", "1", "f"},
      {"--merge"},
      {"--merge", "--output", "x", "y"},
      {"--merge", "--sequences", "y"},
  };
  // These are compared with the end of a sentence, so a polite word in its middle does not count.
  // "ません" needs its own entry because it does not end in "ます".
  const std::vector<std::string> polite = {"ます", "ません", "です", "ください"};
  for (const std::vector<std::string>& args : refused) {
    const CommandResult r = run(kJapanese, args);
    EXPECT_EQ(r.status, 2) << args.front() << "\n" << r.err;
    // The first line holds the refusal itself; the usage hint after it is left out.
    std::string said = r.err.substr(0, r.err.find('\n'));
    // Cuts the "qvn-check: " prefix, whose ": " would otherwise make the program's name look like
    // a sentence in the split below.
    said.erase(0, said.find(": ") + 2);
    // Asides in brackets are no sentences; sentences end at "。", and a reason follows ": ".
    for (std::size_t open = said.find(" ("); open != std::string::npos; open = said.find(" (")) {
      // The count runs from the space before the bracket through the closing one: in "x (ab)" open
      // is 1 and ')' is at 5, so 5 characters go.
      said.erase(open, said.find(')', open) + 1 - open);
    }
    for (std::size_t at = 0; at < said.size();) {
      // find returns npos, the largest value, for a separator that is absent, so min picks the
      // nearer one present. Only when both are absent does the sentence run to the end.
      std::size_t end = std::min(said.find("。", at), said.find(": ", at));
      if (end == std::string::npos) end = said.size();
      const std::string sentence = said.substr(at, end - at);
      EXPECT_TRUE(std::any_of(polite.begin(), polite.end(),
                              [&](const std::string& p) { return sentence.ends_with(p); }))
          << sentence << "\n"
          << r.err;
      // Steps over the separator in bytes: "。" takes three in UTF-8 and ": " two. With "です。" the
      // sentence ends at 6 and the next begins at 9. At the end of the text nothing is added,
      // which stops the loop.
      at = end == said.size() ? end : end + (said.compare(end, 2, ": ") == 0 ? 2 : 3);
    }
  }
}

// The system's reason, from the C library's own catalog where one is installed, is UTF-8 as
// the rest of the message is.
TEST_F(JapaneseCommand, TheSystemsReasonIsUtf8Too) {
  const CommandResult r = run(kJapanese, {"nosuch"});
  EXPECT_EQ(r.status, 2);
  // Only the program's own words are compared exactly, since the reason after them depends on the
  // catalogs installed.
  const std::string told = "qvn-check: nosuch を一覧できません: ";
  ASSERT_EQ(r.err.substr(0, told.size()), told) << r.err;
  EXPECT_TRUE(is_utf8(r.err)) << r.err;
  // A reason converted to a character set without Japanese can hold '?' for the lost characters
  // and still be valid UTF-8, which the check above would let pass.
  EXPECT_EQ(r.err.find('?'), std::string::npos) << r.err;
}

TEST_F(JapaneseCommand, TheJsonDocumentIsTheSameInEveryLanguageAndEncoding) {
  for (const char* folder : {"f", "n"}) {
    // The English output is the reference for the other two runs, compared byte for byte and not
    // as parsed data. Folder n brings in names that cp932 text would spell with other bytes.
    const CommandResult english = run(kEnglish, {"--sequences", "--duplicates", "--json", folder});
    EXPECT_EQ(english.status, 1);
    EXPECT_EQ(run(kJapanese, {"--sequences", "--duplicates", "--json", folder}).out, english.out);
    EXPECT_EQ(
        run(kJapanese, {"--encoding", "cp932", "--json", "--sequences", "--duplicates", folder})
            .out,
        english.out);
  }
}

TEST_F(JapaneseCommand, Cp932TextHoldsWhatItCanAndAQuestionMarkForTheRest) {
  const std::string shashin = "\x8E\xCA\x90\x5E";  // 写真 in code page 932
  const CommandResult r = run(kJapanese, {"--encoding", "cp932", "--duplicates", "-v", "n"});
  EXPECT_EQ(r.status, 1);
  // The bytes ahead of " 1:" are 重複 in code page 932. The translated words and the file names are
  // converted alike, while ASCII keeps its single bytes.
  EXPECT_EQ(r.out, "2\n\x8F\x64\x95\xA1 1: \"" + shashin + "01.jpg\" \"" + shashin + "1.jpg\"\n");
  // The emoji's four UTF-8 bytes become one '?', and the -v lines on standard error are converted
  // just as the report is.
  EXPECT_NE(r.err.find("n/?3.jpg: 3\n"), std::string::npos) << r.err;  // the emoji
  EXPECT_NE(r.err.find("n/" + shashin + "1.jpg: 1\n"), std::string::npos) << r.err;
  // The option also takes its value after '=', and the encoding holds for the message of a run
  // that finds no numbers.
  const CommandResult none = run(kJapanese, {"--encoding=cp932", "e"});
  EXPECT_EQ(none.err,
            "qvn-check: e \x82\xC9\x94\xD4\x8D\x86\x82\xCC\x93\xC7\x82\xDF\x82\xE9\x8D\x80\x96\xDA"
            "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n");
  EXPECT_EQ(run(kJapanese, {"--encoding", "utf-8", "--duplicates", "n"}).out,
            "2\n重複 1: \"写真01.jpg\" \"写真1.jpg\"\n");
}

// The Japanese manual page's option terms, the line after each ".TP", name every option.
TEST(JapaneseManualPage, NamesEveryOptionOfTheTable) {
  std::istringstream man(test::read_bytes(QVN_SOURCE_DIR "/resources/linux/ja/qvn-check.1"));
  std::string terms;
  // previous is updated after the body has run, so inside the body it is still the line before the
  // current one.
  for (std::string line, previous; std::getline(man, line); previous = line) {
    if (previous == ".TP") terms += line + "\n";
  }
  for (const cli::OptionSpec& spec : cli::option_table()) {
    // The page writes each hyphen as "\-", so the table's name is spelled that way before the
    // search: frame-list becomes "\-\-frame\-list".
    std::string roff = "\\-\\-";
    for (const char c : spec.name) roff += c == '-' ? "\\-" : std::string(1, c);
    EXPECT_NE(terms.find(roff), std::string::npos) << spec.name;
  }
}

TEST(EncodedSink, ACharacterSplitBetweenWritesArrivesWhole) {
  PosixFileSystem fs;
  cli::StringSink bytes;
  cli::EncodedSink sink(bytes, fs, cli::TextEncoding::cp932);
  const std::string text = "写真😀\n";
  // One byte per write cuts every multibyte character apart. The sink must keep the unfinished
  // bytes until the rest arrives and still report success for each write.
  for (std::size_t i = 0; i < text.size(); ++i) EXPECT_TRUE(sink.write(text.substr(i, 1)));
  EXPECT_EQ(bytes.text, "\x8E\xCA\x90\x5E?\n");
  // A change of encoding applies to later writes; the bytes already passed on stay as they are,
  // which the last comparison shows.
  sink.set_encoding(cli::TextEncoding::utf8);
  EXPECT_TRUE(sink.write(text));
  EXPECT_EQ(bytes.text, "\x8E\xCA\x90\x5E?\n" + text);
}

}  // namespace
}  // namespace qvn
