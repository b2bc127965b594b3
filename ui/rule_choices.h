// The three rules the main window offers: the radio button of each, the number qvn.ini keeps
// for it, the engine's rule, and the procedure a click on the button runs. Start-up, the check
// run and shutdown all read this one table; needs no toolkit.
#pragma once

#include <array>
#include <optional>

#include "check/extraction.h"
#include "ui/procedures.h"
#include "ui/program.h"

namespace qvn {

struct RuleChoice {
  ControlRef Controls::*radio;
  float settings_number;
  Rule rule;
  void (*on_click)(Program&);
};

inline constexpr std::array<RuleChoice, 3> kRuleChoices{{
    {&Controls::radio1, 1, Rule::leading, radio1_on},
    {&Controls::radio2, 2, Rule::trailing, radio1_on},
    {&Controls::radio3, 3, Rule::position, radio3_on},
}};

// The choice whose button is checked, if any.
inline std::optional<RuleChoice> checked_rule(Program& p) {
  for (const RuleChoice& c : kRuleChoices) {
    if (p.toolkit.checked(p.controls.*c.radio)) return c;
  }
  return std::nullopt;
}

}  // namespace qvn
