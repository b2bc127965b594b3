/*
 * Resolves actions to procedures on arrival, so only those with something to run take up a place.
 */
#include "app/event_queue.h"

namespace qvn {

void EventQueue::post(UserAction action) {
  const auto procedure = procedure_for(action.window_name, action.control_name, action.event);
  if (!procedure || events_.size() >= kCapacity) return;
  events_.push_back(QueuedEvent{*procedure, action.window, std::move(action.drop)});
}

std::optional<QueuedEvent> EventQueue::take() {
  if (events_.empty()) return std::nullopt;
  // The event owns its drop, so it is moved out before pop_front destroys the front element.
  QueuedEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

}  // namespace qvn
