// Where the number stands in a name, under each rule, as the model reads the rules.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tests/model/model_number.h"

namespace qvn::model {

enum class Rule { leading, trailing, position, frame };

// A name as the file system holds it (UTF-8) and in code page 932, which the trailing and
// position rules count; cp932_starts[i] is the offset in utf8 of the character that byte i of
// cp932 belongs to, with one more entry, utf8.size(), for the end.
struct Name {
  std::string utf8;
  std::string cp932;
  std::vector<std::size_t> cp932_starts;
  bool is_folder = false;  // an entry that is itself a folder
  bool empty = false;      // a file of zero bytes, where lengths are read (--empty)
};

// A name of ASCII bytes only, the same in both forms.
Name ascii_name(const std::string& text);

// The two positions as the window's boxes hold them (binary32).
struct Positions {
  float from = 5;
  float to = 5;
};

// The number an entry yields and where it stands in the UTF-8 name: [begin, end), and the copy
// mark [mark_begin, mark_end) that names of one sequence may differ by (empty when none).
struct Found {
  Value value;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t mark_begin = 0;
  std::size_t mark_end = 0;
  std::size_t padded_width = 0;  // width of a run of digits that starts with a 0, else 0
  std::size_t width = 0;         // bytes of the number's text as the rule counts them
};

// `signed_frames`: under the frame rule a "-" between "." or "_" and the digits is the sign
// (shot.-005.exr is frame -5; shot-0001.exr stays frame 1 of shot-).
std::optional<Found> find_number(const Name& name, Rule rule, Positions positions,
                                 bool signed_frames = false);

}  // namespace qvn::model
