// qvn-drag-source PATH...: a small window in the top-left corner of the screen; pressing the mouse
// on it starts an XDND drag of the paths as file URLs, as a file manager would. It reports on
// stdout, one line each: "dragging" once the drag runs, "accepted" when a target takes it, then
// "dropped" or "refused"; it stays up until killed, as the target may fetch the data late.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

void report(const char* line) {
  std::puts(line);
  std::fflush(stdout);
}

class DragSource final : public QWidget {
 public:
  explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle(QStringLiteral("qvn-drag-source"));
    setGeometry(0, 0, 120, 60);
  }

 protected:
  void mousePressEvent(QMouseEvent* /*event*/) override {
    auto* data = new QMimeData;
    data->setUrls(urls_);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    QObject::connect(drag, &QDrag::actionChanged, [](Qt::DropAction action) {
      if (action != Qt::IgnoreAction) report("accepted");
    });
    // Runs inside the drag's own event loop, so the drag is under way when it is printed.
    QTimer::singleShot(0, [] { report("dragging"); });
    report(drag->exec(Qt::CopyAction) == Qt::IgnoreAction ? "refused" : "dropped");
  }

 private:
  QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i)
    urls.push_back(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
  DragSource source(urls);
  source.show();
  return QApplication::exec();
}
