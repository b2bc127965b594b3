/*
 * Rewrites key messages to WM_NULL as this thread fetches them, when the innermost guard has not
 * recorded a fresh press of that key in the same top-level window.
 */
#include "platform/win32/win32_key_guard.h"

namespace qvn {
namespace {

thread_local KeyGuard* active = nullptr;

bool is_key_down(UINT message) {
  return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

bool is_key_up(UINT message) {
  return message == WM_KEYUP || message == WM_SYSKEYUP;
}

}  // namespace

// One hook serves nested guards: the innermost one judges.
KeyGuard::KeyGuard() : outer_(active) {
  if (outer_ == nullptr) {
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, on_message, nullptr, GetCurrentThreadId());
  }
  active = this;
}

// Guards must end in reverse order of creation, as each puts its outer one back in charge.
KeyGuard::~KeyGuard() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  active = outer_;
}

bool KeyGuard::passes(const MSG& msg, bool taken) {
  const bool down = is_key_down(msg.message);
  if (!down && !is_key_up(msg.message)) return true;
  const std::size_t key = msg.wParam & 0xFF;
  HWND window = GetAncestor(msg.hwnd, GA_ROOT);
  // Bit 30 is set when the key was already down, which marks a repeat.
  const bool afresh = down && (msg.lParam & (1L << 30)) == 0;
  if (afresh) {
    if (taken) pressed_in_[key] = window;
    return true;
  }
  if (pressed_in_[key] != window) return false;
  // Only on removal: if a mere peek cleared the entry, the same release would be blocked when
  // fetched.
  if (!down && taken) pressed_in_[key] = nullptr;
  return true;
}

LRESULT CALLBACK KeyGuard::on_message(int code, WPARAM removed, LPARAM message) {
  if (code == HC_ACTION && active != nullptr) {
    auto* msg = reinterpret_cast<MSG*>(message);
    if (!active->passes(*msg, removed == PM_REMOVE)) msg->message = WM_NULL;
  }
  return CallNextHookEx(nullptr, code, removed, message);
}

}  // namespace qvn
