// qvn-screenshot FILE.png [X Y W H]: saves the X screen, or the given rectangle of it, as a PNG.
// qvn-screenshot --frames FILE.png: checks a picture of the main window's client area: every label
// ends inside its box and every group box's frame is whole. For the end-to-end tests under Xvfb.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/qt/frame_check.h"
#include "ui/forms.h"

namespace {

int check_frames(const char* file) {
  const QImage shot(QString::fromLocal8Bit(file));
  if (shot.isNull()) {
    std::fprintf(stderr, "qvn-screenshot: cannot read %s\n", file);
    return 2;
  }
  const std::string found = qvn::test::drawn_over(shot, qvn::main_form());
  if (found.empty()) return 0;
  std::fprintf(stderr, "qvn-screenshot: %s: %s\n", file, found.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) return check_frames(argv[2]);
  QApplication app(argc, argv);
  if (argc != 2 && argc != 6) {
    std::fputs("usage: qvn-screenshot FILE.png [X Y W H] | --frames FILE.png\n", stderr);
    return 2;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  QPixmap shot = screen->grabWindow(0);
  if (argc == 6) {
    shot =
        shot.copy(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  }
  return shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
