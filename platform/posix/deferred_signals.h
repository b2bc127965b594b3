// Holding back the signals that end a program politely (TERM, HUP, INT) while a file is in a
// state that a sudden end would leave behind: a temporary beside the target, or a target being
// rewritten in place. Held signals are raised again, with the program's own dispositions, once
// the file is safe. Any thread may take the signal; ignored signals stay ignored.
#pragma once

namespace qvn {

class DeferredSignals {
 public:
  DeferredSignals() = default;
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;
  ~DeferredSignals() { release(); }

  // From here on the signals are only noted. Nothing is allocated.
  void hold();
  // Puts the program's dispositions back and raises what was noted meanwhile.
  void release();

 private:
  bool holding_ = false;
};

}  // namespace qvn
