// The fatal error report: a line break, then "qvn [<step>行]:エラー[<code>]"; it names the steps
// of ui/steps.h, which live beside it.
#pragma once

#include <string>

namespace qvn {

std::string fatal_report_text(int step, int code);

}  // namespace qvn
