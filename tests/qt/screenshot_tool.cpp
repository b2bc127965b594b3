// qvn-screenshot FILE.png [WINDOW-TITLE]: saves the X screen, or the named top-level window with
// its frame area, as a PNG. For the end-to-end test under Xvfb, where no other tool is at hand.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fputs("usage: qvn-screenshot FILE.png [X Y W H]\n", stderr);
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
