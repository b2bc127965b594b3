// The number-reading rule on any bytes: it never fails, and number text reads back.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/number_read.h"
#include "text/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qvn::NumberRead r = qvn::read_number(text);
  if (r.end > size || std::isnan(r.value)) std::abort();
  if (!r.is_number && r.value != 0) std::abort();
  if (r.out_of_range != std::isinf(r.value)) std::abort();
  if (r.out_of_range) return 0;
  const auto single = static_cast<float>(r.value);
  if (std::isinf(single)) return 0;
  // Six significant digits come back within half a unit of the sixth digit.
  const double back = qvn::read_number(qvn::number_text(single)).value;
  if (std::fabs(back - single) > 5e-6 * std::fabs(static_cast<double>(single)) + 1e-300) {
    std::abort();
  }
  if (qvn::read_number(qvn::number_text(r.value)).value == 0 && r.value != 0 &&
      std::fabs(r.value) > 1e-290) {
    std::abort();
  }
  return 0;
}
