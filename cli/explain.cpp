/*
 * Writes one line per name: its path, then either the number or the first reason that applies.
 */
#include "cli/explain.h"

#include "cli/messages.h"
#include "cli/options.h"
#include "cli/text_report.h"

namespace qvn::cli {
namespace {

// The order of the tests picks the reason: a passed-over folder named ".x" is told as a folder,
// not by its dot.
std::string why_none(const NameTold& told, Rule rule) {
  if (told.passed_over) return trf("no number, %1", {tr("a folder, not a frame")});
  if (!told.name.empty() && told.name.front() == '.') {
    return trf("no number, %1", {tr("it begins with \".\"")});
  }
  // tell_name comes here only without a value of kind number, so one present here is of another
  // kind.
  if (told.extracted) return trf("no number, %1", {tr("too large to hold exactly")});
  if (!told.pattern.empty())
    return trf("no number, it does not fit %1", {shown_text(told.pattern)});
  return trf("no number, none where the %1 rule looks", {rule_name(rule)});
}

}  // namespace

void tell_name(Output& out, std::string_view folder, const NameTold& told, Rule rule) {
  if (told.name == "." || told.name == "..") return;
  std::string path(folder);
  // Folders "a" and "a/" both give "a/name"; an empty folder leaves the name bare.
  if (!path.empty() && path.back() != '/') path += '/';
  path += told.name;
  out << shown_text(path) << ": ";
  if (told.extracted && told.extracted->kind == Extracted::Kind::number) {
    out << plain_serial_text(told.extracted->number) << '\n';
  } else {
    out << why_none(told, rule) << '\n';
  }
}

}  // namespace qvn::cli
