// qvn-check compared with the model of its rules, field by field, over random listings of awkward
// names for every rule and output, and over a few real folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/model/awkward_names.h"
#include "tests/model/model_compare.h"
#include "tests/support/temp_folder.h"

namespace qvn::model {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kCasesPerShape = 60;  // each case holds one to three folders, each of several runs
#else
// DoNotHangOnListingOrder takes a tenth of this for each shape: 100 here, 6 with AddressSanitizer.
constexpr int kCasesPerShape = 1000;
#endif
// Limits what is printed and shrunk; later differences are still counted.
constexpr int kShownDifferences = 3;

// Indexed by the enumerator's value, so the texts have to stand in the order of Rule.
const char* rule_text(Rule rule) {
  constexpr const char* kTexts[] = {"leading", "trailing", "position", "frame"};
  return kTexts[static_cast<int>(rule)];
}

// Builds names such as frameSequencesJson. They become part of the test names, where GoogleTest
// wants letters, digits and underscores, and no two alike within a suite.
std::string shape_name(const Shape& s) {
  constexpr const char* kOutputs[] = {"Text", "Ranges", "Json"};
  return std::string(rule_text(s.rule)) + (s.sequences ? "Sequences" : "Plain") +
         kOutputs[static_cast<int>(s.output)];
}

// Four rules, with and without sequences, in three outputs: 24 shapes.
std::vector<Shape> every_shape() {
  std::vector<Shape> out;
  for (const Rule rule : {Rule::leading, Rule::trailing, Rule::position, Rule::frame}) {
    for (const bool sequences : {false, true}) {
      for (const Output output : {Output::text, Output::ranges, Output::json}) {
        out.push_back(Shape{rule, sequences, output});
      }
    }
  }
  return out;
}

}  // namespace

// Named, not dumped as bytes, where a parameterised test fails.
void PrintTo(const Shape& shape, std::ostream* os) {
  *os << shape_name(shape);
}

namespace {

class EngineAgreesWithModel : public ::testing::TestWithParam<Shape> {};

// Rule times 6, sequences times 3 and the output number the shapes without overlap: position with
// sequences in JSON gives 1 + 12 + 3 + 2 = 18. The leading 1 keeps the first shape from a seed of
// zero. A further rule fits this numbering, but a fourth output would make shapes share seeds
// unless the factors grow.
TEST_P(EngineAgreesWithModel, OnRandomListings) {
  const Shape shape = GetParam();
  // One fixed seed per shape.
  const std::uint64_t seed =
      0x9E3779B97F4A7C15ULL *
      (1 + static_cast<std::uint64_t>(shape.rule) * 6 +
       static_cast<std::uint64_t>(shape.sequences) * 3 + static_cast<std::uint64_t>(shape.output));
  // One generator serves the whole loop, so repeating case i means drawing the cases before it
  // from the same seed.
  CaseGenerator generator(seed);
  EngineRunner engine;
  int differences = 0;
  for (int i = 0; i < kCasesPerShape; ++i) {
    const Case c = generator.next(shape);
    if (compare(c, engine).empty()) continue;
    // Leaves before shrinking, which runs the engine again for each entry of the listing.
    if (++differences > kShownDifferences) continue;
    const Case small = shrunk(c, engine);
    // The smaller case is compared afresh, since the text found for the full listing may not fit
    // it.
    ADD_FAILURE() << "seed " << seed << ", case " << i << ", shrunk to:\n"
                  << describe(small) << compare(small, engine);
  }
  EXPECT_EQ(differences, 0) << "cases that differ, of " << kCasesPerShape << " (seed " << seed
                            << ")";
}

INSTANTIATE_TEST_SUITE_P(EveryRuleAndOutput, EngineAgreesWithModel,
                         ::testing::ValuesIn(every_shape()),
                         [](const ::testing::TestParamInfo<Shape>& p) {
                           return shape_name(p.param);
                         });

// A listing in another order is the same folders: the answer cannot hang on it.
TEST(EngineAnswers, DoNotHangOnListingOrder) {
  // A fixed seed, carried on through the shapes, so a failure comes back on the next run.
  CaseGenerator generator(20261218);
  EngineRunner engine;
  int differences = 0;
  for (const Shape& shape : every_shape()) {
    for (int i = 0; i < kCasesPerShape / 10; ++i) {
      Case c = generator.next(shape);
      // The engine is run directly here, so the test itself has to ask for names from the input,
      // which compare would otherwise do.
      c.options.names = "-";
      const std::vector<std::string> args = arguments(c.options, {});
      const EngineResult before = engine.run(args, listing_text(c));
      // The model takes no part: the engine's first answer is the measure for its second. The
      // arguments stay the same and only the order of the lines changes.
      std::reverse(c.listing.begin(), c.listing.end());
      const EngineResult after = engine.run(args, listing_text(c));
      if (before.out == after.out && before.status == after.status) continue;
      // A change in the status alone also counts, though the text difference printed for it is
      // then empty.
      if (++differences <= kShownDifferences) {
        ADD_FAILURE() << describe(c) << "in reverse order (\"model\" below): "
                      << text_difference(before.out, after.out);
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

// Listings built by hand where the random ones rarely reach: the line bound, the ends of 64-bit
// integers.
TEST(EngineAgreesWithModel, AtTheEdges) {
  // The pair in expected is the first and last number asked for; an empty one leaves that end
  // open.
  struct Edge {
    std::vector<std::string> names;
    Output output;
    Expected expected;
  };
  // a1 with a1000002 leaves 1000000 numbers missing between them, and a1000003 leaves one more.
  // The whole span from INT64_MIN to INT64_MAX holds 2^64 numbers, a count that 64 bits cannot
  // hold. The long names are 2^64 and 2^65, which would both turn into 0 if cut to 64 bits, and
  // the first would then collide with a0.
  const Edge edges[] = {
      {{"a1", "a1000002"}, Output::text, {}},
      {{"a1", "a1000003"}, Output::text, {}},
      {{"a1", "a1000003"}, Output::ranges, {}},
      {{"a0"}, Output::json, {INT64_MIN, INT64_MAX}},
      {{"a0"}, Output::ranges, {INT64_MIN, {}}},
      {{"a9223372036854775807"}, Output::json, {{}, INT64_MAX}},
      {{"a9223372036854775806", "a9223372036854775807"}, Output::json, {INT64_MAX - 5, {}}},
      {{"a18446744073709551616", "a0", "a1"}, Output::json, {}},
      {{"a36893488147419103232.txt", "a2.txt"}, Output::text, {}},
  };
  EngineRunner engine;
  for (const Edge& e : edges) {
    Case c;
    c.options.ranges = e.output == Output::ranges;
    c.options.json = e.output == Output::json;
    c.options.expected = e.expected;
    // An empty folder makes listing_text write the bare name, with no "/" before it.
    for (const std::string& n : e.names) c.listing.emplace_back("", ascii_name(n));
    EXPECT_EQ(compare(c, engine), "") << describe(c);
  }
}

// A listing's lines as a case: each split at its last "/" into folder and name.
Case listed(const Options& options, const std::vector<std::string>& lines) {
  // "t/sh020/b/c1" becomes folder "t/sh020/b" and name "c1", and "./x4" keeps "." as its folder.
  // Without a slash, npos + 1 wraps to 0, so the whole line is the name.
  Case c{options, {}};
  for (const std::string& line : lines) {
    const std::size_t slash = line.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : line.substr(0, slash);
    c.listing.emplace_back(folder, ascii_name(line.substr(slash + 1)));
  }
  return c;
}

// Sets the options the cases share; from, to and duplicates keep their defaults until a case
// changes them.
Options options_for(Rule rule, bool sequences, Output output, Expected expected = {}) {
  Options o;
  o.rule = rule;
  o.sequences = sequences;
  o.ranges = output == Output::ranges;
  o.json = output == Output::json;
  o.expected = expected;
  return o;
}

// The smallest listing of each kind of answer the comparison has told apart, one a line.
TEST(EngineAgreesWithModel, OnSmallListingsOfEachKind) {
  const Rule lead = Rule::leading;
  Options position = options_for(Rule::position, false, Output::ranges);
  position.from = "2";
  position.to = "1";
  Options duplicates = options_for(lead, true, Output::text);
  duplicates.duplicates = true;
  Options empty_span = options_for(Rule::position, true, Output::json);
  empty_span.from = "4";
  empty_span.to = "4";
  // The order of names within a row is part of the case: shot.013 comes before shot.0012, and a
  // folder's own line may come after its contents. The row that starts at 8 asks for a first
  // number above those in its listing.
  const Case cases[] = {
      listed(options_for(lead, false, Output::json), {"a18446744073709551616", "a0", "a1"}),
      listed(options_for(lead, false, Output::text, {8, {}}), {"x1", "x3", "x7"}),
      listed(options_for(lead, false, Output::ranges), {"a1", "a1000003"}),
      listed(position, {"x0.4", "x3"}),
      listed(position, {"x1.001", "x4.001"}),
      listed(position, {"x0", "x1.5", "x5"}),
      listed(position, {"x-4.0001", "x99999"}),
      listed(position, {"x-.5", "x2"}),
      listed(options_for(lead, false, Output::text), {"x1", "x2", "./x4"}),
      listed(options_for(Rule::frame, true, Output::text),
             {"shot.013.exr", "shot.0012.exr", "shot.0014.exr"}),
      listed(duplicates, {"scan012.jpg", "scan012 (1).jpg"}),
      listed(empty_span, {"abc"}),
      // Folders among the names, before, after and apart from their contents.
      listed(options_for(Rule::frame, false, Output::ranges),
             {"t/sh010", "t/sh010/a.0001.exr", "t/sh030.0001.exr", "t/sh020/b/c1", "t/sh020"}),
      listed(options_for(Rule::frame, true, Output::text),
             {"sh010", "sh010.0003.exr", "sh0100", "sh010/a1", "sh040", "x/y2", "sh040/z1"}),
  };
  EngineRunner engine;
  for (const Case& c : cases) EXPECT_EQ(compare(c, engine), "") << describe(c);
}

// The same names as real files: folders given on the command line, several of them, and -r.
TEST(EngineAgreesWithModel, OnRealFolders) {
  const test::TempFolder root;
  // A folder stands here twice: as a name in its parent and as an entry of its own, keyed by its
  // path from the root. The entry is what makes the name a folder, so a new one needs both.
  // Parents come before their children, an order the recursive runs hand on to the model.
  const std::vector<std::pair<std::string, std::vector<std::string>>> tree = {
      {"", {"scan0001.tif", "scan0003.tif", "take2", "notes.txt", "scan0003 (1).tif"}},
      {"take2", {"shot.0001.exr", "shot.0004.exr", "shot.05.exr", "beauty.0002.exr", "sub"}},
      {"take2/sub", {"x18446744073709551616.exr", "x1.exr"}},
  };
  for (const auto& [folder, names] : tree) {
    for (const std::string& n : names) {
      const std::string path = folder.empty() ? n : std::string(folder).append("/").append(n);
      const bool is_folder =
          std::any_of(tree.begin(), tree.end(), [&](const auto& f) { return f.first == path; });
      if (is_folder) {
        std::filesystem::create_directories(root.path() / path);
      } else {
        // Makes the parent first, so that a file can be created whatever order the tree is in.
        std::filesystem::create_directories((root.path() / path).parent_path());
        root.touch(path);
      }
    }
  }
  // Builds the model's view of one folder from the same tree the files were made from, without
  // reading the disk. The path is spelled as the engine gets it on the command line.
  const auto folder_named = [&](const std::string& f) {
    Folder out{f.empty() ? root.str() : root.str() + "/" + f, {}};
    for (const auto& [name, names] : tree) {
      if (name != f) continue;
      for (const std::string& n : names) {
        Name entry = ascii_name(n);
        const std::string path = f.empty() ? n : std::string(f).append("/").append(n);
        // The model cannot look at the disk, so it is told which names are folders, by the same
        // test that decided what to create.
        entry.is_folder = std::any_of(tree.begin(), tree.end(),
                                      [&](const auto& sub) { return sub.first == path; });
        out.names.push_back(entry);
      }
    }
    return out;
  };
  struct Run {
    std::vector<std::string> folders;
    Output output;
    bool recursive;
    bool sequences;
    bool duplicates;
  };
  const Run runs[] = {
      {{""}, Output::text, false, false, false},
      {{""}, Output::json, false, false, true},
      {{"", "take2"}, Output::text, false, false, true},
      {{"take2", "take2/sub"}, Output::ranges, false, true, true},
      {{""}, Output::json, true, true, false},
      {{""}, Output::text, true, false, true},
  };
  EngineRunner engine;
  for (const Run& run : runs) {
    Options o;
    // Sequences are checked under the frame rule and plain runs under the leading one.
    o.rule = run.sequences ? Rule::frame : Rule::leading;
    o.sequences = run.sequences;
    o.duplicates = run.duplicates;
    o.ranges = run.output == Output::ranges;
    o.json = run.output == Output::json;
    // More than one folder can appear with -r or with several operands, and the model is told to
    // head its answer just then.
    o.headed = run.recursive || run.folders.size() > 1;
    std::vector<Folder> folders;
    std::vector<std::string> operands;
    if (run.recursive) {
      // Options has no field for -r, so it travels as the first operand, ahead of the folder.
      operands.emplace_back("-r");
      for (const auto& [f, names] : tree) folders.push_back(folder_named(f));
    }
    for (const std::string& f : run.folders) {
      operands.push_back(folder_named(f).path);
      // A recursive run has already taken in the whole tree, the root included; adding the operand
      // again would give the model that folder twice.
      if (!run.recursive) folders.push_back(folder_named(f));
    }
    const EngineResult e = engine.run(arguments(o, operands), "");
    // The last operand is a folder even in a recursive run, so it can label the failure.
    EXPECT_EQ(difference(e, answer(folders, o), o.json), "") << operands.back();
  }
}

}  // namespace
}  // namespace qvn::model
