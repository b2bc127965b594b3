/*
 * Finds the procedure for a user action in two steps: an explicit table keyed by window, control
 * and event, then a table of procedure names matched against the control and event joined by an
 * underscore. Both use same_name, and the explicit table wins.
 */
#include "ui/bindings.h"

#include "platform/window_def.h"

#include <algorithm>
#include <array>
#include <string>

namespace qvn {
namespace {

// An empty control stands for the window itself. RADIO2 needs its entry because the joined name
// RADIO2_ON is not among the named procedures.
struct Binding {
  std::string_view window;
  std::string_view control;
  std::string_view event;
  Procedure procedure;
};

// Bound by the window definitions. The window menu's own item is the main window's "MENU".
constexpr std::array kBindings = {
    Binding{"MAINFORM", "BUTTON1", "ON", Procedure::start_on},
    Binding{"MAINFORM", "BUTTON2", "ON", Procedure::end_on},
    Binding{"MAINFORM", "RADIO1", "ON", Procedure::radio1_on},
    Binding{"MAINFORM", "RADIO2", "ON", Procedure::radio1_on},
    Binding{"MAINFORM", "RADIO3", "ON", Procedure::radio3_on},
    Binding{"MAINFORM", "", "MENU", Procedure::copy_image},
};

// Holds no window, so a match by name applies whichever window the control is in.
struct Named {
  std::string_view name;
  Procedure procedure;
};

// The program's procedures that a control's event can reach by name.
constexpr std::array kNamed = {
    Named{"START_ON", Procedure::start_on},
    Named{"END_ON", Procedure::end_on},
    Named{"EDIT1_DROPFILES", Procedure::edit1_dropfiles},
    Named{"RADIO1_ON", Procedure::radio1_on},
    Named{"RADIO3_ON", Procedure::radio3_on},
};

}  // namespace

std::optional<Procedure> procedure_for(std::string_view window, std::string_view control,
                                       std::string_view event) {
  for (const Binding& b : kBindings) {
    if (same_name(b.window, window) && same_name(b.control, control) && same_name(b.event, event)) {
      return b.procedure;
    }
  }
  // An event of the window itself has no control to build a name from, so only the explicit table
  // can bind it.
  if (control.empty()) return std::nullopt;
  const std::string name = std::string(control) + "_" + std::string(event);
  const auto* named = std::find_if(kNamed.begin(), kNamed.end(),
                                   [&](const Named& n) { return same_name(n.name, name); });
  if (named == kNamed.end()) return std::nullopt;
  return named->procedure;
}

}  // namespace qvn
