// quorvane: the window program on Qt, for Linux. Its only options are --help and --version,
// answered before Qt starts, so that they need no display.
#include <QApplication>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/main_sequence.h"
#include "platform/posix/posix_file_system.h"
#include "platform/qt/qt_toolkit.h"
#include "resources/version.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: quorvane [--help | --version]\n"
    "Lists the missing numbers in a run of serially numbered files: drop a folder on the\n"
    "window, choose where the number stands in each name, press 開始, and save the report.\n"
    "The settings are read from and written to qvn.ini in the current directory.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

// The text that --help or --version asks for, if one of them is given.
std::optional<std::string> answer_for(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") return std::string(kUsage);
    if (arg == "--version") return std::string("quorvane (Quorvane) ") + QVN_VERSION + "\n";
  }
  return std::nullopt;
}

QtMessageHandler qt_messages = nullptr;

// Qt ends in abort() when no platform can start, with advice to reinstall; what is missing is a
// display, and the program says so and ends as a failed start.
void no_display_is_told(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    if (qt_messages != nullptr) qt_messages(type, context, text);
    return;
  }
  std::fputs("quorvane: no display to open the window on (DISPLAY or WAYLAND_DISPLAY)\n", stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<std::string> answer = answer_for(argc, argv)) {
    const bool written = std::fwrite(answer->data(), 1, answer->size(), stdout) == answer->size();
    return written && std::fflush(stdout) == 0 ? 0 : 1;
  }
  qt_messages = qInstallMessageHandler(no_display_is_told);
  QApplication app(argc, argv);
  qInstallMessageHandler(qt_messages);
  // The classic look of the program's home, where the style is there.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
    QApplication::setStyle(style);
  const std::string base = std::filesystem::path(argc > 0 ? argv[0] : "quorvane").stem().string();
  qvn::QtToolkit toolkit;
  qvn::PosixFileSystem fs;
  return qvn::run_program(toolkit, fs, {base + ".EXE"});
}
