/*
 * Scans from the front, since a byte met from behind cannot show whether it is a trail byte.
 */
#include "text/sjis.h"

namespace qvn {

std::size_t through_last_separator(std::string_view text, char separator) {
  std::size_t through = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_lead_byte(static_cast<unsigned char>(text[i]))) {
      ++i;
    } else if (text[i] == separator) {
      through = i + 1;
    }
  }
  return through;
}

}  // namespace qvn
