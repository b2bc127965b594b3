// Extraction on any name, rule and positions: it never fails, the scans give whole numbers, and
// the span lies inside the name; only the frame rule's sign makes one negative.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "check/extraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  float from = 0;
  float to = 0;
  std::memcpy(&from, data, 4);
  std::memcpy(&to, data + 4, 4);
  const auto rule = static_cast<qvn::Rule>(data[8] % 5);
  const std::string_view name(reinterpret_cast<const char*>(data + 9), size - 9);
  const auto serial = qvn::extract_serial(name, rule, {from, to});
  if (!serial) return 0;
  if (serial->begin > serial->end || serial->end > name.size()) std::abort();
  if (serial->mark_begin > serial->mark_end || serial->mark_end > name.size()) std::abort();
  if (serial->kind == qvn::Extracted::Kind::too_large) return 0;
  const qvn::SerialNumber n = serial->number;
  if (n.decimals < 0 || (n.decimals > 0 && n.scaled % 10 == 0)) std::abort();
  if (!std::isfinite(qvn::serial_value(n))) std::abort();
  const bool scan =
      rule == qvn::Rule::leading || rule == qvn::Rule::trailing || rule == qvn::Rule::frame;
  // Of the scans only the frame rule reads a sign, a "-" after a "." or "_".
  const bool sign = rule == qvn::Rule::frame && qvn::is_frame_sign(name, serial->begin);
  if (scan && (n.decimals > 0 || (n.scaled < 0 && !sign))) std::abort();
  return 0;
}
