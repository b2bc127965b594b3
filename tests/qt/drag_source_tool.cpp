// qvn-drag-source PATH...: a small window in the top-left corner of the screen; pressing the mouse
// on it starts an XDND drag of the paths as file URLs, as a file manager would. It exits with 0
// when the drop was taken, 1 when it was refused, two seconds after the drop so that the target
// can fetch the data.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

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
    const Qt::DropAction done = drag->exec(Qt::CopyAction);
    // The target fetches the URLs after the drop, so the source stays a moment longer.
    QTimer::singleShot(2000, [done] { QApplication::exit(done == Qt::IgnoreAction ? 1 : 0); });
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
