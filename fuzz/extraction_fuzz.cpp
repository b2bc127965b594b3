// Extraction on any name, rule and positions: it never fails, and the scans give whole numbers.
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
  const auto rule = static_cast<qvn::Rule>(data[8] % 4);
  const std::string_view name(reinterpret_cast<const char*>(data + 9), size - 9);
  const auto serial = qvn::extract_serial(name, rule, {from, to});
  if (!serial) return 0;
  if (std::isnan(*serial) || std::isinf(*serial)) std::abort();
  if ((rule == qvn::Rule::leading || rule == qvn::Rule::trailing) &&
      (*serial < 0 || *serial != std::floor(*serial))) {
    std::abort();
  }
  return 0;
}
