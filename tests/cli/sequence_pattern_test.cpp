// Sequence patterns as render tools write them, read and fitted to names.
#include "cli/sequence_pattern.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qvn {
namespace {

using cli::FrameList;
using cli::parse_sequence_pattern;
using cli::SequencePattern;

struct Read {
  const char* text;
  std::string head;
  std::string tail;
  std::size_t width;
  std::optional<FrameList> frames;
};

TEST(SequencePattern, ReadAsRenderToolsWriteThem) {
  const Read cases[] = {
      {"shot.%04d.exr", "shot.", ".exr", 4, std::nullopt},
      {"shot.%d.exr", "shot.", ".exr", 1, std::nullopt},
      {"shot.%01d.exr", "shot.", ".exr", 1, std::nullopt},
      {"shot.%018d.exr", "shot.", ".exr", 18, std::nullopt},
      {"shot.####.exr", "shot.", ".exr", 4, std::nullopt},  // Nuke: a digit each
      {"shot.#.exr", "shot.", ".exr", 4, std::nullopt},     // fileseq: four digits
      {"shot.@@@@.exr", "shot.", ".exr", 4, std::nullopt},
      {"shot.@.exr", "shot.", ".exr", 1, std::nullopt},
      {"%04d", "", "", 4, std::nullopt},
      {"100%%_%03d.png", "100%_", ".png", 3, std::nullopt},  // "%%" is a "%"
      {"shot.1-100#.exr", "shot.", ".exr", 4, FrameList{{1, 100, 1}}},
      {"shot.1-100x2#.exr", "shot.", ".exr", 4, FrameList{{1, 99, 2}}},
      {"shot.1-10,20-30@@@.exr", "shot.", ".exr", 3, FrameList{{1, 10, 1}, {20, 30, 1}}},
      {"shot-1001-1100####.exr", "shot-", ".exr", 4, FrameList{{1001, 1100, 1}}},
      {"plate_v2#.exr", "plate_v", ".exr", 4, FrameList{{2, 2, 1}}},  // as fileseq reads it
      {"shot.1-100%04d.exr", "shot.1-100", ".exr", 4, std::nullopt},  // printf has no range
  };
  for (const Read& c : cases) {
    const cli::PatternParse parsed = parse_sequence_pattern(c.text);
    ASSERT_TRUE(parsed.pattern) << c.text << ": " << parsed.error;
    EXPECT_EQ(parsed.pattern->head, c.head) << c.text;
    EXPECT_EQ(parsed.pattern->tail, c.tail) << c.text;
    EXPECT_EQ(parsed.pattern->width, c.width) << c.text;
    EXPECT_EQ(parsed.pattern->frames, c.frames) << c.text;
    EXPECT_EQ(parsed.error, "") << c.text;
  }
}

TEST(SequencePattern, NamesWithoutMarksAreNoPattern) {
  for (const char* name : {"render", "shot.0001.exr", "100%%", ""}) {
    const cli::PatternParse parsed = parse_sequence_pattern(name);
    EXPECT_FALSE(parsed.pattern) << name;
    EXPECT_EQ(parsed.error, "") << name;
  }
}

struct Refused {
  const char* text;
  const char* reason;  // a part of the error
};

TEST(SequencePattern, RefusedWithTheReason) {
  const Refused cases[] = {
      {"shot.%x.exr", "begins no frame number"},
      {"shot.%04.exr", "begins no frame number"},
      {"100%", "begins no frame number"},
      {"shot.%4d.exr", "pads with blanks"},
      {"shot.%00d.exr", "gives no width"},
      {"shot.%019d.exr", "wider than the 18 digits"},
      {"shot.@@@@@@@@@@@@@@@@@@@.exr", "wider than the 18 digits"},
      {"shot.##.exr", "2 digits to Nuke and 8 to fileseq"},
      {"shot.###.exr", "3 digits to Nuke and 12 to fileseq"},
      {"shot.#####.exr", "5 digits to Nuke and 20 to fileseq"},
      {"shot.#@.exr", "mixes"},
      {"shot.%04d.%04d.exr", "more than one frame number"},
      {"shot_####.@@@@.exr", "more than one frame number"},
      {"shot.100-1#.exr", "the frames before the number"},
      {"shot.1-100x#.exr", "the frames before the number"},
      {"shot.1-100x0#.exr", "the frames before the number"},
  };
  for (const Refused& c : cases) {
    const cli::PatternParse parsed = parse_sequence_pattern(c.text);
    EXPECT_FALSE(parsed.pattern) << c.text;
    EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << c.text << ": " << parsed.error;
  }
}

struct Fit {
  const char* name;
  std::optional<std::int64_t> number;  // none: the name does not fit
};

void expect_fits(const char* pattern_text, const std::vector<Fit>& cases) {
  const std::optional<SequencePattern> pattern = parse_sequence_pattern(pattern_text).pattern;
  ASSERT_TRUE(pattern) << pattern_text;
  for (const Fit& c : cases) {
    const std::optional<Extracted> e = cli::fit_pattern(*pattern, c.name);
    ASSERT_EQ(e.has_value(), c.number.has_value()) << pattern_text << " " << c.name;
    if (!e) continue;
    EXPECT_EQ(e->number, serial_of(*c.number)) << pattern_text << " " << c.name;
    // The span is the digits between the head and the tail, which name the sequence.
    const std::string_view name(c.name);
    EXPECT_EQ(name.substr(0, e->begin), pattern->head) << c.name;
    EXPECT_EQ(name.substr(e->end), pattern->tail) << c.name;
  }
}

TEST(SequencePattern, NamesFitTheirPaddingOrWiderWhereTheNumberNeedsIt) {
  expect_fits("shot.%04d.exr", {
                                   {"shot.0001.exr", 1},
                                   {"shot.0000.exr", 0},
                                   {"shot.9999.exr", 9999},
                                   {"shot.10000.exr", 10000},  // as renderers write it
                                   {"shot.00001.exr", std::nullopt},
                                   {"shot.001.exr", std::nullopt},
                                   {"shot.1.exr", std::nullopt},
                                   {"shot..exr", std::nullopt},
                                   {"shot.0001.exr.gz", std::nullopt},
                                   {"shot.0001_v2.exr", std::nullopt},
                                   {"shot.00a1.exr", std::nullopt},
                                   {"beauty.0001.exr", std::nullopt},
                                   {"shot.0001 (1).exr", std::nullopt},
                               });
  expect_fits("shot.%d.exr", {
                                 {"shot.0.exr", 0},
                                 {"shot.7.exr", 7},
                                 {"shot.120.exr", 120},
                                 {"shot.07.exr", std::nullopt},  // %d pads nothing
                             });
  expect_fits(".hidden.#.exr", {{".hidden.0001.exr", std::nullopt}});  // "." names never count
  expect_fits("%04d", {{"0012", 12}, {"0012.exr", std::nullopt}});
}

TEST(SequencePattern, TooManyDigitsAreTooLarge) {
  const std::optional<SequencePattern> pattern = parse_sequence_pattern("f%d").pattern;
  ASSERT_TRUE(pattern);
  const std::optional<Extracted> e = cli::fit_pattern(*pattern, "f12345678901234567890");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, Extracted::Kind::too_large);
}

}  // namespace
}  // namespace qvn
