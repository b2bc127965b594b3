// The Qt widgets behind the program's windows: a window that reports its own events, the folder
// box that takes drops, the group frame, and the position box. Only the Qt front end includes this.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/toolkit.h"

namespace qvn {

// A file name as Qt holds it, in the bytes the file system takes.
std::filesystem::path native_path(const QString& local_file);

// Hands a window's events to the toolkit: a control's name ("" for the window), the event's
// name, and the drop for "DROPFILES".
using PostEvent = std::function<void(std::string_view control, std::string_view event,
                                     std::unique_ptr<Drop> drop)>;

class FormWindow final : public QWidget {
 public:
  FormWindow(const WindowDef& def, int inset_px, PostEvent post);

  // The realised controls, in the definition's order.
  void set_controls(std::vector<QWidget*> controls) { controls_ = std::move(controls); }
  void set_keyboard_rules(bool on) { keyboard_rules_ = on; }
  bool closed() const { return closed_; }

 protected:
  bool event(QEvent* e) override;
  bool focusNextPrevChild(bool next) override;
  void closeEvent(QCloseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  const WindowDef& def_;
  int inset_px_;
  PostEvent post_;
  std::vector<QWidget*> controls_;
  bool keyboard_rules_ = true;
  bool closed_ = false;
};

// The folder box: read-only, and the one control that takes items dropped from a file manager.
class DropEdit final : public QLineEdit {
 public:
  DropEdit(QWidget* parent, std::string_view name, PostEvent post);

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  std::string_view name_;
  PostEvent post_;
};

// A frame around other controls, with or without a caption.
class GroupFrame final : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// An editable drop-down combo box whose list opens at the item its field shows, or at none when
// no item matches, as a Windows combo box does; the field keeps what it holds.
class FieldCombo final : public QComboBox {
 public:
  explicit FieldCombo(QWidget* parent) : QComboBox(parent) {}
  void showPopup() override;
};

}  // namespace qvn
