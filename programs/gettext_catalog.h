// qvn-check's messages on Linux: gettext's catalog of the text domain "qvn-check", found beside
// the program (locale/ in the build tree) or in the share/locale of its prefix, whichever holds
// it. Only posix_check_main.cpp uses this.
#pragma once

#include <filesystem>
#include <string_view>

#include "cli/messages.h"

namespace qvn {

class GettextCatalog final : public cli::Catalog {
 public:
  // Binds the text domain to the catalog of `language` ("ja") for the program at `program`;
  // false, leaving the texts English, when none is found.
  static bool bind(const std::filesystem::path& program, std::string_view language);
  std::string_view find(std::string_view english) const override;
};

}  // namespace qvn
