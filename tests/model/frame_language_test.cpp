// qvn-check compared with the model in the frame language: renders with gaps checked against
// --first/--last and lists of frames, passes that rendered nothing, --frame-list, patterns in
// place of a folder; and two properties of what the command writes, each given back to it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/model/frame_cases.h"
#include "tests/model/model_compare.h"
#include "tests/support/temp_folder.h"

namespace qvn::model {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kCases = 60;
constexpr int kFolderCases = 15;
#else
constexpr int kCases = 600;
constexpr int kFolderCases = 120;
#endif
constexpr int kShownDifferences = 3;

std::string shape_name(const FrameShape& s) {
  constexpr const char* kOutputs[] = {"Text", "Ranges", "Json", "FrameList"};
  return std::string(s.in_folder ? "Folder" : "") +
         (s.pattern ? "Pattern" : (s.sequences ? "Sequences" : "Plain")) +
         kOutputs[static_cast<int>(s.output)];
}

std::vector<FrameShape> shapes(bool in_folder) {
  std::vector<FrameShape> out;
  for (const bool pattern : {false, true}) {
    for (const bool sequences : {false, true}) {
      if ((pattern && !sequences) || (pattern && !in_folder)) continue;
      for (const FrameOutput output :
           {FrameOutput::text, FrameOutput::ranges, FrameOutput::json, FrameOutput::frame_list}) {
        out.push_back(FrameShape{sequences, output, pattern, in_folder});
      }
    }
  }
  return out;
}

std::uint64_t seed_of(const FrameShape& s) {
  return 0xD1B54A32D192ED03ULL *
         (1 + static_cast<std::uint64_t>(s.sequences) * 4 + static_cast<std::uint64_t>(s.output) +
          static_cast<std::uint64_t>(s.pattern) * 8 + static_cast<std::uint64_t>(s.in_folder) * 16);
}

// The case's listing made as real files in one folder (a file of no bytes where its name says
// it is empty), checked as a folder or through the pattern given for it.
std::string compare_in_folder(const Case& c, EngineRunner& engine) {
  const test::TempFolder root;
  Folder folder{root.str(), {}};
  for (const auto& [sub, name] : c.listing) {
    // A folder holds a name once, however often two sequences drawn alike name it.
    if (std::filesystem::exists(root.path() / name.utf8)) continue;
    root.touch(name.utf8, name.empty ? "" : "frame");
    folder.names.push_back(name);
  }
  const std::string operand =
      c.options.pattern ? root.str() + "/" + *c.options.pattern : root.str();
  const EngineResult e = engine.run(arguments(c.options, {operand}), "");
  return difference(e, answer({folder}, c.options), c.options.json);
}

std::string described(const Case& c) {
  std::string out = describe(c);
  if (c.options.pattern) out += "pattern: " + *c.options.pattern + "\n";
  return out;
}

}  // namespace

void PrintTo(const FrameShape& shape, std::ostream* os) {
  *os << shape_name(shape);
}

namespace {

class FramesAgreeWithModel : public ::testing::TestWithParam<FrameShape> {};

TEST_P(FramesAgreeWithModel, OnRandomRenders) {
  const FrameShape shape = GetParam();
  FrameCaseGenerator generator(seed_of(shape));
  EngineRunner engine;
  const int cases = shape.in_folder ? kFolderCases : kCases;
  int differences = 0;
  for (int i = 0; i < cases; ++i) {
    const Case c = generator.next(shape);
    const std::string d = shape.in_folder ? compare_in_folder(c, engine) : compare(c, engine);
    if (d.empty()) continue;
    if (++differences > kShownDifferences) continue;
    const Case small = shape.in_folder ? c : shrunk(c, engine);
    ADD_FAILURE() << "seed " << seed_of(shape) << ", case " << i << ":\n"
                  << described(small) << (shape.in_folder ? d : compare(small, engine));
  }
  EXPECT_EQ(differences, 0) << "cases that differ, of " << cases;
}

INSTANTIATE_TEST_SUITE_P(EveryOutput, FramesAgreeWithModel, ::testing::ValuesIn(shapes(false)),
                         [](const ::testing::TestParamInfo<FrameShape>& p) {
                           return shape_name(p.param);
                         });
INSTANTIATE_TEST_SUITE_P(RealFolders, FramesAgreeWithModel, ::testing::ValuesIn(shapes(true)),
                         [](const ::testing::TestParamInfo<FrameShape>& p) {
                           return shape_name(p.param);
                         });

// The sequences of a real folder, as `qvn-check --sequences --json` tells them.
nlohmann::json sequences_of(EngineRunner& engine, const std::vector<std::string>& args) {
  const EngineResult r = engine.run(args, "");
  const nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
  if (doc.is_discarded() || doc["folders"].empty()) return nlohmann::json::array();
  return doc["folders"][0]["sequences"];
}

// Each pattern that --sequences shows, given back in place of the folder, selects that very
// sequence: the same entries, ends and missing frames. Returns what went wrong, "" for nothing.
std::string give_patterns_back(const std::vector<RenderedSequence>& rendered,
                               EngineRunner& engine) {
  const test::TempFolder root;
  for (const RenderedSequence& s : rendered) {
    for (const std::int64_t f : s.frames) root.touch(s.head + frame_text(f, s.padding) + s.tail);
  }
  std::string wrong;
  const nlohmann::json all = sequences_of(engine, {"--sequences", "--json", root.str()});
  // Two frames of one head and tail make a sequence, not singles; with no tail, a frame that
  // ends the name reads as its extension.
  const bool any_run = std::any_of(rendered.begin(), rendered.end(), [](const RenderedSequence& s) {
    return s.frames.size() > 1 && !s.tail.empty();
  });
  if (all.empty() && any_run) wrong += "no sequence shown in " + test::listing(root.path()) + "\n";
  for (const nlohmann::json& shown : all) {
    // A pattern writes one padding: a sequence of mixed padding is more than it names.
    if (shown["mixed_padding"] == true) continue;
    const std::string pattern = shown["pattern"];
    const nlohmann::json selected = sequences_of(engine, {"--json", root.str() + "/" + pattern});
    for (const char* key : {"count", "first", "last", "missing", "mixed_padding"}) {
      if (selected.size() == 1 && selected[0][key] == shown[key]) continue;
      wrong += pattern + ": " + key + " was " + shown[key].dump() + ", given back " +
               (selected.empty() ? std::string("no sequence") : selected.dump()) + " in " +
               test::listing(root.path()) + "\n";
      break;
    }
  }
  return wrong;
}

TEST(PatternsGivenBack, SelectTheSequenceShown) {
  FrameCaseGenerator generator(20261219);
  EngineRunner engine;
  int wrong = 0;
  for (int i = 0; i < kFolderCases; ++i) {
    const std::string w = give_patterns_back(generator.sequences(false), engine);
    if (!w.empty() && ++wrong <= kShownDifferences) ADD_FAILURE() << w;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(PatternsGivenBack, WithMarksInTheHead) {
  const std::vector<RenderedSequence> kMarksInTheHead = {
      {"a#b.", ".exr", 4, {1, 2, 4}}, {"icon@2x.", ".png", 3, {1, 3}}, {"50%.", ".tif", 2, {-3, 1}},
      {"a$F.", ".exr", 4, {-12, 7}},  {"b$F4_", ".exr", 1, {2, 5}},
  };
  EngineRunner engine;
  for (const RenderedSequence& s : kMarksInTheHead) {
    EXPECT_EQ(give_patterns_back({s}, engine), "") << s.head;
  }
}

// A --frame-list line without the name of its folder or sequence.
std::string unnamed(const std::string& line) {
  const std::size_t colon = line.rfind(": ");
  return colon == std::string::npos ? line : line.substr(colon + 2);
}

// Each --frame-list line, given to --frames over a pass that rendered nothing, is missed whole:
// the line comes back as it was, and the model reads the same frames in it.
TEST(FrameListGivenBack, NamesTheSameFrames) {
  FrameCaseGenerator generator(20261220);
  EngineRunner engine;
  const FrameShape shape{false, FrameOutput::frame_list, false, false};
  int wrong = 0;
  int lines = 0;
  for (int i = 0; i < kCases; ++i) {
    Case c = generator.next(shape);
    c.options.names = "-";
    const EngineResult first = engine.run(arguments(c.options, {}), listing_text(c));
    std::size_t at = 0;
    while (at < first.out.size()) {
      const std::size_t end = first.out.find('\n', at);
      std::string line = first.out.substr(at, end - at);
      at = end + 1;
      line = unnamed(line);
      ++lines;
      const EngineResult back =
          engine.run({"--frame-list", "--frames", line, "--names", "-"}, "log.txt\n");
      const auto frames = read_frame_list(line, FrameForms{}, kLineBound);
      const bool same = unnamed(back.out) == line + "\n" && back.status == 1 && frames &&
                        frame_list_line(*frames) == line;
      if (!same && ++wrong <= kShownDifferences) {
        ADD_FAILURE() << "--frames " << line << " gave back \"" << back.out << "\" (status "
                      << back.status << ")" << back.err;
      }
    }
  }
  EXPECT_GT(lines, 0);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace qvn::model
