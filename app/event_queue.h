// The program's own queue of user actions that have a procedure: at most 64, in arrival order.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

#include "platform/toolkit.h"
#include "ui/bindings.h"

namespace qvn {

struct QueuedEvent {
  Procedure procedure = Procedure::end_on;
  WindowId window = -1;
  std::unique_ptr<Drop> drop;  // released when the event goes, right after its procedure
};

class EventQueue final : public ToolkitEvents {
 public:
  static constexpr std::size_t kCapacity = 64;

  // An action without a procedure, or one that arrives while the queue is full, is dropped.
  void post(UserAction action) override;
  std::optional<QueuedEvent> take();

 private:
  std::deque<QueuedEvent> events_;
};

}  // namespace qvn
