#include "programs/gettext_catalog.h"

#include <libintl.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <string>
#include <system_error>

namespace qvn {
namespace {

constexpr const char* kDomain = "qvn-check";

}  // namespace

bool GettextCatalog::bind(const std::filesystem::path& program, std::string_view language) {
  const std::filesystem::path folder = program.parent_path();
  const std::array<std::filesystem::path, 2> places{folder / "locale",
                                                    folder / ".." / "share" / "locale"};
  const std::filesystem::path catalog =
      std::filesystem::path(language) / "LC_MESSAGES" / (std::string(kDomain) + ".mo");
  for (const std::filesystem::path& place : places) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(place / catalog, error)) continue;
    // gettext reads the language from LANGUAGE whatever locales the system has generated, as
    // long as the locale of messages is not C; C.UTF-8 is built into the C library. The
    // language was chosen from the environment already, as gettext would choose it.
    if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr) return false;
    ::setenv("LANGUAGE", std::string(language).c_str(), 1);
    ::bindtextdomain(kDomain, place.c_str());
    ::bind_textdomain_codeset(kDomain, "UTF-8");
    // The C library's reasons (strerror) come from its own catalog, which would be converted
    // to the codeset of LC_CTYPE, the C locale's ASCII, every Japanese character a "?".
    ::bind_textdomain_codeset("libc", "UTF-8");
    return true;
  }
  return false;
}

std::string_view GettextCatalog::find(std::string_view english) const {
  const std::string key(english);
  const char* found = ::dgettext(kDomain, key.c_str());
  // gettext hands back the key itself when it has no entry.
  if (found == key.c_str()) return {};
  return found;
}

}  // namespace qvn
