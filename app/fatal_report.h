// The fatal error report: a line break, then "qvn [<step>行]:エラー[<code>]".
#pragma once

#include <string>

namespace qvn {

std::string fatal_report_text(int step, int code);

}  // namespace qvn
