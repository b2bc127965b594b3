// qvn-check --empty: the numbers whose every entry is a zero-byte file, as a failed render leaves
// them, in each form the command writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/command_support.h"

namespace qvn {
namespace {

using nlohmann::json;
using test::CommandResult;
using test::qvn_check;
using test::TempFolder;

// Names beginning with "0:" are made empty, the others hold a byte.
void make_frames(const TempFolder& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.starts_with("0:")) {
      folder.touch(name.substr(2));
    } else {
      folder.touch(name, "x");
    }
  }
}

const std::vector<std::string> kRender = {
    "shot.0001.exr",     "0:shot.0002.exr", "shot.0003.exr",   "0:shot.0005.exr",
    "0:shot.0006.exr",   "shot.0007.exr",   "0:shot.0008.exr",
    "shot.0008 (1).exr",  // a full copy beside the empty one: not empty
};

TEST(EmptyFrames, ReportedAsAFindingInEveryTextForm) {
  test::check_folder_cases(
      {
          {"without the option nothing is looked up", kRender, {}, "4\n", 1},
          {"one line per empty number", kRender, {"--empty"}, "4\nempty 2\nempty 5\nempty 6\n", 1},
          {"as ranges", kRender, {"--empty", "--ranges"}, "4\nempty 2\nempty 5-6\n", 1},
          {"empty alone is a finding", {"a1", "0:a2", "a3"}, {"--empty"}, "empty 2\n", 1},
          {"nothing empty, nothing missing", {"a1", "a2"}, {"--empty"}, "", 0},
          {"per sequence, counted in its summary",
           {"beauty.0001.exr", "0:beauty.0002.exr", "beauty.0003.exr", "depth.0001.exr",
            "depth.0002.exr"},
           {"--empty", "--sequences"},
           "beauty.%04d.exr: 1 to 3, 3 entries, 0 missing, 1 empty\n  empty 2\n"
           "depth.%04d.exr: 1 to 2, 2 entries, 0 missing, 0 empty\n",
           1},
          {"the frames to render again are the missing and the empty ones",
           kRender,
           {"--empty", "--frame-list"},
           "2,4-6\n",
           1},
          {"beside the listed frames",
           {"f1", "0:f3", "f5"},
           {"--empty", "--frames", "1-5x2"},
           "empty 3\n",
           1},
      },
      make_frames);
}

// Only a regular file can be an empty frame: a folder (which the leading rule reads like any
// other entry) and a link to an empty file are entries of their own, not followed.
TEST(EmptyFrames, OnlyRegularFilesAreEmpty) {
  const TempFolder folder;
  make_frames(folder, {"0:a1", "a3"});
  std::filesystem::create_directory(folder.path() / "a2");
  std::filesystem::create_symlink("a1", folder.path() / "a4");
  const CommandResult r = qvn_check({"--empty", folder.str()});
  EXPECT_EQ(r.out, "empty 1\n") << r.err;
  EXPECT_EQ(r.status, 1);
}

TEST(EmptyFrames, InTheJsonDocument) {
  const TempFolder folder;
  make_frames(folder, kRender);
  const CommandResult r = qvn_check({"--empty", "--json", folder.str()});
  ASSERT_EQ(r.status, 1) << r.err;
  const json doc = json::parse(r.out);
  EXPECT_EQ(doc["empty"], true);
  const json& run = doc["folders"][0];
  EXPECT_EQ(run["empty_count"], 3);
  EXPECT_EQ(run["empty"], json::parse(R"([{"first":2,"last":2},{"first":5,"last":6}])"));
  EXPECT_EQ(run["count"], 8);
  EXPECT_EQ(run["missing_count"], 1);

  const CommandResult plain = qvn_check({"--json", folder.str()});
  const json plain_doc = json::parse(plain.out);
  EXPECT_FALSE(plain_doc.contains("empty")) << plain.out;
  EXPECT_FALSE(plain_doc["folders"][0].contains("empty")) << plain.out;
}

}  // namespace
}  // namespace qvn
