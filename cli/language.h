// Which language the command speaks and which bytes its text takes, decided from what the
// platform reports; depends on nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qvn::cli {

enum class Language { english, japanese };

// A variable of the environment, or nullptr when it is not set.
using Environment = std::function<const char*(const char* name)>;

// As gettext chooses a catalog: the locale of messages is the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty; in the locale C (or POSIX) every text stays English. Otherwise
// LANGUAGE, a list such as "fr:ja", names the languages in order of preference and wins over the
// locale; the first in it that the program speaks is taken. Japanese for "ja", "ja_JP.UTF-8", ...
Language language_from_environment(const Environment& environment);

// The user's interface language on Windows (GetUserDefaultUILanguage): Japanese for any of the
// language identifiers whose primary language is Japanese.
Language language_from_windows_ui(unsigned language_id);

// What text written to a file or a pipe is made of; a console takes characters, not bytes.
enum class TextEncoding { utf8, cp932 };

// The bytes of a code page (the console's output code page, else the system's ANSI one):
// code page 932 as cp932; any other as UTF-8, the only other that the command writes.
TextEncoding encoding_of_code_page(unsigned code_page);

// The value of --encoding: "utf-8" or "cp932".
std::optional<TextEncoding> encoding_named(std::string_view name);

}  // namespace qvn::cli
