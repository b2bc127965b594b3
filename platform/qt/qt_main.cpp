// quorvane: the window program on Qt, for Linux. It keeps no command line of its own.
#include <QApplication>
#include <QStyleFactory>
#include <filesystem>

#include "app/main_sequence.h"
#include "platform/posix/posix_file_system.h"
#include "platform/qt/qt_toolkit.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The classic look of the program's home, where the style is there.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
    QApplication::setStyle(style);
  const std::string base = std::filesystem::path(argc > 0 ? argv[0] : "quorvane").stem().string();
  qvn::QtToolkit toolkit;
  qvn::PosixFileSystem fs;
  return qvn::run_program(toolkit, fs, {base + ".EXE"});
}
