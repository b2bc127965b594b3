// qvn-check's findings as text: sequences, expected ranges and duplicates, with their statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/command_support.h"

namespace qvn {
namespace {

using test::CommandResult;
using test::qvn_check;
using test::TempFolder;

using Case = test::FolderCase;

// Runs the shared folder check with its default way of making the files, which suits the cases
// here because every name is an ordinary file.
void check_cases(const std::vector<Case>& cases) {
  test::check_folder_cases(cases);
}

// Names are grouped by the text around their frame number, so DSC_1235.NEF does not fill the gap
// at 1235 among the JPG files, and v001 and v002 are counted apart. Padding does not split a
// group: 0999 and 1000 share %04d, and a lone 13 among four-digit names is only noted as mixed
// padding, with status 0. Names left alone in their group, such as a4_y.txt, are listed as singles
// after the sequences.
TEST(Sequences, AMixedFolderIsCheckedSequenceBySequence) {
  check_cases({
      {"two render passes",
       {"beauty.0001.exr", "beauty.0002.exr", "beauty.0004.exr", "depth.0001.exr", "depth.0002.exr",
        "depth.0003.exr", "depth.0004.exr"},
       {"--sequences"},
       "beauty.%04d.exr: 1 to 4, 3 entries, 1 missing\n  3\n"
       "depth.%04d.exr: 1 to 4, 4 entries, 0 missing\n",
       1},
      {"a camera's JPG and RAW pairs",
       {"DSC_1234.JPG", "DSC_1234.NEF", "DSC_1235.NEF", "DSC_1236.JPG", "DSC_1236.NEF"},
       {"--sequences"},
       "DSC_%d.JPG: 1234 to 1236, 2 entries, 1 missing\n  1235\n"
       "DSC_%d.NEF: 1234 to 1236, 3 entries, 0 missing\n",
       1},
      {"versions in the name",
       {"shot_v001.0001.exr", "shot_v001.0002.exr", "shot_v001.0003.exr", "shot_v002.0001.exr",
        "shot_v002.0003.exr"},
       {"--sequences"},
       "shot_v001.%04d.exr: 1 to 3, 3 entries, 0 missing\n"
       "shot_v002.%04d.exr: 1 to 3, 2 entries, 1 missing\n  2\n",
       1},
      {"digits-only names, gaps as ranges",
       {"0001.png", "0002.png", "0005.png", "0006.png", "0008.png"},
       {"--sequences", "--ranges"},
       "%04d.png: 1 to 8, 5 entries, 3 missing\n  3-4\n  7\n",
       1},
      {"the padding grows at 999 to 1000",
       {"shot.0998.exr", "shot.0999.exr", "shot.1000.exr", "shot.1001.exr"},
       {"--sequences"},
       "shot.%04d.exr: 998 to 1001, 4 entries, 0 missing\n",
       0},
      {"mixed padding is reported",
       {"shot.0012.exr", "shot.13.exr", "shot.0014.exr"},
       {"--sequences"},
       "shot.%04d.exr: 12 to 14, 3 entries, 0 missing, mixed padding\n",
       0},
      {"an explicit rule groups by its own span",
       {"a1_x.txt", "a2_x.txt", "a4_y.txt"},
       {"--sequences", "--rule", "leading"},
       "a%d_x.txt: 1 to 2, 2 entries, 0 missing\nsingle 4: \"a4_y.txt\"\n",
       0},
      {"a folder without numbers", {"readme.txt", ".hidden1"}, {"--sequences"}, "", 3},
  });
}

// The ends given replace the smallest and largest number found. With 2, 3 and 5 present, 1 to 7
// lacks 1, 4, 6 and 7. Numbers beyond an end are listed as outside but leave the status at 0
// unless something is missing too. One end given alone past every number makes a range of that one
// number: --first 8 over 1, 3 and 7 reports 8 missing and the other three outside.
TEST(ExpectedRange, NumbersAreMissingUpToTheEndsGiven) {
  const std::vector<std::string> names = {"f2.txt", "f3.txt", "f5.txt"};
  check_cases({
      {"both ends beyond", names, {"--first", "1", "--last", "7"}, "1\n4\n6\n7\n", 1},
      {"the first end alone", names, {"--first=1"}, "1\n4\n", 1},
      {"the last end alone", names, {"--last", "6", "--ranges"}, "4\n6\n", 1},
      {"numbers below the range", names, {"--first", "3"}, "4\noutside 2\n", 1},
      {"outside is no finding", names, {"--last", "3"}, "outside 5\n", 0},
      {"nothing in the range",
       names,
       {"--first", "7", "--last", "8", "--ranges"},
       "7-8\noutside 2-3\noutside 5\n",
       1},
      {"a range of one", {"f1.txt"}, {"--first", "1", "--last", "1"}, "", 0},
      {"a negative end", {"f1.txt"}, {"--first", "-1"}, "-1\n0\n", 1},
      {"the first end alone beyond every number",
       {"f1.txt", "f3.txt", "f7.txt"},
       {"--first", "8"},
       "8\noutside 1\noutside 3\noutside 7\n",
       1},
      {"the last end alone below every number",
       names,
       {"--last", "1", "--ranges"},
       "1\noutside 2-3\noutside 5\n",
       1},
  });
}

// The same ends are applied to each pattern on its own. The one beauty frame is reported as a
// sequence lacking 1, 3 and 4, not as a single, because the ends say what should stand beside it.
// Outside numbers are counted in the summary and listed below it, and alone they keep the status
// at 0.
TEST(ExpectedRange, AppliesToEachSequence) {
  check_cases({
      {"both ends, two sequences",
       {"beauty.0002.exr", "depth.0001.exr", "depth.0004.exr"},
       {"--sequences", "--first", "1", "--last", "4", "--ranges"},
       "beauty.%04d.exr: 2 to 2, 1 entry, 3 missing\n  1\n  3-4\n"
       "depth.%04d.exr: 1 to 4, 2 entries, 2 missing\n  2-3\n",
       1},
      {"the first end alone beyond every frame",
       {"shot.0001.exr", "shot.0002.exr", "shot.0240.exr"},
       {"--sequences", "--first", "1001", "--ranges"},
       "shot.%04d.exr: 1 to 240, 3 entries, 1 missing, 3 outside\n  1001\n  outside 1-2\n"
       "  outside 240\n",
       1},
      {"numbers outside in one sequence",
       {"a.0000.exr", "a.0001.exr", "a.0002.exr"},
       {"--sequences", "--first", "1"},
       "a.%04d.exr: 0 to 2, 3 entries, 0 missing, 1 outside\n  outside 0\n",
       0},
  });
}

TEST(MissingBound, OnlyOneLinePerNumberHasABound) {
  // Missing are 1 to 1999999 and 2000001, together 2000000 numbers: twice what may be listed one
  // by one, yet only two lines as ranges.
  const std::vector<std::string> far = {"f0.txt", "f2000000.txt", "f2000002.txt"};
  check_cases({
      {"gaps as ranges", far, {"--ranges"}, "1-1999999\n2000001\n", 1},
      {"one line per number", far, {}, "", 2},
      {"sequences as ranges",
       {"s.0000.exr", "s.2000000.exr"},
       {"--sequences", "--ranges"},
       "s.%04d.exr: 0 to 2000000, 2 entries, 1999999 missing\n  1-1999999\n",
       1},
      {"sequences one line per number",
       {"s.0000.exr", "s.2000000.exr", "t.0001.exr", "t.0003.exr"},
       {"--sequences"},
       "s.%04d.exr: 0 to 2000000, 2 entries, too many missing\n"
       "t.%04d.exr: 1 to 3, 2 entries, 1 missing\n  2\n",
       2},
  });
  // The table checks output and status; these two runs also check standard error, where the
  // refusal gives the full count and the options that avoid it. With --ranges the same folder must
  // bring no message.
  const TempFolder folder;
  test::fill(folder, far);
  EXPECT_EQ(qvn_check({folder.str()}).err,
            "qvn-check: " + folder.str() +
                ": 2000000 missing numbers, more than 1000000 to list one by one (--ranges or "
                "--json lists them as gaps)\n");
  EXPECT_EQ(qvn_check({"--ranges", folder.str()}).err, "");
}

// The last case uses ten times 2^64, which also wraps to 0, so a parser that lets the value
// overflow would take it for the frame a.0000 already holds. Sequence a is refused without hiding
// the gap in b, and the refusal, being the more serious, sets the status to 2.
TEST(TooLarge, ARunPast64BitsThatWrapsToZeroIsRefused) {
  // 18446744073709551616 is 2^64, 0 once wrapped to 64 bits.
  check_cases({
      {"beside 0 and 1", {"0.txt", "1.txt", "18446744073709551616.txt"}, {}, "", 2},
      {"no duplicate of 0",
       {"shot.0000.exr", "shot.18446744073709551616.exr"},
       {"--rule", "frame", "--duplicates"},
       "",
       2},
      {"per sequence",
       {"a.0000.exr", "a.184467440737095516160.exr", "b.0001.exr", "b.0003.exr"},
       {"--sequences", "--ranges"},
       "a.%04d.exr: numbers too large to hold exactly\nb.%04d.exr: 1 to 3, 2 entries, 1 missing\n"
       "  2\n",
       2},
  });
}

TEST(Fractions, ThePositionRuleStepsThemInExactDecimals) {
  // Positions 5 and 5: "abcd1.001.dat" carries 1.001.
  const std::vector<std::string> position = {"--rule", "position"};
  const std::vector<std::string> ranges = {"--rule", "position", "--ranges"};
  // Numbers are stepped by 1 from the smallest and stop before passing the largest. From 0.5 the
  // steps are 1.5 and then 2.5, which lies past 1.7, so nothing is missing. From 0 to 5 the steps
  // are 1, 2, 3 and 4; the 1.5 present matches none of them and does not split the gap 1-4.
  check_cases({
      {"the largest is never missing",
       {"abcd1.001.dat", "abcd4.001.dat"},
       position,
       "2.001\n3.001\n",
       1},
      {"four decimals", {"abcd0.0001.dat", "abcd3.0001.dat"}, position, "1.0001\n2.0001\n", 1},
      {"steps below 1", {"abcd0.001.dat", "abcd3.001.dat"}, position, "1.001\n2.001\n", 1},
      {"a fraction below whole numbers", {"abcd0.4.dat", "abcd3.dat"}, position, "1.4\n2.4\n", 1},
      {"a gap kept whole", {"abcd0.dat", "abcd1.5.dat", "abcd5.dat"}, ranges, "1-4\n", 1},
      {"a gap of fractions", {"abcd1.001.dat", "abcd4.001.dat"}, ranges, "2.001-3.001\n", 1},
      {"nothing missing", {"abcd0.5.dat", "abcd1.5.dat", "abcd1.7.dat"}, position, "", 0},
  });
}

// Entries sharing a number are listed in byte order: the space in "scan012 (1).jpg" sorts before
// the dot in "scan012.jpg", and "007.jpg" before "7.jpg". Quotes and backslashes inside a name are
// escaped, so each quoted name can be read back. Without --duplicates the same folder gives status
// 0.
TEST(Duplicates, ANumberOnTwoEntriesIsAFinding) {
  check_cases({
      {"a copy mark",
       {"scan011.jpg", "scan012.jpg", "scan012 (1).jpg", "scan013.jpg"},
       {"--rule", "frame", "--duplicates"},
       "duplicate 12: \"scan012 (1).jpg\" \"scan012.jpg\"\n",
       1},
      {"padded and plain",
       {"7.jpg", "007.jpg", "8.jpg"},
       {"--duplicates"},
       "duplicate 7: \"007.jpg\" \"7.jpg\"\n",
       1},
      {"not asked for", {"7.jpg", "007.jpg", "8.jpg"}, {}, "", 0},
      {"names that need quoting",
       {"a\"1.txt", "a\\1.txt", "a2.txt"},
       {"--duplicates"},
       "duplicate 1: \"a\\\"1.txt\" \"a\\\\1.txt\"\n",
       1},
      {"per sequence, beside a gap",
       {"p.001.tif", "p.001 (2).tif", "p.003.tif", "q.001.tif"},
       {"--sequences", "--duplicates"},
       "p.%03d.tif: 1 to 3, 3 entries, 1 missing, 1 duplicated\n  2\n"
       "  duplicate 1: \"p.001 (2).tif\" \"p.001.tif\"\n"
       "single 1: \"q.001.tif\"\n",
       1},
  });
}

TEST(ExitStatus, TheMostSeriousOfSeveralFoldersCounts) {
  const TempFolder fine;
  const TempFolder gaps;
  const TempFolder bare;
  test::fill(fine, {"s1", "s2"});
  test::fill(gaps, {"s1", "s3"});
  test::fill(bare, {"readme"});
  struct Status {
    std::vector<std::string> folders;
    int want;
  };
  const std::string gone = fine.str() + "/gone";
  // From most to least serious the order is 2, 1, 0, 3: a folder that cannot be listed outweighs
  // gaps, and gaps outweigh a complete folder. Status 3 remains only when no folder has numbers.
  // The unlisted folder stands in the middle of its case, so neither the first nor the last one
  // decides.
  const Status cases[] = {
      {{fine.str(), bare.str()}, 0},
      {{bare.str(), bare.str()}, 3},
      {{fine.str(), gaps.str(), bare.str()}, 1},
      {{gaps.str(), gone, fine.str()}, 2},
  };
  for (const Status& c : cases) EXPECT_EQ(qvn_check(c.folders).status, c.want) << c.folders[0];
  const CommandResult two = qvn_check({fine.str(), gaps.str(), gone});
  // With several folders a report is headed by its folder's path. The complete folder prints
  // nothing, not even a heading, and the folder that fails does not hold back the report on gaps.
  EXPECT_EQ(two.out, gaps.str() + ":\n2\n");
  EXPECT_EQ(two.err, "qvn-check: cannot list " + gone + ": No such file or directory\n");
}

}  // namespace
}  // namespace qvn
