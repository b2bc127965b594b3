/*
 * Joins module name, step and code into one line: step 69 with code 5 gives "qvn [69行]:エラー[5]"
 * after a line break.
 */
#include "ui/fatal_report.h"

#include "ui/texts.h"

namespace qvn {

std::string fatal_report_text(int step, int code) {
  return "\n" + std::string(texts::kModuleName) + " [" + std::to_string(step) +
         std::string(texts::kLineMark) + std::to_string(code) + "]";
}

}  // namespace qvn
