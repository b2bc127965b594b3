// Taking the serial number out of one file name under the chosen rule; needs only text/.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "check/serial_number.h"

namespace qvn {

// The window program offers leading, trailing and position; qvn-check offers frame as well.
// frame: the last run of digits before the extension (the text from the name's last dot), or
// the last run of digits in the name when the part before the extension has none:
// shot_v002.0001.exr 1, DSC_1234.JPG 1234, video1.mp4 1, page_10 10, shot.0999.exr.gz 999
// (the digits before ".gz"), movie.mp4 4. A copy mark " (N)" that a file manager or a browser
// puts before the extension is passed over when digits stand before it: scan012 (1).jpg 12.
// A "-" between the separator before the frame ("." or "_") and its digits is the frame's sign,
// as printf writes frame -5 of shot.%04d.exr: shot.-005.exr -5; shot-0001.exr 1, head "shot-".
enum class Rule { none, leading, trailing, position, frame };

// The two positions of the position rule: the number's first byte counted from the start of the
// name, its last byte counted from the end (both 1-based, as typed, so possibly fractional).
struct Positions {
  float from = 0;
  float to = 0;
};

// The bytes the trailing scan never looks at: it starts at the fifth byte from the end.
inline constexpr std::size_t kTrailingSkip = 4;

struct Extracted {
  enum class Kind { number, too_large } kind = Kind::number;  // too_large: no exact hold
  SerialNumber number;
  // The span the number was read from, [begin, end) in bytes of the name; the bytes before it
  // and after it, less the copy mark [mark_begin, mark_end), name the entry's sequence.
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t mark_begin = 0;
  std::size_t mark_end = 0;
  // The span's width when it starts with a 0 and holds more than one digit, else 0.
  std::size_t padded_width = 0;
};

// The serial number that a cp932 (or UTF-8) name carries, or none. Names beginning with "."
// carry none. Under the position rule every other name carries one (0 when its span holds no
// number). A plain run of digits is read exactly while it fits a signed 64-bit integer (every run
// of up to 18 significant digits does); a longer one, and a position-rule value beyond ±2^53 that
// is not such a run, is too_large.
std::optional<Extracted> extract_serial(std::string_view name, Rule rule, Positions positions);

// Whether a "-" at `sign` is a frame's sign: it follows a "." or a "_", so no word joins it.
bool is_frame_sign(std::string_view name, std::size_t sign);

// A frame's text as printf writes it ("0012", "-005", "7"): its number, its span [0, size) and
// its padded width; none where it is not digits after an optional "-".
std::optional<Extracted> read_frame_text(std::string_view text);

// Sets the copy mark " (N)" before the extension, where it stands after the number, under any
// rule: scan012 (1).jpg is a copy of scan012.jpg in its sequence whatever read the 12.
void find_copy_mark(std::string_view name, Extracted& e);

}  // namespace qvn
