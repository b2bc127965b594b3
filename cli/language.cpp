/*
 * Maps what the platform or the user states (environment variables, a Windows language identifier,
 * a code page, an encoding's name) to a language or an encoding. The functions share no state, and
 * the environment is reached through the callable passed in. Unknown languages become English and
 * unknown code pages UTF-8, but an unknown encoding name gives no value, so the caller can tell.
 */
#include "cli/language.h"

#include <array>

namespace qvn::cli {
namespace {

constexpr unsigned kJapaneseCodePage = 932;
constexpr unsigned kPrimaryLanguageMask = 0x3FF;
constexpr unsigned kLangJapanese = 0x11;

bool is_set(const char* value) {
  return value != nullptr && *value != '\0';
}

// "ja", "ja_JP", "ja_JP.UTF-8", "ja@x": the language part of a locale's name.
std::string_view language_part(std::string_view locale) {
  return locale.substr(0, locale.find_first_of("_.@"));
}

// A language the program speaks, or none for one it does not (gettext then tries the next).
std::optional<Language> spoken(std::string_view locale) {
  const std::string_view language = language_part(locale);
  if (language == "ja") return Language::japanese;
  if (language == "en" || language == "C" || language == "POSIX") return Language::english;
  return std::nullopt;
}

}  // namespace

Language language_from_environment(const Environment& environment) {
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = environment(name);
    if (is_set(locale)) break;
  }
  // Without a break above, `locale` still holds what LANG gave, null or empty, hence the second
  // test.
  if (!is_set(locale)) return Language::english;
  const std::string_view messages(locale);
  // Tested before LANGUAGE is read, so LC_ALL=C beats LANGUAGE=ja. The match is exact: C.UTF-8
  // goes on to LANGUAGE.
  if (messages == "C" || messages == "POSIX") return Language::english;
  const char* preferred = environment("LANGUAGE");
  if (!is_set(preferred)) return spoken(messages).value_or(Language::english);
  std::string_view list(preferred);
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    if (const auto language = spoken(list.substr(0, colon))) return *language;
    // Drops the entry just tried with its colon, "fr:ja" leaving "ja"; without a colon the list
    // empties and the loop ends.
    list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
  }
  return Language::english;
}

Language language_from_windows_ui(unsigned language_id) {
  // The low ten bits hold the primary language, the rest the regional variant: 0x0411 & 0x3FF is
  // 0x11.
  return (language_id & kPrimaryLanguageMask) == kLangJapanese ? Language::japanese
                                                               : Language::english;
}

TextEncoding encoding_of_code_page(unsigned code_page) {
  return code_page == kJapaneseCodePage ? TextEncoding::cp932 : TextEncoding::utf8;
}

std::optional<TextEncoding> encoding_named(std::string_view name) {
  struct Named {
    std::string_view name;
    TextEncoding encoding;
  };
  constexpr std::array<Named, 2> kNames{
      {{"utf-8", TextEncoding::utf8}, {"cp932", TextEncoding::cp932}}};
  for (const Named& n : kNames) {
    if (n.name == name) return n.encoding;
  }
  return std::nullopt;
}

}  // namespace qvn::cli
