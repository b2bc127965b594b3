// The step numbers that the fatal error report names, and the error codes the program gives
// of its own; depends on nothing.
#pragma once

namespace qvn {

namespace steps {
// Start-up and shutdown; a sequence's first step stands for it as a whole.
inline constexpr int kStartUp = 20;
inline constexpr int kCurrentDirectory = 27;
inline constexpr int kOpenSettings = 30;
inline constexpr int kReadSettings = 31;
inline constexpr int kEventLoop = 50;
inline constexpr int kShutDown = 54;
inline constexpr int kCreateSettings = 57;
inline constexpr int kWriteSettings = 58;
inline constexpr int kCloseSettings = 59;
// EDIT1_DROPFILES.
inline constexpr int kTakeDroppedItem = 68;
inline constexpr int kFullPathOfItem = 69;
// START_ON.
inline constexpr int kShowProgress = 77;
inline constexpr int kOpenReport = 122;
inline constexpr int kWriteFolderLine = 123;
inline constexpr int kWriteNumberLine = 125;
inline constexpr int kCloseReport = 127;
}  // namespace steps

namespace codes {
inline constexpr int kBadCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kCannotOpen = 27;
}  // namespace codes

}  // namespace qvn
