// Under the leading rule, a folder whose entries mostly carry one number or a few (a version
// before the frame) is told on standard error, the answer and the status left as the rule gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/command_support.h"

namespace qvn {
namespace {

using test::CommandResult;
using test::qvn_check;
using test::TempFolder;

// `count` frames of each version, shot_vVVV.0001.exr on.
std::vector<std::string> versions(const std::vector<int>& counts) {
  // A count's place in the list gives its version, starting at 1, so {10, 0, 10} makes ten names
  // of v001, none of v002 and ten of v003. The fixed "v00" keeps the version at three digits for
  // up to nine counts.
  std::vector<std::string> names;
  for (std::size_t v = 0; v < counts.size(); ++v) {
    for (int frame = 1; frame <= counts[v]; ++frame) {
      std::string number = std::to_string(frame);
      // Pads 12 to "0012". The size is unsigned, so a frame above 9999 would make the subtraction
      // wrap round and ask insert for a huge number of zeros.
      number.insert(0, 4 - number.size(), '0');
      names.push_back("shot_v00" + std::to_string(v + 1) + "." + number + ".exr");
    }
  }
  return names;
}

const std::string hint =
    " under the leading rule, which reads a name's first digits (a version such as v002); --rule "
    "frame or --sequences reads the frame number before the extension\n";

TEST(FewNumbers, TheLeadingRuleReadingAVersionIsTold) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> options;
    std::string told;  // after "FOLDER: ", or "" for nothing on standard error
    std::string out;
    int status;
  };
  // The counts stand on both sides of the limits: 12 entries on one number are told and 9 are not,
  // 20 entries on two numbers are told and 19 are not. With v001 and v003 alone, the missing 2 is
  // still printed with status 1, so the message comes beside the report and does not replace it.
  const std::vector<Case> cases = {
      {"one version", versions({12}), {}, "all 12 entries carry one number" + hint, "", 0},
      {"too few entries to tell", versions({9}), {}, "", "", 0},
      {"ten entries a number",
       versions({10, 10}),
       {},
       "20 entries carry 2 different numbers" + hint,
       "",
       0},
      {"fewer than ten a number", versions({10, 9}), {}, "", "", 0},
      {"a version missing",
       versions({10, 0, 10}),
       {},
       "20 entries carry 2 different numbers" + hint,
       "2\n",
       1},
      {"copies of a few scans",
       {"a1", "a1 (1)", "a2", "a2 (1)", "a3", "a3 (1)", "a5"},
       {},
       "",
       "4\n",
       1},
      {"frames read by the frame rule", versions({12}), {"--rule", "frame"}, "", "", 0},
      {"sequences",
       versions({12}),
       {"--sequences"},
       "",
       "shot_v001.%04d.exr: 1 to 12, 12 entries, 0 missing\n",
       0},
      {"quiet", versions({12}), {"-q"}, "", "", 0},
      {"ends given", versions({12}), {"--first", "0"}, "", "0\n", 1},
  };
  for (const Case& c : cases) {
    const TempFolder folder;
    test::fill(folder, c.names);
    std::vector<std::string> args = c.options;
    args.push_back(folder.str());
    const CommandResult r = qvn_check(args);
    SCOPED_TRACE(c.what);
    // Standard error is compared whole, so an empty `told` also requires that no other message was
    // written.
    EXPECT_EQ(r.err, c.told.empty() ? "" : "qvn-check: " + folder.str() + ": " + c.told);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
  }
}

TEST(FewNumbers, EachFolderOfATreeIsToldUnderItsPath) {
  const TempFolder tree;
  std::vector<std::string> names;
  for (const std::string& name : versions({12})) names.push_back("a/" + name);
  // Three entries on one number are too few to tell, so b must add nothing to the single line
  // expected for a.
  for (const std::string& name : versions({3})) names.push_back("b/" + name);
  test::fill(tree, names);
  const CommandResult r = qvn_check({"-r", "--json", tree.str()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "qvn-check: " + tree.str() + "/a: all 12 entries carry one number" + hint);
}

}  // namespace
}  // namespace qvn
