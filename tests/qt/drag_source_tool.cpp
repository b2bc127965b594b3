// qvn-drag-source PATH...: a small window in the top-left corner of the screen; pressing the mouse
// on it starts an XDND drag of the paths as file URLs (an argument with a scheme, such as
// http://host/x, as that URL), as a file manager would: it offers a copy or a move and proposes
// the move. It reports on stdout, one line each: "dragging" once the drag runs, "accepted" when a
// target takes it, then "dropped" (taken as a copy or a link), "moved" (taken as a move, after
// which a file manager would delete what was dragged) or "refused"; it stays up until killed, as
// the target may fetch the data late.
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

const char* outcome(Qt::DropAction done) {
  switch (done) {
    case Qt::CopyAction:
    case Qt::LinkAction:
      return "dropped";
    case Qt::MoveAction:
    case Qt::TargetMoveAction:
      return "moved";
    default:
      return "refused";
  }
}

class DragSource final : public QWidget {
 public:
  explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle(QStringLiteral("qvn-drag-source"));
    setGeometry(0, 0, 120, 60);
    started_.setSingleShot(true);
    QObject::connect(&started_, &QTimer::timeout, [] { report("dragging"); });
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
    started_.start(0);  // fires inside the drag's own event loop, once the drag is under way
    report(outcome(drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction)));
  }

 private:
  QList<QUrl> urls_;
  QTimer started_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    // An argument with a scheme is dragged as that URL (a link from a browser), others as files.
    urls.push_back(arg.contains(QStringLiteral("://")) ? QUrl(arg) : QUrl::fromLocalFile(arg));
  }
  DragSource source(urls);
  source.show();
  return QApplication::exec();
}
