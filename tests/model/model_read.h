// The number-reading rule as the model reads it: a text's leading number, as typed into the
// window's position boxes or cut out of a name by the position rule.
#pragma once

#include <string_view>

#include "tests/model/model_number.h"

namespace qvn::model {

// What a text reads as: a whole number written with digits alone (a sign, leading blanks and a
// type suffix allowed) exactly; anything else as its binary64 value, which is too large beyond
// 2^53 (or beyond binary64); 0 when the text does not begin with a number.
Value read_value(std::string_view text);

// The binary64 value the rule gives (what the position boxes hold before binary32); +-infinity
// beyond range.
double read_binary64(std::string_view text);

}  // namespace qvn::model
