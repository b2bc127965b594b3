#include "check/extraction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace qvn {
namespace {

constexpr std::optional<double> kNone = std::nullopt;
// Stands for a number that cannot be held exactly.
constexpr double kTooLarge = std::numeric_limits<double>::infinity();

std::optional<double> serial(std::string_view name, Rule rule, Positions positions = {}) {
  const std::optional<Extracted> e = extract_serial(name, rule, positions);
  if (!e) return std::nullopt;
  if (e->kind == Extracted::Kind::too_large) return kTooLarge;
  return serial_value(e->number);
}

struct RuleCase {
  std::string name;
  std::optional<double> leading;
  std::optional<double> trailing;
  std::optional<double> position;  // positions 5 and 5
};

// 写真 is 8E CA 90 5E; ０１２ in full-width digits is 82 4F 82 50 82 51.
const RuleCase kRuleCases[] = {
    {"t05no32.dat", 5, 32, 0},
    {"file003.dat", 3, 3, 3},
    {"page12.html", 12, 12, 12},
    {"photo_0012.jpeg", 12, 12, 0},
    {"x12y.bmp", 12, 12, 0},
    {"report.txt", kNone, kNone, 0},
    {"dsc00123.jpg", 123, 123, 123},
    {"a1b22c333.txt", 1, 333, 2},
    {"ver1.2.3.txt", 1, 3, 0.2},
    {"scan-07_v2.tif", 7, 2, -7},
    {"abc5", 5, kNone, 0},
    {"page9", 9, kNone, 0},
    {"page10", 10, kNone, 0},
    {"abc123", 123, kNone, 0},
    {"0001.jpg", 1, 1, 0},
    {"1.txt", 1, 1, 0},
    {"12", 12, kNone, 0},
    {"x12345", 12345, 1, 0},       // the trailing scan starts at the fifth byte from the end
    {"scan1234", 1234, kNone, 0},  // and the four bytes after it are never looked at
    {"box07.old", 7, 7, 7},
    {"\x8E\xCA\x90\x5E"
     "012.jpg",
     12, 12, 12},
    {"\x8E\xCA\x90\x5E\x82\x4F\x82\x50\x82\x51.jpg", kNone, kNone, 0},
    {".hidden123", kNone, kNone, kNone},
    {".", kNone, kNone, kNone},
    {"..", kNone, kNone, kNone},
    {"file12345678901.dat", 12345678901.0, 12345678901.0, 12345678901.0},
    {"shot20240101.exr", 20240101, 20240101, 20240101},
    {"a" + std::string(400, '9') + ".txt", kTooLarge, kTooLarge, kTooLarge},
    {std::string(250, 'x') + "7.txt", 7, 7, 0},
};

TEST(Extraction, EachRuleOnTheSameNames) {
  for (const RuleCase& c : kRuleCases) {
    const std::string shown = c.name.substr(0, 24);
    EXPECT_EQ(serial(c.name, Rule::leading), c.leading) << shown;
    EXPECT_EQ(serial(c.name, Rule::trailing), c.trailing) << shown;
    EXPECT_EQ(serial(c.name, Rule::position, {5, 5}), c.position) << shown;
  }
}

TEST(Extraction, PositionRuleTakesAnyTypedPositions) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string name;
    Positions positions;
    double want;
  };
  const Case cases[] = {
      {"file003.dat", {2.5F, 5}, 0},  // from byte 3, length 5.5 taken to 6: "le003."
      {"file003.dat", {5, 0}, 3},     // to the end: "003.dat"
      {"file003.dat", {5, -3}, 3},
      {"file003.dat", {0, 5}, 0},  // from before the first byte: "file003"
      {"12345.txt", {-7, 5}, 12345},
      {"12345.txt", {1, 5}, 12345},
      {"12345", {1, 1}, 12345},
      {"file003.dat", {1e10F, 5}, 0},
      {"file003.dat", {5, 1e10F}, 0},
      {"file003.dat", {5, -1e10F}, 3},
      {"file003.dat", {kInf, -kInf}, 0},
      {"file003.dat", {-kInf, kInf}, 0},
      {"file003.dat", {5, -kInf}, 3},
      {"1abcdefg.txt", {-1e10F, 12}, 1},  // a start before the name, however far out,
      {"1abcdefg.txt", {-1e13F, 12}, 1},  // takes the span from the first byte
      {"1abcdefg.txt", {-kInf, 12}, 1},
      {"a.txt", {5, 5}, 0},  // the name is shorter than the two positions
      {"n1e15.x", {2, 3}, 1e15},
      {"n1e300.x", {2, 3}, kTooLarge},  // beyond 2^53 binary64 holds no neighbours apart
  };
  for (const Case& c : cases) {
    EXPECT_EQ(serial(c.name, Rule::position, c.positions), c.want)
        << c.name << " " << c.positions.from << "/" << c.positions.to;
  }
  EXPECT_EQ(serial("n1e999.x", Rule::position, {2, 3}), kTooLarge);
}

TEST(Extraction, WithNoRuleTheWholeNameIsRead) {
  EXPECT_EQ(serial("123.txt", Rule::none), 123);
  EXPECT_EQ(serial("file1", Rule::none), 0);
  EXPECT_EQ(serial(".123", Rule::none), kNone);
}

TEST(Extraction, DigitRunsAreHeldExactlyUpToSixtyFourBits) {
  struct Case {
    std::string name;
    Rule rule;
    Positions positions;
    std::optional<SerialNumber> want;  // empty: too large to hold
  };
  const Case cases[] = {
      {"9007199254740993.txt", Rule::leading, {}, serial_of(9007199254740993)},
      {"f100000000000000001.exr", Rule::frame, {}, serial_of(100000000000000001)},
      {"9223372036854775807", Rule::leading, {}, serial_of(9223372036854775807)},
      {"9223372036854775808", Rule::leading, {}, std::nullopt},
      {"100000000000000000001", Rule::leading, {}, std::nullopt},
      // Leading zeros are not digits that count.
      {"00000000000000000000000000042.png", Rule::frame, {}, serial_of(42)},
      {"x-9007199254740993.x", Rule::position, {2, 3}, serial_of(-9007199254740993)},
      {"x9007199254740993%.x", Rule::position, {2, 3}, serial_of(9007199254740993)},
      {"x 12.x", Rule::position, {2, 3}, serial_of(12)},
      {"x2.5.x", Rule::position, {2, 3}, *serial_of_value(2.5)},
      {"x9007199254740993.5.x", Rule::position, {2, 3}, std::nullopt},
      // Runs past 64 bits whose value wraps to exactly 0 are as long as any other.
      {"18446744073709551616.txt", Rule::leading, {}, std::nullopt},
      {"00018446744073709551616.txt", Rule::leading, {}, std::nullopt},
      {"x18446744073709551616.txt", Rule::trailing, {}, std::nullopt},
      {"x36893488147419103232.txt", Rule::trailing, {}, std::nullopt},
      {"x18446744073709551616.txt", Rule::position, {2, 5}, std::nullopt},
      {"x-18446744073709551616.txt", Rule::position, {2, 5}, std::nullopt},
      {"x+184467440737095516160.txt", Rule::position, {2, 5}, std::nullopt},
      {"shot.18446744073709551616.exr", Rule::frame, {}, std::nullopt},
      {"shot.184467440737095516160.exr", Rule::frame, {}, std::nullopt},
      {"shot.18446744073709551617.exr", Rule::frame, {}, std::nullopt},
      {"9999999999999999999.txt", Rule::leading, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Extracted> e = extract_serial(c.name, c.rule, c.positions);
    ASSERT_TRUE(e.has_value()) << c.name;
    if (c.want) {
      EXPECT_EQ(e->kind, Extracted::Kind::number) << c.name;
      EXPECT_EQ(e->number, *c.want) << c.name;
    } else {
      EXPECT_EQ(e->kind, Extracted::Kind::too_large) << c.name;
    }
  }
}

TEST(Extraction, FrameRuleOnRealWorldNames) {
  struct Case {
    std::string name;
    std::optional<std::int64_t> want;
    std::string span;  // the bytes the number was read from
    std::string mark;  // the copy mark passed over
  };
  const Case cases[] = {
      {"DSC_1234.JPG", 1234, "1234", ""},  // camera
      {"DSC_1234.NEF", 1234, "1234", ""},
      {"IMG_20240101_0042.jpg", 42, "0042", ""},
      {"scan012.tif", 12, "012", ""},          // scanner
      {"scan012 (1).jpg", 12, "012", " (1)"},  // the browser's second copy
      {"Photo (1).jpg", 1, "1", ""},           // the copy mark is the only number
      {"scan012(1).jpg", 1, "1", ""},          // no blank: not a copy mark
      {"shot_v002.0001.exr", 1, "0001", ""},   // render
      {"beauty.0999.exr", 999, "0999", ""},
      {"shot.0999.exr.gz", 999, "0999", ""},  // the digits before ".gz"
      {"page_10", 10, "10", ""},              // document pages
      {"page_10.pdf", 10, "10", ""},
      {"0001.png", 1, "0001", ""},
      {"video1.mp4", 1, "1", ""},
      {"movie.mp4", 4, "4", ""},  // no digits before the extension
      {"scan12", 12, "12", ""},
      {"v2_final.psd", 2, "2", ""},
      {"readme.txt", std::nullopt, "", ""},
      {".DS_Store1", std::nullopt, "", ""},
      {"\x8E\xCA\x90\x5E"
       "012.jpg",
       12, "012", ""},
  };
  for (const Case& c : cases) {
    const std::optional<Extracted> e = extract_serial(c.name, Rule::frame, {});
    ASSERT_EQ(e.has_value(), c.want.has_value()) << c.name;
    if (!e) continue;
    EXPECT_EQ(e->number, serial_of(*c.want)) << c.name;
    EXPECT_EQ(c.name.substr(e->begin, e->end - e->begin), c.span) << c.name;
    EXPECT_EQ(c.name.substr(e->mark_begin, e->mark_end - e->mark_begin), c.mark) << c.name;
  }
}

// Frame -5 of shot.%04d.exr as printf writes it is shot.-005.exr: under the frame rule a "-"
// after the separator is the frame's sign; every rule of the window program reads digits only.
TEST(Extraction, OnlyTheFrameRuleReadsASignAfterTheSeparator) {
  struct Case {
    std::string name;
    Rule rule;
    std::optional<std::int64_t> want;
    std::string span;  // the bytes the number was read from
    std::size_t padded_width;
  };
  const Case cases[] = {
      {"shot.-005.exr", Rule::frame, -5, "-005", 4},
      {"shot.-5.exr", Rule::frame, -5, "-5", 0},
      {"shot.-1000.exr", Rule::frame, -1000, "-1000", 0},
      {"sim_-0012.bgeo", Rule::frame, -12, "-0012", 5},
      {"shot_v002.-0001.exr", Rule::frame, -1, "-0001", 5},
      {"shot.-005 (1).exr", Rule::frame, -5, "-005", 4},  // a copy's sign as well
      {"shot-0001.exr", Rule::frame, 1, "0001", 4},       // after a letter: a separator
      {"shot--005.exr", Rule::frame, 5, "005", 3},        // after a "-": no sign either
      {"-005.exr", Rule::frame, 5, "005", 3},             // no separator before it
      {"shot.-9223372036854775808.exr", Rule::frame, std::numeric_limits<std::int64_t>::min(),
       "-9223372036854775808", 0},
      {"shot.-005.exr", Rule::leading, 5, "005", 3},
      {"shot.-005.exrx", Rule::trailing, 5, "005", 3},
      {"shot_-12.exr", Rule::trailing, 12, "12", 0},
      {"shot.-005.exr", Rule::position, 5, "005", 3},  // the span holds no sign
  };
  for (const Case& c : cases) {
    const Positions positions = c.rule == Rule::position ? Positions{7, 5} : Positions{};
    const std::optional<Extracted> e = extract_serial(c.name, c.rule, positions);
    ASSERT_EQ(e.has_value(), c.want.has_value()) << c.name;
    EXPECT_EQ(e->number, serial_of(*c.want)) << c.name;
    EXPECT_EQ(c.name.substr(e->begin, e->end - e->begin), c.span) << c.name;
    EXPECT_EQ(e->padded_width, c.padded_width) << c.name;
  }
  EXPECT_EQ(extract_serial("shot.-9223372036854775809.exr", Rule::frame, {})->kind,
            Extracted::Kind::too_large);
}

TEST(Extraction, PaddedWidthIsTheWidthOfANumberWithLeadingZeros) {
  struct Case {
    std::string name;
    std::size_t want;
  };
  const Case cases[] = {
      {"shot.0012.exr", 4}, {"shot.13.exr", 0}, {"007.jpg", 3}, {"0.jpg", 0}, {"00.jpg", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extract_serial(c.name, Rule::frame, {})->padded_width, c.want) << c.name;
  }
}

}  // namespace
}  // namespace qvn
