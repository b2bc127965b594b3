// qvn-check's trailing and position rules count a name's code page 932 bytes, as the window
// program does, while everything shown keeps the name's own UTF-8 bytes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "check/extraction.h"
#include "platform/posix/cp932_names.h"
#include "tests/cli/command_support.h"

namespace qvn {
namespace {

using nlohmann::json;
using test::CommandResult;
using test::qvn_check;
using test::TempFolder;

// Double-byte characters whose second byte is "\" (ソ 0x83 0x5C, 表 0x95 0x5C), full-width
// digits, and an emoji that code page 932 holds as one "?".
const std::vector<std::string> kNames = {
    "写真012.jpg", "写真０１２.jpg", "ソ12表34.txt", "表5ソ.dat", "😀7x.txt", "ab😀9😀.jpeg",
};

// The options for the command and the same choice as arguments for extract_serial; the two must
// agree, or the test compares different rules.
struct Case {
  std::vector<std::string> options;
  Rule rule;
  Positions positions;
};

// The last row has its first position after its last, to check that the command and extract_serial
// treat that alike.
const std::vector<Case> kCases = {
    {{"--rule", "trailing"}, Rule::trailing, {}},
    {{"--rule", "position", "--from", "5", "--to", "5"}, Rule::position, {5, 5}},
    {{"--rule", "position", "--from", "3", "--to", "6"}, Rule::position, {3, 6}},
    {{"--rule", "position", "--from", "2", "--to", "4"}, Rule::position, {2, 4}},
    {{"--rule", "position", "--from", "1", "--to", "9"}, Rule::position, {1, 9}},
    {{"--rule", "position", "--from", "4", "--to", "1"}, Rule::position, {4, 1}},
};

// Works out the wanted number in-process from the converted name, then runs the command on a
// folder holding that one file. In 写真012.jpg the two kanji take 4 bytes in code page 932, so byte
// 5 is the first digit; in UTF-8 they take 6, and byte 5 would fall inside the second kanji.
TEST(Cp932Rules, EachNameCarriesTheNumberOfItsCodePage932Bytes) {
  Cp932Names cp932;
  for (const Case& c : kCases) {
    for (const std::string& name : kNames) {
      const std::optional<Extracted> want =
          extract_serial(cp932.to_cp932(name), c.rule, c.positions);
      const TempFolder folder;
      test::fill(folder, {name});
      std::vector<std::string> args = c.options;
      args.insert(args.end(), {"--json", folder.str()});
      const CommandResult r = qvn_check(args);
      const std::string what = name + " " + json(c.options).dump();
      const json folders = json::parse(r.out)["folders"];
      // A name that gives no number must leave the folder with a count of 0, and there is then no
      // first number to compare.
      if (!want) {
        EXPECT_EQ(folders[0]["count"], 0) << what;
        continue;
      }
      ASSERT_EQ(want->kind, Extracted::Kind::number) << what;
      // Parsing the wanted text makes both sides JSON numbers; as a string it would never equal
      // one.
      EXPECT_EQ(folders[0]["first"], json::parse(plain_serial_text(want->number))) << what;
    }
  }
}

TEST(Cp932Rules, SequencesAndDuplicatesShowTheNamesInUtf8) {
  const TempFolder folder;
  // Both prefixes are 4 bytes in code page 932, so the digits start at byte 5 in each name. The
  // number runs on past that byte: 写真012.jpg and 写真12.jpg both give 12 and become duplicates.
  test::fill(folder,
             {"写真012.jpg", "写真12.jpg", "写真013.jpg", "写真015.jpg", "ソ表7.txt", "ソ表9.txt"});
  const CommandResult r = qvn_check({"--rule", "position", "--from", "5", "--to", "5", "--json",
                                     "--sequences", "--duplicates", folder.str()});
  const json sequences = json::parse(r.out)["folders"][0]["sequences"];
  ASSERT_EQ(sequences.size(), 2U) << r.out;
  EXPECT_EQ(sequences[0]["pattern"], "ソ表%d.txt");
  EXPECT_EQ(sequences[1]["pattern"], "写真%03d.jpg");
  EXPECT_EQ(sequences[1]["missing"], json::parse(R"([{"first": 14, "last": 14}])"));
  EXPECT_EQ(sequences[1]["duplicates"],
            json::parse(R"([{"number": 12, "names": [{"name": "写真012.jpg"},
                                                     {"name": "写真12.jpg"}]}])"));
  const CommandResult text =
      qvn_check({"--rule", "position", "--from", "5", "--to", "5", "--sequences", folder.str()});
  // The count takes in duplicates: 12, 12, 13 and 15 are 4 entries, with 14 missing.
  EXPECT_EQ(text.out,
            "ソ表%d.txt: 7 to 9, 2 entries, 1 missing\n  8\n"
            "写真%03d.jpg: 12 to 15, 4 entries, 1 missing, mixed padding\n  14\n");
}

TEST(Cp932Rules, ListedNamesAreCountedTheSameWay) {
  const CommandResult r =
      test::qvn_check_reading({"--rule", "position", "--from", "5", "--to", "5", "--names", "-"},
                              "写真012.jpg\n写真014.jpg\n");
  // Names read from standard input are reported under ".", and 12 and 14 leave 13 as the gap.
  EXPECT_EQ(r.out, ".:\n13\n") << r.err;
}

}  // namespace
}  // namespace qvn
