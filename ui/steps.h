// The step numbers that the fatal error report names, and the error codes the program gives
// of its own; depends on nothing. Users and their scripts read these numbers off the report,
// so each one stays as it is.
#pragma once

namespace qvn {

namespace steps {
// Start-up and shutdown; a sequence's first step stands for it as a whole.
inline constexpr int kStartUp = 20;           // start-up before the settings are read
inline constexpr int kCurrentDirectory = 27;  // asking for the folder the program started in
inline constexpr int kOpenSettings = 30;      // opening the settings file at start-up
inline constexpr int kReadSettings = 31;      // reading the settings record
inline constexpr int kEventLoop = 50;         // waiting for and running the user's actions
inline constexpr int kShutDown = 54;          // shutdown before the settings are written
inline constexpr int kCreateSettings = 57;    // creating the settings file at shutdown
inline constexpr int kWriteSettings = 58;     // writing the settings record
inline constexpr int kCloseSettings = 59;     // closing the settings file
// EDIT1_DROPFILES.
inline constexpr int kTakeDroppedItem = 68;  // taking the one item dropped on EDIT1
inline constexpr int kFullPathOfItem = 69;   // making that item's full path
// START_ON.
inline constexpr int kShowProgress = 77;      // showing the form that says a check is running
inline constexpr int kOpenReport = 122;       // opening the report file chosen to save
inline constexpr int kWriteFolderLine = 123;  // writing the report's folder line
inline constexpr int kWriteNumberLine = 125;  // writing one line of missing numbers
inline constexpr int kCloseReport = 127;      // closing the report file
}  // namespace steps

// The program's own codes beside the file system's; users and their scripts know them too.
namespace codes {
inline constexpr int kBadCall = 5;      // a call was given something it cannot take
inline constexpr int kOutOfMemory = 7;  // the system could not give the memory asked for
inline constexpr int kCannotOpen = 27;  // a form or control could not be made
}  // namespace codes

}  // namespace qvn
