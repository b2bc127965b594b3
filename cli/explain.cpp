#include "cli/explain.h"

#include "cli/options.h"
#include "cli/text_report.h"

namespace qvn::cli {
namespace {

std::string why_none(const NameTold& told, Rule rule) {
  if (told.passed_over) return "a folder, not a frame";
  if (!told.name.empty() && told.name.front() == '.') return "it begins with \".\"";
  if (told.extracted) return "too large to hold exactly";
  if (!told.pattern.empty()) return "it does not fit " + shown_text(told.pattern);
  return std::string("none where the ") + rule_name(rule) + " rule looks";
}

}  // namespace

void tell_name(Output& out, std::string_view folder, const NameTold& told, Rule rule) {
  if (told.name == "." || told.name == "..") return;
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += told.name;
  out << shown_text(path) << ": ";
  if (told.extracted && told.extracted->kind == Extracted::Kind::number) {
    out << plain_serial_text(told.extracted->number) << '\n';
  } else {
    out << "no number, " << why_none(told, rule) << '\n';
  }
}

}  // namespace qvn::cli
