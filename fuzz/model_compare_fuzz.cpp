// qvn-check against the model of its rules on any listing and options: a difference is a
// finding, so libFuzzer searches for wrong answers, not only for crashes.
//
// Input: five bytes of options, then the listing, one path a line. Byte 0: rule (bits 0-1:
// leading, trailing, position, frame), --sequences (bit 2), --duplicates (bit 3), output (bits
// 4-5: text, ranges, json, json), expected ends (bits 6-7: none, --first, --last, both). Byte 1:
// --first as a signed byte; byte 2: --last as --first plus this byte. Bytes 3 and 4: --from and
// --to, each one of kPositionTexts; under the frame rule, which has no positions, byte 3 is
// --frame-list (bit 0, but with JSON) and --frames in place of both ends (bit 1): the span of
// --first and --last stepped by 1 + (byte 4 & 3), and a frame --first + (byte 4 >> 2) beside
// it where bit 2 of byte 3 is set; bits 3-5 of byte 3 pick the step's letter (x, y, :, x-) and
// whether the span is written from its last end, bit 6 puts blanks around the comma and bit 7
// ends the list with an empty item. The forms the model compares are those switched on in
// tests/model/frame_cases.h. In names, a byte from 0x80 up is one of a few characters
// beyond ASCII (each with its code page 932 bytes); other control bytes are left out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "tests/model/awkward_names.h"
#include "tests/model/frame_cases.h"
#include "tests/model/model_compare.h"

namespace {

using qvn::model::Case;
using qvn::model::NameBuilder;
using qvn::model::Piece;

constexpr const char* kPositionTexts[] = {"5",   "1",   "2",  "3",  "4", "6",   "0",   "-1",
                                          "2.5", "4.5", " 5", "5x", "",  "abc", "1e1", "10"};

constexpr Piece kWide[] = {
    {"\xE5\x86\x99", "\x8E\xCA"},  // 写
    {"\xE8\xA1\xA8", "\x95\x5C"},  // 表
    {"\xE3\x82\xA2", "\x83\x41"},  // ア
    {"\xEF\xBD\xB1", "\xB1"},      // ｱ
    {"\xEF\xBC\x90", "\x82\x4F"},  // ０
    {"\xF0\x9F\x98\x80", "?"},     // outside code page 932
};

// How an item of --frames is written: the step's letter, and whether its ends come last first.
struct ItemForm {
  const char* letter;
  bool descending;
};
constexpr ItemForm kItemForms[] = {{"x", false}, {"y", false}, {":", false}, {"x-", true},
                                   {"x", true},  {"y", true},  {":", true},  {"x-", false}};

void take_frame_options(const std::uint8_t* b, qvn::model::Options& o) {
  o.frame_list = (b[3] & 1) != 0 && !o.json;
  if ((b[3] & 2) == 0 || !o.expected.first || !o.expected.last) return;
  const ItemForm form = kItemForms[(b[3] >> 3) & 7];
  const std::string low = std::to_string(*o.expected.first);
  const std::string high = std::to_string(*o.expected.last);
  std::string frames = (form.descending ? high + "-" + low : low + "-" + high) + form.letter +
                       std::to_string(1 + (b[4] & 3));
  const char* comma = (b[3] & 0x40) != 0 ? " , " : ",";
  if ((b[3] & 4) != 0) frames += comma + std::to_string(*o.expected.first + (b[4] >> 2));
  if ((b[3] & 0x80) != 0) frames += ",";
  o.frames = frames;
  o.expected = {};
}

void take_options(const std::uint8_t* b, qvn::model::Options& o) {
  o.rule = static_cast<qvn::model::Rule>(b[0] & 3);
  o.sequences = (b[0] & 4) != 0;
  o.duplicates = (b[0] & 8) != 0;
  const int output = (b[0] >> 4) & 3;
  o.ranges = output == 1;
  o.json = output >= 2;
  const auto first = static_cast<std::int64_t>(static_cast<std::int8_t>(b[1]));
  if ((b[0] & 0x40) != 0) o.expected.first = first;
  if ((b[0] & 0x80) != 0) o.expected.last = first + b[2];
  o.from = kPositionTexts[b[3] % std::size(kPositionTexts)];
  o.to = kPositionTexts[b[4] % std::size(kPositionTexts)];
  o.frame_forms = qvn::model::enabled_list_forms();
  o.pattern_forms = qvn::model::enabled_pattern_forms();
  if (o.rule == qvn::model::Rule::frame) take_frame_options(b, o);
}

// The piece of a name a byte of the input stands for; none for a control byte.
std::optional<Piece> piece_of(char ch, char (&one)[2]) {
  const auto byte = static_cast<unsigned char>(ch);
  if (byte >= 0x80) return kWide[byte % std::size(kWide)];
  if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  one[0] = ch;
  return Piece{one, one};
}

// One listed path: its folder (separators folded, as a listing's reader folds them) and name.
void take_path(std::string_view path, Case& c) {
  std::string folder;
  NameBuilder part;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    char one[2] = {};
    if (i < path.size() && path[i] != '/') {
      if (const auto piece = piece_of(path[i], one)) part.add(*piece);
      continue;
    }
    if (part.name().utf8.empty()) continue;
    if (i == path.size()) break;
    folder += (folder.empty() ? "" : "/") + part.name().utf8;
    part = NameBuilder();
  }
  if (!part.name().utf8.empty()) c.listing.emplace_back(folder, part.name());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  static qvn::model::EngineRunner engine;
  Case c;
  take_options(data, c.options);
  std::string line;
  for (std::size_t i = 5; i <= size; ++i) {
    if (i < size && data[i] != '\n') {
      line.push_back(static_cast<char>(data[i]));
      continue;
    }
    take_path(line, c);
    line.clear();
  }
  const std::string difference = qvn::model::compare(c, engine);
  if (difference.empty()) return 0;
  std::fprintf(stderr, "qvn-check and the model differ:\n%s%s\n", qvn::model::describe(c).c_str(),
               difference.c_str());
  std::abort();
}
