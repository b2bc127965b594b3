/*
 * Resolves control names through the window's definition, passes user actions to the sink, and
 * brackets modal calls with a mouse release and re-hold.
 */
#include "platform/toolkit_core.h"

#include <utility>

namespace qvn {

ControlRef ToolkitCore::control(WindowId window, std::string_view name) {
  return ControlRef{window, require_control(definition(window), name)};
}

void ToolkitCore::post(WindowId window, std::string_view control, std::string_view event,
                       std::unique_ptr<Drop> drop) {
  // Counts even with no sink set, when the action is discarded and its drop freed.
  ++posted_;
  if (sink_ == nullptr) return;
  sink_->post(UserAction{window, definition(window).name, control, event, std::move(drop)});
}

ToolkitCore::ModalMouse::ModalMouse(ToolkitCore& core, WindowId owner)
    : core_(core), owner_(owner), held_(core.busy()) {
  if (held_) core_.release_mouse(owner_);
}

ToolkitCore::ModalMouse::~ModalMouse() {
  // Follows the busy state read at construction, so a change during the modal call cannot unpair
  // release and hold.
  if (held_) core_.hold_mouse(owner_);
}

}  // namespace qvn
