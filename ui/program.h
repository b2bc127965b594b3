// The program-wide state and the two seams, shared by the main sequence and the procedures;
// depends on no toolkit and on nothing in app/.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "check/pacer.h"
#include "platform/file_system.h"
#include "platform/toolkit.h"
#include "ui/texts.h"

namespace qvn {

struct Controls {
  ControlRef edit1;
  ControlRef combo1;
  ControlRef combo2;
  ControlRef radio1;
  ControlRef radio2;
  ControlRef radio3;
};

struct Program {
  Program(Toolkit& tk, FileSystem& file_system, WindowId main_window)
      : toolkit(tk), fs(file_system), main(main_window) {}

  Toolkit& toolkit;
  FileSystem& fs;
  WindowId main = -1;
  Controls controls;
  // How much work may pass between two looks at the window system.
  std::chrono::nanoseconds serve_interval = std::chrono::milliseconds(10);

  bool quit_requested = false;
  bool folder_chosen = false;
  std::filesystem::path folder_path;
  std::filesystem::path settings_dir;
  std::filesystem::path report_dir;  // ends in the separator, or empty
  std::optional<WindowId> progress;

  // Lets the window system repaint and queue user actions.
  void serve() {
    toolkit.pump();
    if (toolkit.main_window_closed()) throw MainWindowClosed{};
  }
  Pacer pacer() {
    return Pacer([this] { serve(); }, serve_interval);
  }
  // A modal message box owned by the main window.
  void tell(const texts::Message& m) { toolkit.message_box(main, m.text, m.caption, m.icon); }
};

}  // namespace qvn
