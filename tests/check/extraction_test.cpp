#include "check/extraction.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace qvn {
namespace {

constexpr std::optional<double> kNone = std::nullopt;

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
    {"a" + std::string(400, '9') + ".txt", kNone, kNone, kNone},
    {std::string(250, 'x') + "7.txt", 7, 7, 0},
};

TEST(Extraction, EachRuleOnTheSameNames) {
  for (const RuleCase& c : kRuleCases) {
    const std::string shown = c.name.substr(0, 24);
    EXPECT_EQ(extract_serial(c.name, Rule::leading, {}), c.leading) << shown;
    EXPECT_EQ(extract_serial(c.name, Rule::trailing, {}), c.trailing) << shown;
    EXPECT_EQ(extract_serial(c.name, Rule::position, {5, 5}), c.position) << shown;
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
      {"a.txt", {5, 5}, 0},         // the name is shorter than the two positions
      {"n1e300.x", {2, 3}, 1e300},  // fits binary64
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extract_serial(c.name, Rule::position, c.positions), c.want)
        << c.name << " " << c.positions.from << "/" << c.positions.to;
  }
  EXPECT_EQ(extract_serial("n1e999.x", Rule::position, {2, 3}), kNone);
}

TEST(Extraction, WithNoRuleTheWholeNameIsRead) {
  EXPECT_EQ(extract_serial("123.txt", Rule::none, {}), 123);
  EXPECT_EQ(extract_serial("file1", Rule::none, {}), 0);
  EXPECT_EQ(extract_serial(".123", Rule::none, {}), kNone);
}

}  // namespace
}  // namespace qvn
