#include "platform/qt/qt_toolkit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/qt/qt_icon.h"
#include "platform/qt/qt_save_dialog.h"

namespace qvn {
namespace {

// The classic Windows frame that the window's outer size includes: X11 draws its own, so the
// client area is made the size this frame would leave.
constexpr int kBorderPx = 4;
constexpr int kCaptionPx = 19;
// The closed height of a drop-down combo box; its definition's height includes the list.
constexpr int kComboFieldPx = 20;

QString utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor colour(Rgb c) {
  return {c.r, c.g, c.b};
}

QFont font_for(const FontDef& def) {
  QFont font(utf8(def.face_utf8));
  // The layout's pixels are the display's own, which a scale factor enlarges; the screen's
  // geometry is given in the enlarged pixels, so the display's are counted back from it.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const auto pixels =
      static_cast<int>(std::lround(screen->geometry().height() * screen->devicePixelRatio()));
  const auto millimetres = static_cast<int>(screen->physicalSize().height());
  font.setPixelSize(font_height_px(def.points, pixels, millimetres));
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  return font;
}

void paint(QWidget* w, const ControlDef& def) {
  QPalette p = w->palette();
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(role, colour(def.text_colour));
  }
  if (def.background) {
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
      p.setColor(role, colour(*def.background));
    }
    w->setAutoFillBackground(def.kind != ControlKind::edit && def.kind != ControlKind::combo_box);
  }
  w->setPalette(p);
  w->setFont(font_for(def.font));
}

QMessageBox::Icon box_icon(Icon icon) {
  switch (icon) {
    case Icon::information:
      return QMessageBox::Information;
    case Icon::exclamation:
    case Icon::warning:
      return QMessageBox::Warning;
    case Icon::stop:
    case Icon::error:
      break;
  }
  return QMessageBox::Critical;
}

bool is_user_input(const QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

bool is_key(const QEvent* e) {
  return e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease ||
         e->type() == QEvent::ShortcutOverride;
}

// Tab held down in one of the program's windows: only its first key-down moves the focus.
bool is_held_tab(const QWidget* widget, const QEvent* e, bool repeat) {
  if (!repeat || e->type() != QEvent::KeyPress ||
      dynamic_cast<const FormWindow*>(widget->window()) == nullptr) {
    return false;
  }
  const int key = static_cast<const QKeyEvent*>(e)->key();
  return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

}  // namespace

QtToolkit::QtToolkit() {
  // Where the Windows font is missing, its metric-compatible stand-in.
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
  // The interface is Japanese whatever the locale, Qt's own texts (the save dialog, its
  // questions, the buttons of a box) too.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  // Qt's file dialog keeps a history of folders in the user's settings; the program keeps
  // nothing but qvn.ini, so those settings go where nothing can be written or read.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
  if (qt_texts_.load(QStringLiteral("qtbase_ja"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&qt_texts_);
  qApp->installEventFilter(this);
}

QtToolkit::~QtToolkit() {
  qApp->removeEventFilter(this);
  QCoreApplication::removeTranslator(&qt_texts_);
  // The buttons' filters still see events while their window goes; by then it is no longer ours.
  std::vector<Window> gone;
  gone.swap(windows_);
  for (Window& w : gone) delete w.widget.data();
}

WindowId QtToolkit::create_window(const WindowDef& def, CreateFailure& failure) {
  const auto id = static_cast<WindowId>(windows_.size());
  const bool popup = def.frame == WindowFrame::popup_sizing;
  const int inset = popup ? kBorderPx : 0;
  auto* widget = new FormWindow(
      def, inset,
      [this, id](std::string_view control, std::string_view event, std::unique_ptr<Drop> drop) {
        post(id, control, event, std::move(drop));
      });
  widget->setWindowFlags(popup ? Qt::Window | Qt::FramelessWindowHint
                               : Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  widget->setWindowTitle(utf8(def.title_utf8));
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour(def.background));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
  if (!def.icon.empty()) widget->setWindowIcon(program_icon());
  if (popup) {
    widget->resize(def.width, def.height);
  } else {
    widget->resize(def.width - 2 * kBorderPx, def.height - 2 * kBorderPx - kCaptionPx);
  }
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const Rect at =
      centred(Rect{screen.left(), screen.top(), screen.right() + 1, screen.bottom() + 1}, def.width,
              def.height);
  widget->move(at.left, at.top);
  windows_.push_back(Window{&def, widget, {}});
  for (std::size_t i = 0; i < def.controls.size(); ++i) {
    make_control(windows_.back(), def.controls[i], static_cast<int>(i), inset);
  }
  widget->set_controls(windows_.back().controls);
  widget->show();
  widget->raise();
  widget->activateWindow();
  failure = CreateFailure::none;
  return id;
}

void QtToolkit::make_control(Window& w, const ControlDef& def, int index, int inset_px) {
  QWidget* parent = w.widget;
  const auto id = static_cast<WindowId>(&w - windows_.data());
  const std::string_view name = def.name;
  QWidget* control = nullptr;
  int height = def.height;
  switch (def.kind) {
    case ControlKind::edit: {
      QLineEdit* edit = nullptr;
      if ((def.flags & kAcceptsDrops) != 0) {
        edit = new DropEdit(parent, name,
                            [this, id](std::string_view c, std::string_view e,
                                       std::unique_ptr<Drop> d) { post(id, c, e, std::move(d)); });
      } else {
        edit = new QLineEdit(parent);
        edit->setAcceptDrops(false);
      }
      edit->setReadOnly((def.flags & kReadOnly) != 0);
      if (def.text_limit > 0) edit->setMaxLength(def.text_limit);
      edit->setText(utf8(def.text_utf8));
      control = edit;
      break;
    }
    case ControlKind::push_button: {
      auto* button = new QPushButton(utf8(def.text_utf8), parent);
      button->setAutoDefault(false);
      button->setDefault(false);
      QObject::connect(button, &QPushButton::clicked, this,
                       [this, id, name] { post(id, name, "ON", nullptr); });
      button->installEventFilter(this);
      control = button;
      break;
    }
    case ControlKind::radio_button: {
      auto* radio = new QRadioButton(utf8(def.text_utf8), parent);
      radio->setAutoExclusive(false);
      QObject::connect(radio, &QRadioButton::clicked, this, [this, id, index, name] {
        click_radio(windows_[static_cast<std::size_t>(id)], index);
        post(id, name, "ON", nullptr);
      });
      radio->installEventFilter(this);
      control = radio;
      break;
    }
    case ControlKind::group_box: {
      auto* group = new GroupFrame(utf8(def.text_utf8), parent);
      group->setAttribute(Qt::WA_TransparentForMouseEvents);
      control = group;
      break;
    }
    case ControlKind::label: {
      auto* label = new QLabel(utf8(def.text_utf8), parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      control = label;
      break;
    }
    case ControlKind::combo_box: {
      auto* combo = new FieldCombo(parent);
      combo->setEditable(true);
      // The value typed is the value used: no completion from the list.
      combo->setCompleter(nullptr);
      combo->setInsertPolicy(QComboBox::NoInsert);
      combo->lineEdit()->setAcceptDrops(false);
      combo->setEditText(utf8(def.text_utf8));
      QObject::connect(combo, &QComboBox::editTextChanged, this,
                       [this, id, name] { post(id, name, "CHANGE", nullptr); });
      height = kComboFieldPx;
      control = combo;
      break;
    }
  }
  paint(control, def);
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    const int item_px = std::max(1, combo->fontMetrics().height() + 2);
    combo->setMaxVisibleItems(std::max(1, (def.height - kComboFieldPx) / item_px));
  }
  control->setFocusPolicy((def.flags & kTabStop) != 0 ? Qt::StrongFocus : Qt::NoFocus);
  if (auto* label = qobject_cast<QLabel*>(control)) {
    // A stand-in font may run wider than the box; the text is drawn narrower to stay inside it.
    QFont narrower = label->font();
    narrower.setStretch(
        label_stretch_percent(label->fontMetrics().horizontalAdvance(label->text()), def.width));
    label->setFont(narrower);
  }
  control->setGeometry(def.x + inset_px, def.y + inset_px, def.width, height);
  if (def.kind == ControlKind::group_box) control->lower();
  w.controls.push_back(control);
}

// An automatic radio button: the click clears the others of its group and selects the button.
void QtToolkit::click_radio(Window& w, int index) {
  for (const std::size_t i : radio_group(*w.def, static_cast<std::size_t>(index)))
    qobject_cast<QRadioButton*>(w.controls[i])->setChecked(false);
  qobject_cast<QRadioButton*>(w.controls[static_cast<std::size_t>(index)])->setChecked(true);
}

void QtToolkit::close_window(WindowId window) {
  if (std::find(closing_.begin(), closing_.end(), window) == closing_.end())
    closing_.push_back(window);
}

void QtToolkit::finish_closes() {
  if (closing_.empty()) return;
  for (const WindowId id : closing_) {
    Window& w = windows_.at(static_cast<std::size_t>(id));
    delete w.widget.data();
    w.controls.clear();
  }
  closing_.clear();
  // As after a modal window: the main window takes the activation back.
  if (QWidget* main = parent_for(0)) main->activateWindow();
}

const WindowDef& QtToolkit::definition(WindowId window) const {
  return *windows_.at(static_cast<std::size_t>(window)).def;
}

QWidget* QtToolkit::control_widget(ControlRef c) const {
  const Window& w = windows_.at(static_cast<std::size_t>(c.window));
  return w.controls.at(static_cast<std::size_t>(c.index));
}

FormWindow* QtToolkit::window_widget(WindowId window) const {
  return windows_.at(static_cast<std::size_t>(window)).widget;
}

void QtToolkit::set_text(ControlRef control, std::string_view text_utf8) {
  QWidget* w = control_widget(control);
  const QString text = utf8(text_utf8);
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->setEditText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(text);
    edit->setCursorPosition(0);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(text);
  }
}

std::string QtToolkit::text(ControlRef control) {
  QWidget* w = control_widget(control);
  QString text;
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    text = combo->currentText();
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    text = edit->text();
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    text = button->text();
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    text = label->text();
  }
  return text.toStdString();
}

void QtToolkit::set_enabled(ControlRef control, bool enabled) {
  control_widget(control)->setEnabled(enabled);
}

void QtToolkit::set_checked(ControlRef control, bool checked) {
  if (auto* b = qobject_cast<QAbstractButton*>(control_widget(control))) b->setChecked(checked);
}

bool QtToolkit::checked(ControlRef control) {
  const auto* b = qobject_cast<QAbstractButton*>(control_widget(control));
  return b != nullptr && b->isChecked();
}

void QtToolkit::clear_items(ControlRef control) {
  if (auto* combo = qobject_cast<QComboBox*>(control_widget(control))) combo->clear();
}

void QtToolkit::add_item(ControlRef control, std::string_view text_utf8) {
  auto* combo = qobject_cast<QComboBox*>(control_widget(control));
  if (combo == nullptr) return;
  // Adding the first item would select it and put it into the text field; no item is selected
  // and the field keeps what it had.
  const QString kept = combo->currentText();
  combo->addItem(utf8(text_utf8));
  combo->setCurrentIndex(-1);
  combo->setEditText(kept);
}

QWidget* QtToolkit::parent_for(WindowId owner) const {
  if (owner < 0 || static_cast<std::size_t>(owner) >= windows_.size()) return nullptr;
  FormWindow* w = windows_[static_cast<std::size_t>(owner)].widget;
  return w != nullptr && !w->closed() ? w : nullptr;
}

void QtToolkit::show_message_box(WindowId owner, std::string_view text_utf8,
                                 std::string_view caption_utf8, Icon icon) {
  finish_closes();
  QMessageBox box(box_icon(icon), utf8(caption_utf8), utf8(text_utf8), QMessageBox::Ok,
                  parent_for(owner));
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

std::optional<std::filesystem::path> QtToolkit::show_save_dialog(WindowId owner,
                                                                 const SaveDialogDef& def) {
  finish_closes();
  SaveDialog dialog(parent_for(owner), def);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  const QString chosen = dialog.chosen_file();
  if (!accepted || chosen.isEmpty()) return std::nullopt;
  return native_path(chosen);
}

// The run's hold on the mouse is the event filter's: a grab of the pointer would keep every click
// from the window manager too, and with it the close box that must end the program at once.
void QtToolkit::set_busy(WindowId window, bool busy) {
  FormWindow* w = window_widget(window);
  record_busy(busy);
  if (w == nullptr) return;
  w->set_keyboard_rules(!busy);
  if (busy) {
    w->setCursor(Qt::WaitCursor);
  } else {
    w->unsetCursor();
  }
}

ClipboardFailure QtToolkit::copy_window_image(WindowId window) {
  const FormWindow* w = window_widget(window);
  if (w == nullptr) return ClipboardFailure::no_image;
  // The window's own surface: its background, without the controls.
  QPixmap image(w->size());
  if (image.isNull()) return ClipboardFailure::no_memory;
  image.fill(w->palette().color(QPalette::Window));
  QGuiApplication::clipboard()->setPixmap(image);
  return ClipboardFailure::none;
}

void QtToolkit::pump() {
  finish_closes();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtToolkit::wait() {
  finish_closes();
  const int before = posted();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  while (posted() == before && !main_window_closed()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

bool QtToolkit::main_window_closed() {
  if (windows_.empty()) return false;
  const FormWindow* main = windows_.front().widget;
  return main == nullptr || main->closed();
}

bool QtToolkit::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  const FormWindow* main = windows_.empty() ? nullptr : windows_.front().widget.data();
  if (widget != nullptr && is_key(event)) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool repeat = event->type() != QEvent::KeyRelease && repeats(*key);
    if (event->type() == QEvent::KeyRelease) release_of(key->key()).at = key->timestamp();
    if (stale_key(widget, *key, repeat) || is_held_tab(widget, event, repeat)) {
      // Taken: no shortcut fires on it either.
      event->accept();
      return true;
    }
  }
  if (widget != nullptr && event->type() == QEvent::WindowUnblocked) take_activation(widget);
  // While a run holds the mouse, nothing typed or clicked reaches the main window's controls.
  if (busy() && widget != nullptr && main != nullptr && widget->window() == main &&
      is_user_input(event)) {
    return true;
  }
  auto* button = qobject_cast<QAbstractButton*>(watched);
  if (button == nullptr ||
      (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) {
    return QObject::eventFilter(watched, event);
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  // Enter, like Space, shows the button pressed and clicks it when released.
  if (key->isAutoRepeat()) return true;
  if (event->type() == QEvent::KeyPress) {
    button->setDown(true);
  } else if (button->isDown()) {
    button->setDown(false);
    button->click();
  }
  return true;
}

// Whether a key-down is the keyboard's auto-repeat: flagged so, or sent at the very time of the
// same key's last key-up, as X sends a repeat, where the flag was lost on the way (Qt's X11
// code sees a repeat only when the key-up's partner is already queued).
bool QtToolkit::repeats(const QKeyEvent& key) {
  return key.isAutoRepeat() ||
         (key.timestamp() != 0 && release_of(key.key()).at == key.timestamp());
}

QtToolkit::Release& QtToolkit::release_of(int key) {
  const auto last = std::find_if(released_.begin(), released_.end(),
                                 [key](const Release& r) { return r.key == key; });
  if (last != released_.end()) return *last;
  return released_.emplace_back(Release{key, 0});
}

// When a modal window goes, the main window, or the modal window below it, takes the activation
// back; without a window manager none would be active, and the keyboard would do nothing until
// a click. The progress window, unblocked with the main window, stays as it is.
void QtToolkit::take_activation(QWidget* window) {
  QWidget* top = QApplication::activeModalWidget();
  if (window == top || (top == nullptr && window == parent_for(0))) window->activateWindow();
}

// A key that went down before a modal window came up, or its auto-repeat, does not answer it:
// a held Return would save at once, a held Escape cancel. Only a key pressed while the window
// is up counts, and its own auto-repeat then acts as usual.
bool QtToolkit::stale_key(const QWidget* widget, const QKeyEvent& key, bool repeat) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || widget->window() != modal) return false;
  if (modal != keys_window_) {
    keys_window_ = modal;
    fresh_keys_.clear();
  }
  if (std::find(fresh_keys_.begin(), fresh_keys_.end(), key.key()) != fresh_keys_.end())
    return false;
  if (key.type() != QEvent::KeyRelease && !repeat) {
    fresh_keys_.push_back(key.key());
    return false;
  }
  return true;
}

}  // namespace qvn
