// The language and the bytes qvn-check chooses, its catalog, and the help laid out in Japanese.
// Portable: the Windows build runs these too.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "cli/language.h"
#include "cli/messages.h"
#include "cli/option_table.h"
#include "po/ja_catalog.h"
#include "text/line_break.h"
#include "text/utf8.h"

namespace qvn::cli {
namespace {

// Checks how a language is chosen from environment variables or a Windows identifier, how an
// encoding is chosen, and how messages are filled in, measured, broken into lines and translated.
// Most tests walk a table of inputs and expected results and print the input when one fails, so a
// new case is one more row. The catalog tests share a fixture that puts the Japanese catalog in
// use before each test and takes it out after, since tr, trf and usage_text are given no catalog.
struct EnvironmentCase {
  // A name missing from the map is an unset variable; a name with an empty value is set but empty.
  std::map<std::string, std::string> variables;
  Language expected;
};

TEST(Language, ChosenFromTheEnvironmentAsGettextChoosesIt) {
  using L = Language;
  const EnvironmentCase cases[] = {
      {{}, L::english},
      {{{"LANG", "ja_JP.UTF-8"}}, L::japanese},
      {{{"LANG", "ja"}}, L::japanese},
      {{{"LANG", "ja_JP.eucJP"}}, L::japanese},
      {{{"LANG", "en_US.UTF-8"}}, L::english},
      {{{"LANG", "jam_JM.UTF-8"}}, L::english},  // Jamaican, not Japanese
      {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}}, L::japanese},
      {{{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, L::english},
      {{{"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}}, L::japanese},  // set but empty: passed over
      {{{"LC_ALL", "C"}, {"LANG", "ja_JP.UTF-8"}}, L::english},
      {{{"LANGUAGE", "ja"}, {"LANG", "en_US.UTF-8"}}, L::japanese},
      {{{"LANGUAGE", "fr:ja"}, {"LANG", "en_US.UTF-8"}}, L::japanese},
      {{{"LANGUAGE", "en:ja"}, {"LANG", "ja_JP.UTF-8"}}, L::english},
      {{{"LANGUAGE", "de"}, {"LANG", "ja_JP.UTF-8"}}, L::english},  // no catalog: the texts
      {{{"LANGUAGE", "ja"}, {"LANG", "C"}}, L::english},  // the locale C passes LANGUAGE over
      {{{"LANGUAGE", "ja"}, {"LANG", "POSIX"}}, L::english},
      {{{"LANGUAGE", "ja"}}, L::english},
      {{{"LANGUAGE", "ja_JP"}, {"LANG", "C.UTF-8"}}, L::japanese},
      {{{"LANGUAGE", ""}, {"LANG", "ja_JP.UTF-8"}}, L::japanese},
  };
  for (const EnvironmentCase& c : cases) {
    std::string shown;
    for (const auto& [name, value] : c.variables)
      shown.append(name).append("=").append(value) += ' ';
    // Stands in for getenv, so the variables of the machine running the test have no effect. Like
    // getenv it gives null for an unset name.
    const Language got = language_from_environment([&](const char* name) -> const char* {
      const auto it = c.variables.find(name);
      return it == c.variables.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(got, c.expected) << shown;
  }
}

TEST(Language, ChosenFromTheWindowsInterfaceLanguage) {
  // The low ten bits of a Windows identifier are the language and the rest the region: 0x0411 and
  // 0x0011 both leave 0x11, Japanese, while 0x0412 leaves 0x12, Korean.
  const std::pair<unsigned, Language> cases[] = {
      {0x0411, Language::japanese},  // ja-JP
      {0x0011, Language::japanese},  // Japanese, no region
      {0x0409, Language::english},   // en-US
      {0x0412, Language::english},   // ko-KR
      {0x0404, Language::english},   // zh-TW
      {0x0000, Language::english},
  };
  for (const auto& [id, expected] : cases) EXPECT_EQ(language_from_windows_ui(id), expected) << id;
}

TEST(TextEncodingChoice, CodePagesAndNames) {
  EXPECT_EQ(encoding_of_code_page(932), TextEncoding::cp932);
  for (const unsigned page : {65001U, 1252U, 437U, 936U, 0U}) {
    EXPECT_EQ(encoding_of_code_page(page), TextEncoding::utf8) << page;
  }
  EXPECT_EQ(encoding_named("utf-8"), TextEncoding::utf8);
  EXPECT_EQ(encoding_named("cp932"), TextEncoding::cp932);
  // Names match whole and by case; cp9320 would pass if only the beginning were compared.
  for (const char* name : {"", "utf8", "UTF-8", "shift_jis", "cp9320"}) {
    EXPECT_FALSE(encoding_named(name).has_value()) << name;
  }
}

TEST(Messages, FormatPutsTheArgumentsWhereTheTextSays) {
  // With the arguments a and b, %3 has nothing to show and becomes empty, while a % that begins
  // neither %% nor an argument's number stays as written, as in %04d.
  const std::pair<const char*, std::string> cases[] = {
      {"%1: %2", "a: b"},         {"%2 を %1", "b を a"},
      {"100%% %1", "100% a"},     {"%04d.exr %1", "%04d.exr a"},
      {"%3 is none", " is none"}, {"ends in %", "ends in %"},
  };
  for (const auto& [pattern, expected] : cases) {
    EXPECT_EQ(format(pattern, {"a", "b"}), expected) << pattern;
  }
}

TEST(TextWidth, WideCharactersTakeTwoColumns) {
  // The byte 0xFF is not UTF-8 and counts as one column. Its literal is split because the b after
  // it would be read as another hex digit.
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"", 0},
      {"abc", 3},
      {"番号", 4},
      {"ｶﾅ", 2},  // half-width kana
      {"（）、。", 8},
      {"a\xFF"
       "b",
       3},
      {"한글", 4},
      {"é", 1},
  };
  for (const auto& [text, width] : cases) EXPECT_EQ(display_width(text), width) << text;
  // The limit is in columns but the result in bytes: 番号 fills 4 columns and の would reach 6, so
  // the cut falls after 6 bytes.
  EXPECT_EQ(bytes_within_width("番号の位置", 5), std::string_view("番号").size());
  EXPECT_EQ(bytes_within_width("ab番", 3), 2U);
}

TEST(TextWidth, LinesBreakBetweenWordsOrJapaneseCharacters) {
  struct Case {
    std::string_view text;
    std::size_t columns;
    std::string_view line;
    std::string_view rest;
  };
  const Case cases[] = {
      {"one two three", 9, "one two", "three"},
      {"onetwothree", 5, "onetw", "othree"},  // no blank: cut where it fits
      {"番号の位置を読む", 8, "番号の位", "置を読む"},
      {"番号、位置", 4, "番", "号、位置"},  // "、" never begins a line
      {"番号。", 4, "番", "号。"},
      {"ab (番号)", 5, "ab", "(番号)"},  // "(" never ends a line
      {"名前 --sequences", 14, "名前", "--sequences"},
  };
  for (const Case& c : cases) {
    // end closes the line and next begins the rest. They differ where a blank is dropped: "one two
    // three" in 9 columns gives end 7 and next 8.
    const LineBreak cut = break_within(c.text, c.columns);
    EXPECT_EQ(c.text.substr(0, cut.end), c.line) << c.text;
    EXPECT_EQ(c.text.substr(cut.next), c.rest) << c.text;
  }
}

// The Japanese catalog in use for one test.
class InJapanese : public ::testing::Test {
 protected:
  void SetUp() override { use_catalog(&catalog_); }
  // The catalog is a member of the fixture, so it must be out of use before the fixture is
  // destroyed, or later tests would look texts up through a dangling pointer.
  void TearDown() override { use_catalog(nullptr); }

 private:
  TableCatalog catalog_{kJapaneseCatalog};
};

TEST_F(InJapanese, EveryTextOfTheHelpHasAnEntry) {
  const TableCatalog catalog(kJapaneseCatalog);
  for (const std::string_view text : help_texts()) {
    // Asks the catalog itself, because tr gives back the text when there is no entry and would
    // hide a missing one.
    EXPECT_FALSE(catalog.find(text).empty()) << "no Japanese entry for:\n" << text;
  }
}

TEST_F(InJapanese, TheHelpLinesUpWithinEightyColumns) {
  const std::string help = usage_text();
  // Shows that the help is in Japanese at all before its layout is measured.
  EXPECT_NE(help.find("番号の位置:"), std::string::npos) << help;
  std::istringstream lines(help);
  constexpr std::size_t kColumn = 20;
  const std::string indent(kColumn, ' ');
  int option_lines = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LT(display_width(line), 80U) << line;
    // An option too long to leave a blank before the column is not taken for an aligned line.
    if (line.rfind("  -", 0) == 0 && line.size() > kColumn && line[kColumn - 1] == ' ') {
      // An option: its help begins at the column, after ASCII alone.
      EXPECT_NE(line[kColumn], ' ') << line;
      EXPECT_EQ(display_width(line.substr(0, kColumn)), kColumn) << line;
      ++option_lines;
    } else if (line.rfind(indent, 0) == 0 && line.rfind(indent + "          ", 0) != 0) {
      EXPECT_NE(line[kColumn], ' ') << line;  // a following line (the rules indent further)
    }
  }
  // Without this count, a layout that no line matches would pass with nothing checked.
  EXPECT_GE(option_lines, 15);
}

TEST_F(InJapanese, MessagesAreTranslatedAndTheirDataKept) {
  EXPECT_EQ(trf("unknown option '%1'", {"--x"}), "オプション '--x' はありません");
  EXPECT_EQ(trf("%1 to %2, %3 entries", {"1", "12", "8"}), "1～12、8 項目");
  EXPECT_EQ(tr("a text no catalog holds"), "a text no catalog holds");
}

}  // namespace
}  // namespace qvn::cli
