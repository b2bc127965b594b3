#include "platform/qt/qt_widgets.h"

#include <qdrawutil.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QUrl>
#include <algorithm>

namespace qvn {
namespace {

class UrlDrop final : public Drop {
 public:
  explicit UrlDrop(std::vector<std::filesystem::path> paths) : paths_(std::move(paths)) {}
  std::size_t count() const override { return paths_.size(); }
  std::filesystem::path item(std::size_t index) const override { return paths_.at(index); }

 private:
  std::vector<std::filesystem::path> paths_;
};

std::vector<std::filesystem::path> local_paths(const QMimeData* data) {
  std::vector<std::filesystem::path> paths;
  if (data == nullptr) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.push_back(native_path(url.toLocalFile()));
  }
  return paths;
}

// The program only reads what is dropped: a copy, or a link where the source offers no copy;
// never a move, after which a file manager may delete what was dragged. The paths are read
// once: the source may be gone by a second read, and a drop without a local path is refused.
std::vector<std::filesystem::path> take_as_read(QDropEvent* e) {
  const Qt::DropActions offered = e->possibleActions();
  const Qt::DropAction action = (offered & Qt::CopyAction) != 0   ? Qt::CopyAction
                                : (offered & Qt::LinkAction) != 0 ? Qt::LinkAction
                                                                  : Qt::IgnoreAction;
  std::vector<std::filesystem::path> paths;
  if (action != Qt::IgnoreAction) paths = local_paths(e->mimeData());
  if (paths.empty()) {
    e->ignore();
    return paths;
  }
  e->setDropAction(action);
  e->accept();
  return paths;
}

}  // namespace

std::filesystem::path native_path(const QString& local_file) {
  return QFile::encodeName(local_file).toStdString();
}

FormWindow::FormWindow(const WindowDef& def, int inset_px, PostEvent post)
    : def_(def), inset_px_(inset_px), post_(std::move(post)) {
  setFocusPolicy(Qt::ClickFocus);
}

bool FormWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    // An activated window holds the focus itself, not one of its controls.
    const bool handled = QWidget::event(e);
    setFocus(Qt::ActiveWindowFocusReason);
    return handled;
  }
  return QWidget::event(e);
}

// Tab walks the enabled, visible tab stops in creation order and then rests on the window
// itself before it starts again; Shift+Tab walks the same cycle backwards.
bool FormWindow::focusNextPrevChild(bool next) {
  if (!keyboard_rules_) return true;
  QWidget* focused = QApplication::focusWidget();
  const auto at = std::find_if(controls_.begin(), controls_.end(), [focused](QWidget* w) {
    return w == focused || w->isAncestorOf(focused);
  });
  const int current = at == controls_.end() ? -1 : static_cast<int>(at - controls_.begin());
  const int to = next_tab_stop(
      def_,
      [this](std::size_t i) { return controls_[i]->isEnabled() && controls_[i]->isVisible(); },
      current, next);
  const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  if (to < 0) {
    setFocus(reason);
  } else {
    controls_[static_cast<std::size_t>(to)]->setFocus(reason);
  }
  return true;
}

void FormWindow::closeEvent(QCloseEvent* e) {
  // Nothing may refuse the close: the window goes at once.
  closed_ = true;
  e->accept();
}

void FormWindow::contextMenuEvent(QContextMenuEvent* e) {
  if (def_.menu_item_utf8.empty() || !keyboard_rules_) return;
  QMenu menu(this);
  QAction* copy = menu.addAction(QString::fromUtf8(
      def_.menu_item_utf8.data(), static_cast<qsizetype>(def_.menu_item_utf8.size())));
  if (menu.exec(e->globalPos()) == copy) post_("", "MENU", nullptr);
}

void FormWindow::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  if (inset_px_ == 0) return;
  // A pop-up draws its own sizing border, as the window manager gives it none.
  QPainter painter(this);
  qDrawWinPanel(&painter, rect(), palette(), false);
  qDrawWinPanel(&painter, rect().adjusted(2, 2, -2, -2), palette(), false);
}

DropEdit::DropEdit(QWidget* parent, std::string_view name, PostEvent post)
    : QLineEdit(parent), name_(name), post_(std::move(post)) {
  setAcceptDrops(true);
}

void DropEdit::dragEnterEvent(QDragEnterEvent* e) {
  take_as_read(e);
}

void DropEdit::dragMoveEvent(QDragMoveEvent* e) {
  take_as_read(e);
}

void DropEdit::dropEvent(QDropEvent* e) {
  std::vector<std::filesystem::path> paths = take_as_read(e);
  if (!paths.empty()) post_(name_, "DROPFILES", std::make_unique<UrlDrop>(std::move(paths)));
}

void DropEdit::focusOutEvent(QFocusEvent* e) {
  // Qt clears the selection when the focus moves on; the box keeps it shown, as the classic
  // edit box without its hide-selection style does.
  const int start = selectionStart();
  const int length = selectionLength();
  QLineEdit::focusOutEvent(e);
  if (start >= 0 && !hasSelectedText()) setSelection(start, length);
}

void GroupFrame::paintEvent(QPaintEvent* e) {
  if (!title().isEmpty()) return QGroupBox::paintEvent(e);
  // Without a caption the classic group box still draws its top edge half a line down, where
  // the caption's middle would stand: half the font's height less one pixel.
  QStyleOptionGroupBox box;
  initStyleOption(&box);
  QStyleOptionFrame frame;
  frame.QStyleOption::operator=(box);
  frame.features = box.features;
  frame.lineWidth = box.lineWidth;
  frame.midLineWidth = box.midLineWidth;
  frame.rect.setTop(fontMetrics().height() / 2 - 1);
  QStylePainter painter(this);
  painter.drawPrimitive(QStyle::PE_FrameGroupBox, frame);
}

void FieldCombo::showPopup() {
  {
    // Choosing the item puts its text into the field; the field is shown as it was.
    const QSignalBlocker quiet(this);
    const QString field = currentText();
    setCurrentIndex(findText(field, Qt::MatchExactly));
    setEditText(field);
  }
  QComboBox::showPopup();
  // The list would keep the item it last stood on.
  if (currentIndex() < 0) view()->setCurrentIndex(QModelIndex());
}

}  // namespace qvn
