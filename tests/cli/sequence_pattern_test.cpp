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

// Checks how a pattern such as shot.%04d.exr is read into a head, a tail, a digit width and
// optional frames, and how file names are then fitted to it. Parsing has three outcomes, which the
// first three tests take in turn: a pattern with an empty error, neither pattern nor error for a
// plain name, and no pattern but a reason. The later tests run both steps, handing the parsed
// pattern to fit_pattern, which returns nothing or the number with its byte span in the name.
struct Read {
  const char* text;
  std::string head;
  std::string tail;
  // The least number of characters the number takes. 1 stands for no padding: %d, %01d, @ and $F
  // all give it.
  std::size_t width;
  // None when the text names no frames. An entry is first, last and step, with the last frame
  // really reached: 1-100x2 becomes 1, 99, 2. A range written backwards, 100-1, is stored upwards.
  std::optional<FrameList> frames;
};

TEST(SequencePattern, ReadAsRenderToolsWriteThem) {
  // Frames written right before the mark leave the head: "shot.1-100#" has the head "shot.". A
  // hyphen after a letter belongs to the head, so "shot-1001-1100####" begins at 1001 and not at
  // -1001, while after "." or "_" it is a sign. A lone number before # is a frame, but before %03d
  // it stays in the name.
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
      {"shot.100-1#.exr", "shot.", ".exr", 4, FrameList{{1, 100, 1}}},
      {"shot.-5-5#.exr", "shot.", ".exr", 4, FrameList{{-5, 5, 1}}},  // a sign after the "."
      {"shot.-3-2#.exr", "shot.", ".exr", 4, FrameList{{-3, 2, 1}}},
      {"sim_-10--1@@@@.bgeo", "sim_", ".bgeo", 4, FrameList{{-10, -1, 1}}},
      {"shot010-####.exr", "shot010-", ".exr", 4, std::nullopt},  // a run ending in "-"
      {"shot.1-100%04d.exr", "shot.", ".exr", 4, FrameList{{1, 100, 1}}},
      {"shot.1-100x2%04d.exr", "shot.", ".exr", 4, FrameList{{1, 99, 2}}},
      {"ab12%03d.png", "ab12", ".png", 3, std::nullopt},    // printf's range has a "-" or ","
      {"a1-2x%04d.exr", "a1-2x", ".exr", 4, std::nullopt},  // and ends in a digit
      // Houdini: $F unpadded, $F2 to $F9 padded; other variables are the name's own.
      {"shot.$F.exr", "shot.", ".exr", 1, std::nullopt},
      {"shot.$F4.exr", "shot.", ".exr", 4, std::nullopt},
      {"shot.$F9.exr", "shot.", ".exr", 9, std::nullopt},
      {"$HIP_$F3.bgeo", "$HIP_", ".bgeo", 3, std::nullopt},
      {"$FSTART_$F2", "$FSTART_", "", 2, std::nullopt},
      {"shot.1-24$F4.exr", "shot.", ".exr", 4, FrameList{{1, 24, 1}}},
      // lss's line: the pattern, a blank, its frames.
      {"shot.%04d.exr 1-100", "shot.", ".exr", 4, FrameList{{1, 100, 1}}},
      {"shot.%04d.exr 1-3, 5", "shot.", ".exr", 4, FrameList{{1, 3, 1}, {5, 5, 1}}},
      {"shot.#.exr -5-5", "shot.", ".exr", 4, FrameList{{-5, 5, 1}}},
      {"shot.%04d final.exr", "shot.", " final.exr", 4, std::nullopt},  // no frames: a name
      // The strongest kind of mark is the frame's; the others stand for themselves.
      {"a#b.%04d.exr", "a#b.", ".exr", 4, std::nullopt},
      {"icon@2x.%03d.png", "icon@2x.", ".png", 3, std::nullopt},
      {"a##b@c.%04d.exr", "a##b@c.", ".exr", 4, std::nullopt},
      {"cost$F.%04d.exr", "cost$F.", ".exr", 4, std::nullopt},
      {"a#b.$F4.exr", "a#b.", ".exr", 4, std::nullopt},
      {"100%%#.exr", "100%", ".exr", 4, std::nullopt},
  };
  for (const Read& c : cases) {
    const cli::PatternParse parsed = parse_sequence_pattern(c.text);
    // This has to stop the test, because the lines below read through the pattern.
    ASSERT_TRUE(parsed.pattern) << c.text << ": " << parsed.error;
    EXPECT_EQ(parsed.pattern->head, c.head) << c.text;
    EXPECT_EQ(parsed.pattern->tail, c.tail) << c.text;
    EXPECT_EQ(parsed.pattern->width, c.width) << c.text;
    EXPECT_EQ(parsed.pattern->frames, c.frames) << c.text;
    EXPECT_EQ(parsed.error, "") << c.text;
  }
}

TEST(SequencePattern, NamesWithoutMarksAreNoPattern) {
  // "100%%" holds only an escaped percent sign, and $HIP and $FF are other variables; $FF must not
  // be read as $F followed by an F.
  for (const char* name : {"render", "shot.0001.exr", "100%%", "", "$HIP.0001.exr", "$FF"}) {
    const cli::PatternParse parsed = parse_sequence_pattern(name);
    EXPECT_FALSE(parsed.pattern) << name;
    // The empty error is what tells a plain name from a broken pattern, so both parts of the
    // result matter.
    EXPECT_EQ(parsed.error, "") << name;
  }
}

struct Refused {
  const char* text;
  const char* reason;  // a part of the error
};

TEST(SequencePattern, RefusedWithTheReason) {
  // A width of 18 is accepted in the first test and 19 is refused here: 18 digits always fit a
  // signed 64-bit integer, 19 may not. Two, three or five # are refused since the two readings
  // differ, while four pass. A step of 0 would never move on. A lone "%" is refused even beside
  // valid marks, so a literal one has to be doubled.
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
      {"shot.1-100x0%04d.exr", "the frames before the number"},
      {"shot.$F4.$F4.exr", "more than one frame number"},
      {"shot.1-5#.exr 1-10", "given twice"},
      {"100%_####.png", "begins no frame number"},
      {"shot.1-100x#.exr", "the frames before the number"},
      {"shot.1-100x0#.exr", "the frames before the number"},
  };
  for (const Refused& c : cases) {
    const cli::PatternParse parsed = parse_sequence_pattern(c.text);
    EXPECT_FALSE(parsed.pattern) << c.text;
    // Only a part of the message is matched, so its wording can change around that part.
    EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << c.text << ": " << parsed.error;
  }
}

struct Fit {
  const char* name;
  std::optional<std::int64_t> number;  // none: the name does not fit
};

// Parses the pattern once and fits each name to it. A failed ASSERT leaves only this helper, so
// later calls in the same test still run.
void expect_fits(const char* pattern_text, const std::vector<Fit>& cases) {
  const std::optional<SequencePattern> pattern = parse_sequence_pattern(pattern_text).pattern;
  ASSERT_TRUE(pattern) << pattern_text;
  for (const Fit& c : cases) {
    const std::optional<Extracted> e = cli::fit_pattern(*pattern, c.name);
    // Both sides must agree on whether the name fits before either value is read.
    ASSERT_EQ(e.has_value(), c.number.has_value()) << pattern_text << " " << c.name;
    if (!e) continue;
    EXPECT_EQ(e->number, serial_of(*c.number)) << pattern_text << " " << c.name;
    // The span is the digits between the head and the tail, which name the sequence; a copy
    // mark is left out of the tail.
    const std::string_view name(c.name);
    // For "shot.0001 (1).exr" the digits end at 9 and the rest is " (1).exr". The mark's offsets
    // count from the start of the name, so `end` is taken off them; erasing 4 bytes at 0 leaves
    // ".exr". A mark_end of 0 means there is no copy mark.
    std::string tail(name.substr(e->end));
    if (e->mark_end != 0) tail.erase(e->mark_begin - e->end, e->mark_end - e->mark_begin);
    // The span takes in a minus sign: in "shot.-005.exr" it begins at 5, right after "shot.".
    EXPECT_EQ(name.substr(0, e->begin), pattern->head) << c.name;
    EXPECT_EQ(tail, pattern->tail) << c.name;
  }
}

TEST(SequencePattern, NamesFitTheirPaddingOrWiderWhereTheNumberNeedsIt) {
  // A number may be wider than the padding only if it has no leading zero: 10000 fits, 00001 does
  // not. The sign counts towards the width, so -005 fills four places, -05 is too short and -0005
  // has a zero too many.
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
                                   // a second copy, as --sequences counts it
                                   {"shot.0001 (1).exr", 1},
                                   {"shot.-005 (2).exr", -5},
                                   {"shot.0001 (1).exr.gz", std::nullopt},
                                   {"shot.0001 ().exr", std::nullopt},
                                   // printf's %04d of -5 and -1000
                                   {"shot.-005.exr", -5},
                                   {"shot.-1000.exr", -1000},
                                   {"shot.-0005.exr", std::nullopt},
                                   {"shot.-05.exr", std::nullopt},
                                   {"shot.--005.exr", std::nullopt},
                               });
  // With width 1 the same rule refuses any padding zero, as in 07 and -05, while a plain 0 fits. A
  // lone "-" has no digit and is no number.
  expect_fits("shot.%d.exr", {
                                 {"shot.0.exr", 0},
                                 {"shot.7.exr", 7},
                                 {"shot.120.exr", 120},
                                 {"shot.07.exr", std::nullopt},  // %d pads nothing
                                 {"shot.-5.exr", -5},
                                 {"shot.-05.exr", std::nullopt},
                                 {"shot.-.exr", std::nullopt},
                             });
  // A "-" after a letter joins the head, as the frame rule reads it.
  expect_fits("shot-%04d.exr", {{"shot-0005.exr", 5}, {"shot--005.exr", std::nullopt}});
  // -012 fills the four places with its sign and reads as -12, because the hyphen follows "_" and
  // not a letter.
  expect_fits("sim_$F4.bgeo", {{"sim_-012.bgeo", -12}, {"sim_0012.bgeo", 12}});
  expect_fits(".hidden.#.exr", {{".hidden.0001.exr", std::nullopt}});  // "." names never count
  // Head and tail are both empty here, so the number must be the whole name and ".exr" is left
  // over.
  expect_fits("%04d", {{"0012", 12}, {"0012.exr", std::nullopt}});
}

TEST(SequencePattern, TooManyDigitsAreTooLarge) {
  const std::optional<SequencePattern> pattern = parse_sequence_pattern("f%d").pattern;
  ASSERT_TRUE(pattern);
  // 12345678901234567890 has 20 digits and lies above 9223372036854775807, the largest signed
  // 64-bit value. The name still fits; returning nothing would make it look like a file outside
  // the sequence.
  const std::optional<Extracted> e = cli::fit_pattern(*pattern, "f12345678901234567890");
  ASSERT_TRUE(e);
  // The kind carries the overflow, so callers must look at it before they use the number.
  EXPECT_EQ(e->kind, Extracted::Kind::too_large);
}

}  // namespace
}  // namespace qvn
