// qvn-check --json: the document read back with nlohmann::json and compared as data.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "resources/version.h"
#include "tests/cli/command_support.h"

namespace qvn {
namespace {

using nlohmann::json;
using test::CommandResult;
using test::qvn_check;
using test::TempFolder;

// The document, failing the test where an object names one key twice: nlohmann keeps the last,
// other readers refuse the document or keep the first.
json parsed(const CommandResult& r) {
  // The first newline being the last byte proves both that the output ends in one and that there
  // is no other.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one document, one line";
  // A stack with one set of names for each object still open. The same key may therefore appear in
  // a nested object or in the next element of an array without counting as a repeat.
  std::vector<std::set<std::string>> keys;
  return json::parse(r.out, [&keys](int /*depth*/, json::parse_event_t event, json& value) {
    if (event == json::parse_event_t::object_start) keys.emplace_back();
    if (event == json::parse_event_t::object_end) keys.pop_back();
    if (event == json::parse_event_t::key) {
      // insert reports false in second when the name is already in the innermost open object's
      // set.
      EXPECT_TRUE(keys.back().insert(value.get<std::string>()).second)
          << "key " << value << " twice";
    }
    // Returning false would make nlohmann drop the value from the result, so the callback only
    // watches.
    return true;
  });
}

// The fields every document carries, for the options used below.
json head(const char* rule, bool sequences, bool duplicates, json first = nullptr,
          json last = nullptr) {
  // nlohmann turns a braced list of pairs that each begin with a string into an object. The tests
  // add "status" and "folders" and then compare whole documents, so an unexpected extra field
  // fails as well. An end that was not given is null.
  return {{"schema", 2},
          {"program", "qvn-check"},
          {"version", QVN_VERSION},
          {"rule", rule},
          {"expected", {{"first", first}, {"last", last}}},
          {"sequences", sequences},
          {"duplicates", duplicates}};
}

// Both ends are included, so a single number is a range whose ends are equal.
json range(std::int64_t first, std::int64_t last) {
  return {{"first", first}, {"last", last}};
}

TEST(JsonOutput, ASmallFolderWithNamesInEveryForm) {
  const TempFolder folder;
  const std::string emoji = "\xF0\x9F\x98\x80";  // outside code page 932
  // The byte FF occurs nowhere in UTF-8, so this name cannot stand in a JSON string as it is.
  const std::string not_utf8 = "x\xFF";
  test::fill(folder,
             {"a1.txt", "a3.txt", emoji + "3.txt", not_utf8 + "6.txt", "a6.txt", "notes.txt"});
  const CommandResult r = qvn_check({"--json", "--duplicates", folder.str()});
  EXPECT_EQ(r.status, 1) << r.err;
  json want = head("leading", false, true);
  want["status"] = 1;
  // The entries read as 1, 3, 3, 6 and 6, hence a count of 5 with notes.txt left out, and 2, 4 and
  // 5 are missing: three numbers in two ranges. The undecodable name appears with U+FFFD for its
  // bad byte, and name_hex keeps the real bytes. Its literal is split before the 6 because a hex
  // escape would otherwise take that digit in.
  want["folders"] = {{
      {"path", folder.str()},
      {"status", 1},
      {"outcome", "missing"},
      {"count", 5},
      {"first", 1},
      {"last", 6},
      {"missing_count", 3},
      {"missing", {range(2, 2), range(4, 5)}},
      {"outside_count", 0},
      {"outside", json::array()},
      {"duplicates",
       {{{"number", 3}, {"names", {{{"name", "a3.txt"}}, {{"name", emoji + "3.txt"}}}}},
        {{"number", 6},
         {"names",
          {{{"name", "a6.txt"}},
           {{"name",
             "x\xEF\xBF\xBD"
             "6.txt"},
            {"name_hex", "78ff362e747874"}}}}}}},
  }};
  EXPECT_EQ(parsed(r), want) << r.out;
}

TEST(JsonOutput, SequencesRangesAndPositions) {
  const TempFolder folder;
  test::fill(folder, {"beauty.0002.exr", "beauty.0005.exr", "depth.1.exr", "depth.2.exr"});
  const CommandResult r =
      qvn_check({"--json", "--sequences", "--first", "1", "--last", "4", folder.str()});
  EXPECT_EQ(r.status, 1) << r.err;
  // With --sequences and no --rule the document names the rule "frame", where the plain run above
  // had "leading".
  json want = head("frame", true, false, 1, 4);
  want["status"] = 1;
  // Builds the fields both sequences share and merges those of the single run into them. A padding
  // of 0 goes with the unpadded %d pattern.
  const auto sequence = [](const char* pattern, const char* head_bytes, std::size_t padding,
                           const json& run) {
    json s = {{"pattern", pattern},
              {"head", head_bytes},
              {"tail", ".exr"},
              {"padding", padding},
              {"mixed_padding", false}};
    s.update(run);
    return s;
  };
  // Against the expected 1 to 4, beauty has 2 and 5: 1, 3 and 4 are missing and 5 lies outside,
  // while first and last still tell what was found. depth has 1 and 2, so 3 and 4 are missing.
  want["folders"] = {{
      {"path", folder.str()},
      {"status", 1},
      {"sequences",
       {sequence("beauty.%04d.exr", "beauty.", 4,
                 {{"outcome", "missing"},
                  {"status", 1},
                  {"count", 2},
                  {"first", 2},
                  {"last", 5},
                  {"missing_count", 3},
                  {"missing", {range(1, 1), range(3, 4)}},
                  {"outside_count", 1},
                  {"outside", {range(5, 5)}}}),
        sequence("depth.%d.exr", "depth.", 0,
                 {{"outcome", "missing"},
                  {"status", 1},
                  {"count", 2},
                  {"first", 1},
                  {"last", 2},
                  {"missing_count", 2},
                  {"missing", {range(3, 4)}},
                  {"outside_count", 0},
                  {"outside", json::array()}})}},
      {"singles", json::array()},
  }};
  EXPECT_EQ(parsed(r), want) << r.out;

  const json positions =
      parsed(qvn_check({"--json", "--rule", "position", "--from", "2.5", folder.str()}));
  EXPECT_EQ(positions["rule"], "position");
  // Only --from was given, yet both bounds are in the document. nlohmann compares numbers by
  // value, so 5 would match 5.0 too.
  EXPECT_EQ(positions["positions"], json({{"from", 2.5}, {"to", 5}}));
}

TEST(JsonOutput, OneEndAloneBeyondEveryNumberIsMissing) {
  const TempFolder folder;
  test::fill(folder, {"f1.txt", "f3.txt", "f7.txt"});
  struct Case {
    std::vector<std::string> options;
    int missing_count;
    json missing;
    json outside;
  };
  // The folder holds 1, 3 and 7. When the end given lies beyond all of them, as 8 or -2 does, that
  // end alone is missing and every number is outside. From 5, the run reaches 7, so 5 and 6 are
  // missing. The -2 must be read as the value of --last and not as an option.
  const Case cases[] = {
      {{"--first", "8"}, 1, {range(8, 8)}, {range(1, 1), range(3, 3), range(7, 7)}},
      {{"--last", "-2"}, 1, {range(-2, -2)}, {range(1, 1), range(3, 3), range(7, 7)}},
      {{"--first", "5"}, 2, {range(5, 6)}, {range(1, 1), range(3, 3)}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--json", folder.str()});
    const CommandResult r = qvn_check(args);
    EXPECT_EQ(r.status, 1) << c.options[1];
    // Copied, not bound by reference, because the parsed document is a temporary that ends with
    // this statement.
    const json run = parsed(r)["folders"][0];
    EXPECT_EQ(run["outcome"], "missing") << c.options[1];
    EXPECT_EQ(run["missing_count"], c.missing_count) << c.options[1];
    EXPECT_EQ(run["missing"], c.missing) << c.options[1];
    EXPECT_EQ(run["outside"], c.outside) << c.options[1];
  }
}

TEST(JsonOutput, MoreThanAMillionMissingAreListedAsGaps) {
  const TempFolder folder;
  test::fill(folder, {"f0.txt", "f2000000.txt", "f2000002.txt"});
  const CommandResult r = qvn_check({"--json", folder.str()});
  EXPECT_EQ(r.status, 1) << r.err;
  // A large gap draws no warning on standard error.
  EXPECT_EQ(r.err, "");
  const json run = parsed(r)["folders"][0];
  EXPECT_EQ(run["outcome"], "missing");
  EXPECT_EQ(run["missing_count"], 2000000);
  // 1 to 1999999 gives 1999999 numbers and 2000001 one more, which makes the count of 2000000
  // above.
  EXPECT_EQ(run["missing"], json({range(1, 1999999), range(2000001, 2000001)}));
  const TempFolder frames;
  // The frames of g have four and seven digits and still form one sequence; between 1 and 5000000
  // lie 4999998 missing frames.
  test::fill(frames, {"g.0001.exr", "g.5000000.exr", "h.0001.exr"});
  const json sequences = parsed(qvn_check({"--json", "--sequences", frames.str()}));
  EXPECT_EQ(sequences["folders"][0]["sequences"][0]["outcome"], "missing");
  EXPECT_EQ(sequences["folders"][0]["sequences"][0]["missing_count"], 4999998);
  EXPECT_EQ(sequences["folders"][0]["sequences"][0]["missing"], json({range(2, 4999999)}));
  EXPECT_EQ(sequences["status"], 1);
}

TEST(JsonOutput, FractionsAreTheirShortestDecimals) {
  const TempFolder folder;
  test::fill(folder, {"abcd1.001.dat", "abcd4.001.dat", "abcd6.001.dat"});
  const CommandResult r = qvn_check({"--json", "--rule", "position", folder.str()});
  EXPECT_EQ(r.status, 1) << r.err;
  const json run = parsed(r)["folders"][0];
  // These are exact comparisons of doubles, so a value that picked up a rounding error in counting
  // would fail.
  EXPECT_EQ(run["first"], 1.001);
  EXPECT_EQ(run["last"], 6.001);
  EXPECT_EQ(run["missing_count"], 3);
  // The run goes in steps of one from 1.001, so 2.001, 3.001 and 5.001 are missing.
  EXPECT_EQ(run["missing"],
            json({{{"first", 2.001}, {"last", 3.001}}, {{"first", 5.001}, {"last", 5.001}}}));
  // The raw text is searched because a longer spelling of the same double would parse to an equal
  // value and go unnoticed above.
  EXPECT_NE(r.out.find(R"({"first":2.001,"last":3.001})"), std::string::npos) << r.out;
}

TEST(JsonOutput, EveryOutcomeIsADocument) {
  const TempFolder folder;
  test::fill(folder, {"readme.txt"});
  const CommandResult none = qvn_check({"--json", folder.str()});
  EXPECT_EQ(none.status, 3);
  const json doc = parsed(none);
  EXPECT_EQ(doc["status"], 3);
  EXPECT_EQ(doc["folders"][0]["outcome"], "no_numbers");
  EXPECT_EQ(doc["folders"][0]["first"], nullptr);

  const std::string gone = folder.str() + "/gone";
  // One folder's failure does not stop the check of the next. The document holds both, and its
  // overall status is the 2 of the failure, not the 3 of the folder without numbers.
  const CommandResult failed = qvn_check({"--json", gone, folder.str()});
  EXPECT_EQ(failed.status, 2);
  const json both = parsed(failed);
  EXPECT_EQ(both["status"], 2);
  EXPECT_EQ(both["folders"][0],
            json({{"path", gone}, {"status", 2}, {"error", "No such file or directory"}}));
  EXPECT_EQ(both["folders"][1]["status"], 3);

  // Doubles near 10 to the 17th are 16 apart, so these two numbers would become one if they passed
  // through floating point.
  test::fill(folder, {"f100000000000000001", "f100000000000000003"});  // 18 digits, exact
  const json big = parsed(qvn_check({"--json", folder.str()}));
  EXPECT_EQ(big["folders"][0]["missing"], json({range(100000000000000002, 100000000000000002)}));
  // The largest signed 64-bit integer is 9223372036854775807, and this number is greater. The run
  // fails with status 2 but still writes a document, beside the message on standard error.
  test::fill(folder, {"f10000000000000000000"});  // beyond 64 bits
  const CommandResult too_large = qvn_check({"--json", folder.str()});
  EXPECT_EQ(too_large.status, 2);
  EXPECT_EQ(parsed(too_large)["folders"][0]["outcome"], "too_large");
  EXPECT_EQ(too_large.err, "qvn-check: " + folder.str() +
                               ": numbers too large to hold exactly (beyond 64-bit integers, or "
                               "so once counted in the run's smallest decimal unit)\n");
}

TEST(JsonOutput, ToAFileOnlyWhenComplete) {
  const TempFolder folder;
  test::fill(folder, {"s1", "s3"});
  // The file exists beforehand, so the run has to replace its content. Its name has no digit and
  // adds no number to the folder being checked.
  const std::string target = folder.touch("out.json", "kept");
  const CommandResult r = qvn_check({"--json", "--output", target, folder.str()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(json::parse(test::read_bytes(target))["folders"][0]["missing"], json({range(2, 2)}));

  // The length is passed because the constructor would otherwise stop at the NUL. The literal is
  // split after \0 since \02 would be read as one octal escape.
  const std::string listing = folder.touch("list.txt", std::string("a/s1\na/s\0"
                                                                   "2\n",
                                                                   10));
  // Taken after the successful run: the failing one below must leave that document in place byte
  // for byte.
  const std::string before = test::read_bytes(target);
  const CommandResult bad = qvn_check({"--json", "--output", target, "--names", listing});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err,
            "qvn-check: " + listing +
                ": line 2: a NUL byte in the line (give --null for NUL-separated names)\n");
  EXPECT_EQ(test::read_bytes(target), before);
}

TEST(JsonOutput, AFullStandardOutputIsAnErrorWithItsReason) {
  const TempFolder folder;
  test::fill(folder, {"s1", "s3"});
  const std::string full = std::string(": ") + std::strerror(ENOSPC) + "\n";
  struct Case {
    std::string options;
    std::string want_err;
  };
  const std::string standard_output = "qvn-check: cannot write to standard output" + full;
  // Each option text ends in a space because it is pasted straight before the folder in a shell
  // command. Help and version are held to the same rule as a report, and a "-" given to --output
  // is named as it was typed.
  const std::vector<Case> cases{
      {"", standard_output},
      {"--json ", standard_output},
      {"--help ", standard_output},
      {"--version ", standard_output},
      {"--output - ", "qvn-check: cannot write -" + full},
  };
  for (const Case& c : cases) {
    // A shell is needed for the redirection. On Linux every write to /dev/full fails with ENOSPC.
    const CommandResult r = test::run_command(
        "/bin/sh",
        {"-c", std::string(QVN_CHECK_PATH " ") + c.options + folder.str() + " >/dev/full"});
    // Frame 2 is missing, which alone would give 1; the failed write takes precedence.
    EXPECT_EQ(r.status, 2) << c.options;
    EXPECT_EQ(r.err, c.want_err) << c.options;
  }
}

}  // namespace
}  // namespace qvn
