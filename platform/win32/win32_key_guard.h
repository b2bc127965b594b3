// Keeps a key that went down before a box or a dialog appeared from answering it. Only the
// Windows front end includes this.
#pragma once

#include <windows.h>

#include <array>

namespace qvn {

// For its lifetime, on this thread: a key's repeats and its release reach a window only if the
// key went down afresh while that window (a box, the dialog, or a box the dialog shows) was the
// one that took it. So a Return held from "開始", or from the dialog into the box that follows,
// neither saves nor closes anything; a key pressed in the box itself works as ever.
class KeyGuard {
 public:
  KeyGuard();
  ~KeyGuard();
  KeyGuard(const KeyGuard&) = delete;
  KeyGuard& operator=(const KeyGuard&) = delete;

 private:
  static LRESULT CALLBACK on_message(int code, WPARAM removed, LPARAM message);
  // Whether the key message may go on; `taken` says it leaves the queue now.
  bool passes(const MSG& msg, bool taken);

  HHOOK hook_ = nullptr;
  KeyGuard* outer_ = nullptr;
  std::array<HWND, 256> pressed_in_{};  // per virtual key: the window it went down in, afresh
};

}  // namespace qvn
