// The Qt front end in-process: the widgets as realised from the definitions, the events they
// raise, modal boxes and the save dialog found and answered as a user would, and a whole run.
#include "platform/qt/qt_toolkit.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "platform/posix/posix_file_system.h"
#include "tests/qt/frame_check.h"
#include "tests/support/recorder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_deadline.h"
#include "ui/forms.h"
#include "ui/texts.h"

namespace qvn {
namespace {

// Answers the save dialog as a user does: clicks into its name field, selects what the field
// holds, types `name` key by key through the dialog's window, closes the list of suggestions
// where one has come up, and presses Enter. Only plain ASCII names are typed.
void type_name_and_enter(QFileDialog* dialog, const QString& name) {
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(field, nullptr) << "Qt's dialog has changed its parts";
  QWindow* window = dialog->windowHandle();
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
  for (const QChar c : name) QTest::keyClick(window, c.toLatin1());
  if (QApplication::activePopupWidget() != nullptr) QTest::keyClick(window, Qt::Key_Escape);
  QTest::keyClick(window, Qt::Key_Return);
}

// How an auto-repeat reaches the program: flagged as one, or as X sends it, a key-up and a
// key-down at the same time, where Qt's X11 code has not told it from a new key-down.
enum class Repeat { flagged, unflagged };

// The keyboard's clock, in milliseconds, for the keys the tests send themselves. It runs far
// ahead of the time QTest stamps its own events with, and every key event moves it on: a key-down
// at the very time of the same key's last key-up is how X sends an auto-repeat.
quint64 next_key_time() {
  static quint64 time = quint64{1} << 40;
  return time += 30;
}

QString key_text(Qt::Key key) {
  return key == Qt::Key_Return ? QStringLiteral("\r")
         : key == Qt::Key_Tab  ? QStringLiteral("\t")
                               : QString();
}

// One key event as an X keyboard delivers it to the focused widget of `window`, at `time`.
void send_key(QWidget* window, QEvent::Type type, Qt::Key key, bool flagged_repeat, quint64 time) {
  QWidget* to = window->focusWidget() != nullptr ? window->focusWidget() : window;
  QKeyEvent e(type, key, Qt::NoModifier, key_text(key), flagged_repeat);
  e.setTimestamp(time);
  QApplication::sendEvent(to, &e);
}

// A key pressed and let go in `window`, each at a time of its own.
void click_key(QWidget* window, Qt::Key key) {
  send_key(window, QEvent::KeyPress, key, false, next_key_time());
  send_key(window, QEvent::KeyRelease, key, false, next_key_time());
}

// Holds `key` down in `window` for `held`: the key-down (unless it went down before the window
// came up), auto-repeats of it every 30 ms, and the key-up.
void hold_key(QWidget* window, Qt::Key key, std::chrono::milliseconds held, bool down_here,
              Repeat how = Repeat::flagged) {
  const bool flagged = how == Repeat::flagged;
  if (down_here) send_key(window, QEvent::KeyPress, key, false, next_key_time());
  const QDeadlineTimer until(held);
  while (!until.hasExpired() && window->isVisible()) {
    QTest::qWait(30);
    const quint64 time = next_key_time();
    send_key(window, QEvent::KeyRelease, key, flagged, time);
    send_key(window, QEvent::KeyPress, key, flagged, time);
  }
  send_key(window, QEvent::KeyRelease, key, false, next_key_time());
}

// Drop data whose source answers only its first `reads` reads, as a drag source that has gone
// away in the meantime.
class FadingData final : public QMimeData {
 public:
  FadingData(const QString& path, int reads) : url_(QUrl::fromLocalFile(path)), reads_(reads) {}
  QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }
  bool hasFormat(const QString& type) const override { return formats().contains(type); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType /*meta*/) const override {
    if (type != QStringLiteral("text/uri-list") || reads_ <= 0) return {};
    --reads_;
    return QVariantList{QVariant(url_)};
  }

 private:
  QUrl url_;
  mutable int reads_;
};

// How many rows of `image` hold something other than `ground` within the layout's `box`.
int inked_rows(const QImage& image, const QRect& box, const QColor& ground) {
  const qreal scale = image.devicePixelRatio();
  const QRect device(QPoint(qRound(box.left() * scale), qRound(box.top() * scale)),
                     QSize(qRound(box.width() * scale), qRound(box.height() * scale)));
  int rows = 0;
  for (int y = device.top(); y <= device.bottom(); ++y) {
    for (int x = device.left(); x <= device.right(); ++x) {
      if (image.pixelColor(x, y) != ground) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

class QtFrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    tk_.set_events(&events_);
    CreateFailure failure = CreateFailure::none;
    main_ = tk_.create_window(main_form(), failure);
    ASSERT_EQ(failure, CreateFailure::none);
    QApplication::processEvents();
  }
  template <class W>
  W* widget(const char* name) {
    return qobject_cast<W*>(tk_.control_widget(tk_.control(main_, name)));
  }
  // The tab stop that has the focus, "window" for the main window itself.
  std::string focused() {
    QWidget* f = QApplication::focusWidget();
    for (const char* name :
         {"EDIT1", "BUTTON1", "BUTTON2", "RADIO1", "RADIO2", "RADIO3", "COMBO1", "COMBO2"}) {
      QWidget* w = tk_.control_widget(tk_.control(main_, name));
      if (w == f || w->isAncestorOf(f)) return name;
    }
    return f != nullptr && f == tk_.window_widget(main_) ? "window" : "elsewhere";
  }
  // The main window as the window system sees it, for keys typed into it.
  QWindow* main_window() { return tk_.window_widget(main_)->windowHandle(); }
  // Runs `answer` on the first modal widget of type W once one is up; past the deadline fails
  // and closes whatever modal widget is up, so that the call waiting on it returns.
  template <class W>
  static void answer_when_shown(std::function<void(W*)> answer) {
    auto* timer = new QTimer(qApp);
    QDeadlineTimer deadline(test::wait_deadline());
    QObject::connect(timer, &QTimer::timeout, [timer, answer, deadline] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* w = qobject_cast<W*>(modal);
      if (w == nullptr && !deadline.hasExpired()) return;
      timer->stop();
      timer->deleteLater();
      if (w != nullptr) return answer(w);
      ADD_FAILURE() << "no " << W::staticMetaObject.className() << " came up";
      if (modal != nullptr) modal->close();
    });
    timer->start(10);
  }
  // Presses the box's button `which`; a box without it is a failure, and is closed.
  static void press(QMessageBox* box, QMessageBox::StandardButton which) {
    if (QAbstractButton* button = box->button(which)) return button->click();
    ADD_FAILURE() << "a box without the button asked for: " << box->text().toStdString();
    box->close();
  }
  static void drop_on(QWidget* target, const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
  }

  test::Recorder events_;
  QtToolkit tk_;
  WindowId main_ = -1;
};

TEST_F(QtFrontEnd, WidgetsStandWhereTheDefinitionPutsThem) {
  const WindowDef& def = main_form();
  FormWindow* window = tk_.window_widget(main_);
  EXPECT_EQ(window->size(), QSize(399, 247));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvane Ver2.00"));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(192, 192, 192));
  const QScreen* screen = QGuiApplication::primaryScreen();
  const auto millimetres = static_cast<int>(screen->physicalSize().height());
  for (std::size_t i = 0; i < def.controls.size(); ++i) {
    const ControlDef& c = def.controls[i];
    const QWidget* w = tk_.control_widget(ControlRef{main_, static_cast<int>(i)});
    const QRect g = w->geometry();
    EXPECT_EQ(g.topLeft(), QPoint(c.x, c.y)) << c.name;
    EXPECT_EQ(g.width(), c.width) << c.name;
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), c.width) << c.name;
    }
    if (c.kind != ControlKind::combo_box) {
      EXPECT_EQ(g.height(), c.height) << c.name;
    }
    EXPECT_EQ(w->font().pixelSize(),
              font_height_px(c.font.points, screen->geometry().height(), millimetres))
        << c.name;
    EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(0, 0, 0)) << c.name;
    if (c.background) {
      const QPalette::ColorRole role =
          c.kind == ControlKind::edit || c.kind == ControlKind::combo_box ? QPalette::Base
                                                                          : QPalette::Window;
      EXPECT_EQ(w->palette().color(role), QColor(c.background->r, c.background->g, c.background->b))
          << c.name;
    }
    EXPECT_EQ(w->focusPolicy() != Qt::NoFocus, (c.flags & kTabStop) != 0) << c.name;
  }
  auto* edit = widget<QLineEdit>("EDIT1");
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_TRUE(edit->acceptDrops());
  EXPECT_EQ(edit->text(), QStringLiteral("ここへフォルダをドロップしてください"));
  EXPECT_FALSE(widget<QComboBox>("COMBO1")->lineEdit()->acceptDrops());
  EXPECT_FALSE(widget<QAbstractButton>("BUTTON1")->acceptDrops());
  EXPECT_TRUE(widget<QComboBox>("COMBO1")->isEditable());
}

// The example line runs wider than its box in the stand-in font: it is drawn narrower, so that it
// ends inside its box, nothing of it lands beside the box, and GROUP3's right edge stays whole.
TEST_F(QtFrontEnd, TheExampleLineStaysInsideItsBoxAndTheFrameStaysWhole) {
  const WindowDef& def = main_form();
  const ControlDef& text1 = def.controls[static_cast<std::size_t>(find_control(def, "TEXT1"))];
  const ControlDef& group3 = def.controls[static_cast<std::size_t>(find_control(def, "GROUP3"))];
  const QImage image = tk_.window_widget(main_)->grab().toImage();
  const QColor grey(192, 192, 192);
  const int edge = group3.x + group3.width;  // one past the frame's right edge
  int inked = 0;
  for (int y = text1.y; y < text1.y + text1.height; ++y) {
    for (int x = text1.x; x < text1.x + text1.width; ++x) inked += image.pixelColor(x, y) != grey;
    // The box's last column is clear: the text ends inside it, not cut off at its edge.
    for (int x = text1.x + text1.width - 1; x < edge - 2; ++x)
      EXPECT_EQ(image.pixelColor(x, y), grey)
          << "ink at the end of TEXT1's box or beside it at " << x << "," << y;
  }
  EXPECT_GT(inked, 200) << "TEXT1 is drawn";
  EXPECT_EQ(test::drawn_over(image, def), "");
}

TEST_F(QtFrontEnd, ClicksAndDropsBecomeEventsAndNothingElse) {
  QTest::mouseClick(widget<QAbstractButton>("BUTTON1"), Qt::LeftButton);
  QTest::mouseClick(widget<QAbstractButton>("RADIO2"), Qt::LeftButton);
  QTest::mouseClick(widget<QAbstractButton>("RADIO2"), Qt::LeftButton);
  drop_on(widget<QLineEdit>("EDIT1"), "/some/folder");
  EXPECT_EQ(events_.lines, (std::vector<std::string>{"BUTTON1 ON", "RADIO2 ON", "RADIO2 ON",
                                                     "EDIT1 DROPFILES /some/folder"}));
  EXPECT_TRUE(widget<QRadioButton>("RADIO2")->isChecked());  // a second click keeps it selected

  // Set by the program, a button changes alone and raises nothing.
  events_.lines.clear();
  tk_.set_checked(tk_.control(main_, "RADIO1"), true);
  EXPECT_TRUE(widget<QRadioButton>("RADIO1")->isChecked());
  EXPECT_TRUE(widget<QRadioButton>("RADIO2")->isChecked());
  QTest::mouseClick(widget<QAbstractButton>("RADIO3"), Qt::LeftButton);
  EXPECT_FALSE(widget<QRadioButton>("RADIO1")->isChecked());
  EXPECT_FALSE(widget<QRadioButton>("RADIO2")->isChecked());
  EXPECT_EQ(events_.lines, (std::vector<std::string>{"RADIO3 ON"}));
}

// The list opens at the item that the field shows, or at none when no item matches; opening it
// changes neither the field nor raises an event.
TEST_F(QtFrontEnd, ComboListOpensAtTheItemTheFieldShows) {
  const ControlRef combo1 = tk_.control(main_, "COMBO1");
  for (int i = 1; i <= 15; ++i) tk_.add_item(combo1, std::to_string(i));
  auto* combo = widget<QComboBox>("COMBO1");
  struct Case {
    std::string field;
    int want_row;
  };
  for (const Case& c : {Case{"5", 4}, Case{"15", 14}, Case{"20", -1}, Case{"1", 0}}) {
    tk_.set_text(combo1, c.field);
    events_.lines.clear();
    combo->showPopup();
    EXPECT_EQ(combo->view()->currentIndex().row(), c.want_row) << c.field;
    EXPECT_EQ(combo->currentText().toStdString(), c.field);
    combo->hidePopup();
    EXPECT_EQ(combo->currentText().toStdString(), c.field);
    EXPECT_TRUE(events_.lines.empty()) << c.field;
  }
}

// The program only reads what is dropped: whatever the source proposes, the folder box takes a
// drop as a copy, or a link where the source offers no copy, and refuses a move.
TEST_F(QtFrontEnd, ADropIsTakenAsACopyNeverAsAMove) {
  struct Case {
    Qt::DropActions offered;
    Qt::DropAction want;  // IgnoreAction: refused
  };
  const Case cases[] = {
      {Qt::CopyAction | Qt::MoveAction, Qt::CopyAction},
      {Qt::MoveAction | Qt::LinkAction, Qt::LinkAction},
      {Qt::MoveAction, Qt::IgnoreAction},
      {Qt::CopyAction, Qt::CopyAction},
  };
  QWidget* edit = widget<QLineEdit>("EDIT1");
  for (const Case& c : cases) {
    events_.lines.clear();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/some/folder"))});
    QDragEnterEvent enter(QPoint(5, 5), c.offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    EXPECT_EQ(enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction, c.want) << c.offered;
    QDropEvent drop(QPointF(5, 5), c.offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    EXPECT_EQ(drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction, c.want) << c.offered;
    EXPECT_EQ(events_.lines.size(), c.want == Qt::IgnoreAction ? 0U : 1U) << c.offered;
  }
}

TEST_F(QtFrontEnd, EnterClicksTheFocusedButton) {
  auto* quit = widget<QAbstractButton>("BUTTON2");
  quit->setFocus();
  QTest::keyClick(quit, Qt::Key_Return);
  QTest::keyClick(quit, Qt::Key_Space);
  EXPECT_EQ(events_.lines, (std::vector<std::string>{"BUTTON2 ON", "BUTTON2 ON"}));
}

TEST_F(QtFrontEnd, TabCycleRestsOnTheWindowItself) {
  FormWindow* window = tk_.window_widget(main_);
  window->activateWindow();
  window->setFocus();
  auto next = [&] {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                    Qt::Key_Tab);
    return focused();
  };
  std::vector<std::string> cycle;
  cycle.reserve(10);
  for (int i = 0; i < 10; ++i) cycle.push_back(next());
  EXPECT_EQ(cycle, (std::vector<std::string>{"EDIT1", "BUTTON1", "BUTTON2", "RADIO1", "RADIO2",
                                             "RADIO3", "COMBO1", "COMBO2", "window", "EDIT1"}));
  tk_.set_enabled(tk_.control(main_, "COMBO1"), false);
  tk_.set_enabled(tk_.control(main_, "COMBO2"), false);
  widget<QWidget>("RADIO3")->setFocus();
  EXPECT_EQ(next(), "window");
}

TEST_F(QtFrontEnd, MessageBoxesAndTheSaveDialogAreAnsweredAsAUserWould) {
  QString seen_text;
  QString seen_title;
  QMessageBox::Icon seen_icon = QMessageBox::NoIcon;
  answer_when_shown<QMessageBox>([&](QMessageBox* box) {
    seen_text = box->text();
    seen_title = box->windowTitle();
    seen_icon = box->icon();
    box->button(QMessageBox::Ok)->click();
  });
  tk_.message_box(main_, "フォルダが指定されていません", "エラー", Icon::exclamation);
  EXPECT_EQ(seen_text, QStringLiteral("フォルダが指定されていません"));
  EXPECT_EQ(seen_title, QStringLiteral("エラー"));
  EXPECT_EQ(seen_icon, QMessageBox::Warning);

  const test::TempFolder folder;
  ASSERT_EQ(::chdir(folder.str().c_str()), 0);
  QString start;
  QStringList filters;
  answer_when_shown<QFileDialog>([&](QFileDialog* dialog) {
    start = dialog->directory().absolutePath();
    filters = dialog->nameFilters();
    type_name_and_enter(dialog, QStringLiteral("result"));
  });
  const std::optional<std::string> chosen = tk_.save_dialog(main_, report_dialog());
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, folder.str() + "/result");  // no extension is added
  EXPECT_EQ(start.toStdString(), folder.str());
  EXPECT_EQ(filters, QStringList{QStringLiteral("テキストファイル(*.txt)")});
  answer_when_shown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  EXPECT_FALSE(tk_.save_dialog(main_, report_dialog()));
  ASSERT_EQ(::chdir("/"), 0);
}

// The save dialog and its questions speak Japanese whatever the locale: Qt's own translation is
// loaded. A name in a folder that does not exist is refused with Qt's warning and the dialog
// stays open; an existing file is replaced only after the overwrite question.
TEST_F(QtFrontEnd, TheSaveDialogSpeaksJapaneseAndRefusesAMissingFolder) {
  const test::TempFolder folder;
  folder.touch("kept.txt", "old");
  ASSERT_EQ(::chdir(folder.str().c_str()), 0);
  QString title;
  QString name_label;
  QString warning;
  QString question;
  bool stayed = false;
  answer_when_shown<QFileDialog>([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    name_label = dialog->labelText(QFileDialog::FileName);
    answer_when_shown<QMessageBox>([&](QMessageBox* box) {
      warning = box->text();
      press(box, QMessageBox::Ok);
    });
    type_name_and_enter(dialog, QStringLiteral("nosuchdir/gaps.txt"));
    stayed = dialog->isVisible();
    answer_when_shown<QMessageBox>([&](QMessageBox* box) {
      question = box->text();
      press(box, QMessageBox::Yes);
    });
    type_name_and_enter(dialog, QStringLiteral("kept.txt"));
  });
  const std::optional<std::filesystem::path> chosen = tk_.save_dialog(main_, report_dialog());
  ASSERT_EQ(::chdir("/"), 0);
  EXPECT_EQ(title.toStdString(), "名前を付けて保存");
  EXPECT_EQ(name_label.toStdString(), "ファイル名(&N):");
  EXPECT_TRUE(question.contains(QStringLiteral("kept.txt は既に存在します。")) &&
              question.contains(QStringLiteral("置き換えますか")))
      << question.toStdString();
  EXPECT_TRUE(stayed) << "the dialog took a name in a folder that does not exist";
  EXPECT_TRUE(warning.contains(QStringLiteral("nosuchdir")) &&
              warning.contains(QStringLiteral("ディレクトリが見つかりません")))
      << warning.toStdString();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, folder.path() / "kept.txt");
}

// Whether the dialog shows, anywhere, the words that a typed name is too long.
bool tells_too_long(const QFileDialog* dialog) {
  const QString words = QString::fromUtf8(texts::kNameTooLong.data(),
                                          static_cast<qsizetype>(texts::kNameTooLong.size()));
  const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
  return std::any_of(labels.begin(), labels.end(),
                     [&](const QLabel* l) { return l->isVisible() && l->text() == words; });
}

// A name with a part longer than the file system takes (255 bytes) is refused with a word of
// why beneath it, whether Qt greys 保存 out for it (more than 255 characters) or not (fewer
// characters, more bytes); the dialog stays open, and a name that fits is taken.
TEST_F(QtFrontEnd, TheSaveDialogSaysWhyANameIsTooLong) {
  const test::TempFolder folder;
  ASSERT_EQ(::chdir(folder.str().c_str()), 0);
  struct Case {
    QString name;
    bool too_long;
  };
  const QString kana(86, QChar(0x3042));  // 258 bytes in UTF-8
  const std::vector<Case> cases{
      {QString(256, u'a'), true},
      {kana, true},
      {QString(256, u'b') + QStringLiteral("/gaps.txt"), true},
      {kana.left(85), false},
      {QString(255, u'c'), false},
  };
  for (const Case& c : cases) {
    bool told = false;
    bool stayed = false;
    answer_when_shown<QFileDialog>([&](QFileDialog* dialog) {
      auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(field, nullptr) << "Qt's dialog has changed its parts";
      QTest::mouseClick(field, Qt::LeftButton);
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      for (const QChar ch : c.name) {
        if (ch.unicode() < 0x80) {
          QTest::keyClick(field, ch.toLatin1());
        } else {
          // Kana come from an input method, as a Japanese user types them.
          QInputMethodEvent composed;
          composed.setCommitString(QString(ch));
          QApplication::sendEvent(field, &composed);
        }
      }
      if (QApplication::activePopupWidget() != nullptr) {
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
      }
      QTest::keyClick(field, Qt::Key_Return);
      told = tells_too_long(dialog);
      stayed = dialog->isVisible();
      if (stayed) dialog->reject();
    });
    const std::optional<std::filesystem::path> chosen = tk_.save_dialog(main_, report_dialog());
    const std::string name = c.name.toStdString();
    EXPECT_EQ(told, c.too_long) << name;
    EXPECT_EQ(stayed, c.too_long) << name;
    if (!c.too_long) {
      EXPECT_EQ(chosen, folder.path() / name) << name;
    }
  }
  ASSERT_EQ(::chdir("/"), 0);
}

// Once a folder's entries are in, every column of the dialog is as wide as what it shows, and
// the dialog is wide enough for all of them: nothing is cut off.
TEST_F(QtFrontEnd, TheSaveDialogShowsItsColumnsWhole) {
  const test::TempFolder folder;
  folder.touch("a-report-with-a-long-name.txt", "x");
  ASSERT_EQ(::chdir(folder.str().c_str()), 0);
  std::vector<std::string> cut;
  answer_when_shown<QFileDialog>([&](QFileDialog* dialog) {
    auto* entries = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_TRUE(entries != nullptr && places != nullptr) << "Qt's dialog has changed its parts";
    auto what_is_cut = [&] {
      std::vector<std::string> found;
      if (entries->model()->rowCount(entries->rootIndex()) == 0) found.emplace_back("no entries");
      const QAbstractItemView* items = entries;
      const QHeaderView* header = entries->header();
      int total = 0;
      for (int i = 0; i < header->count(); ++i) {
        if (header->sectionSize(i) < items->sizeHintForColumn(i))
          found.push_back("column " + std::to_string(i));
        total += header->sectionSize(i);
      }
      if (total > entries->viewport()->width()) found.emplace_back("the columns together");
      const QAbstractItemView* place_items = places;
      if (places->viewport()->width() < place_items->sizeHintForColumn(0))
        found.emplace_back("the places");
      return found;
    };
    // The entries arrive, and the dialog is laid out again, a moment after it is up.
    QDeadlineTimer deadline(test::wait_deadline());
    while (!(cut = what_is_cut()).empty() && !deadline.hasExpired()) QTest::qWait(10);
    dialog->reject();
  });
  EXPECT_FALSE(tk_.save_dialog(main_, report_dialog()));
  ASSERT_EQ(::chdir("/"), 0);
  EXPECT_EQ(cut, std::vector<std::string>{});
}

// Qt reads a typed name with a double quote as a list of quoted names; the dialog takes it as
// one name, asks before replacing that file and refuses it where its folder does not exist.
TEST_F(QtFrontEnd, TheSaveDialogTakesATypedNameWithAQuoteAsOneName) {
  const test::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "a\"b");
  folder.touch("a\"b/kept.txt", "old");
  ASSERT_EQ(::chdir(folder.str().c_str()), 0);
  QString warning;
  QString question;
  bool stayed = false;
  answer_when_shown<QFileDialog>([&](QFileDialog* dialog) {
    answer_when_shown<QMessageBox>([&](QMessageBox* box) {
      warning = box->text();
      press(box, QMessageBox::Ok);
    });
    type_name_and_enter(dialog, QString::fromStdString(folder.str() + "/n\"o/gaps.txt"));
    stayed = dialog->isVisible();
    answer_when_shown<QMessageBox>([&](QMessageBox* box) {
      question = box->text();
      press(box, QMessageBox::Yes);
    });
    type_name_and_enter(dialog, QStringLiteral("a\"b/kept.txt"));
  });
  const std::optional<std::filesystem::path> chosen = tk_.save_dialog(main_, report_dialog());
  ASSERT_EQ(::chdir("/"), 0);
  EXPECT_TRUE(stayed) << "the dialog took a name in a folder that does not exist";
  EXPECT_TRUE(warning.contains(QStringLiteral("n\"o"))) << warning.toStdString();
  EXPECT_TRUE(question.contains(QStringLiteral("kept.txt"))) << question.toStdString();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, folder.path() / "a\"b" / "kept.txt");
}

// Qt's file dialog keeps a history of folders in the user's settings; the program writes nothing
// but qvn.ini and the report.
TEST_F(QtFrontEnd, TheSaveDialogWritesNoSettingsOfItsOwn) {
  const std::filesystem::path config =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
  answer_when_shown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  EXPECT_FALSE(tk_.save_dialog(main_, report_dialog()));
  EXPECT_FALSE(std::filesystem::exists(config / "QtProject.conf")) << config;
}

// A key held down since before the box opened (its auto-repeat) must not close the box: only a
// key pressed while the box is up answers it, as a click on OK does.
TEST_F(QtFrontEnd, AKeyHeldFromBeforeTheBoxDoesNotCloseIt) {
  bool stayed = false;
  bool closed = false;
  answer_when_shown<QMessageBox>([&](QMessageBox* box) {
    QWidget* target = box->focusWidget() != nullptr ? box->focusWidget() : box;
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(target, &release);
    }
    stayed = box->isVisible();
    QTest::keyClick(target, Qt::Key_Escape);
    closed = !box->isVisible();
    if (!closed) box->button(QMessageBox::Ok)->click();
  });
  tk_.message_box(main_, "該当ファイルがありません", "報告", Icon::information);
  EXPECT_TRUE(stayed) << "an auto-repeated key closed the box";
  EXPECT_TRUE(closed) << "a fresh Escape did not close the box";
}

// A key held down since before the save dialog came up answers nothing: a held Return saves no
// preset, a held Escape cancels nothing; keys pressed in the dialog then act as usual.
TEST_F(QtFrontEnd, AKeyHeldFromBeforeTheSaveDialogDoesNotAnswerIt) {
  const test::TempFolder folder;
  ASSERT_EQ(::chdir(folder.str().c_str()), 0);
  struct Case {
    Qt::Key held;
    Repeat how;
    bool save;  // then a name is typed and Enter pressed; otherwise Escape
  };
  for (const Case c :
       {Case{Qt::Key_Return, Repeat::flagged, true}, Case{Qt::Key_Escape, Repeat::flagged, false},
        Case{Qt::Key_Return, Repeat::unflagged, true},
        Case{Qt::Key_Escape, Repeat::unflagged, false}}) {
    bool stayed = false;
    answer_when_shown<QFileDialog>([&](QFileDialog* dialog) {
      hold_key(dialog, c.held, std::chrono::milliseconds(300), false, c.how);
      stayed = dialog->isVisible();
      if (!stayed) return;
      if (c.save) return type_name_and_enter(dialog, QStringLiteral("typed.txt"));
      QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    });
    const std::optional<std::filesystem::path> chosen = tk_.save_dialog(main_, report_dialog());
    EXPECT_TRUE(stayed) << "a held key answered the dialog: " << c.held << " "
                        << static_cast<int>(c.how);
    EXPECT_EQ(chosen, c.save ? std::optional(folder.path() / "typed.txt") : std::nullopt) << c.held;
  }
  ASSERT_EQ(::chdir("/"), 0);
}

// Tab held down on a control moves the focus one step: its auto-repeat does nothing.
TEST_F(QtFrontEnd, HoldingTabMovesTheFocusOneStep) {
  FormWindow* window = tk_.window_widget(main_);
  for (const Repeat how : {Repeat::flagged, Repeat::unflagged}) {
    QTest::mouseClick(widget<QLineEdit>("EDIT1"), Qt::LeftButton);
    ASSERT_EQ(focused(), "EDIT1");
    hold_key(window, Qt::Key_Tab, std::chrono::milliseconds(1500), true, how);
    EXPECT_EQ(focused(), "BUTTON1") << static_cast<int>(how);
  }
}

// The value typed into a position box is the value used; the list completes nothing.
TEST_F(QtFrontEnd, APositionIsTakenAsTyped) {
  const ControlRef combo2 = tk_.control(main_, "COMBO2");
  for (int i = 5; i <= 10; ++i) tk_.add_item(combo2, std::to_string(i));
  tk_.set_text(combo2, "5");
  QTest::mouseClick(widget<QAbstractButton>("RADIO3"), Qt::LeftButton);
  QTest::mouseClick(widget<QComboBox>("COMBO2")->lineEdit(), Qt::LeftButton);
  ASSERT_EQ(focused(), "COMBO2");
  QTest::keyClick(main_window(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(main_window(), '1');
  QTest::keyClick(main_window(), Qt::Key_Tab);
  EXPECT_EQ(focused(), "window");
  EXPECT_EQ(tk_.text(combo2), "1");
}

// No list item is selected at start: Down in the field picks the list's first item, as it does
// in a combo box whose list nobody has chosen from.
TEST_F(QtFrontEnd, NoListItemIsSelectedAtStart) {
  const ControlRef combo1 = tk_.control(main_, "COMBO1");
  for (int i = 1; i <= 15; ++i) tk_.add_item(combo1, std::to_string(i));
  tk_.set_text(combo1, "5");
  auto* combo = widget<QComboBox>("COMBO1");
  EXPECT_EQ(combo->currentIndex(), -1);
  QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
  QTest::keyClick(main_window(), Qt::Key_End);
  QTest::keyClick(main_window(), Qt::Key_Down);
  EXPECT_EQ(tk_.text(combo1), "1");
}

// EDIT1 keeps its selection shown when the focus moves on.
TEST_F(QtFrontEnd, TheFolderBoxKeepsItsSelectionShown) {
  tk_.set_text(tk_.control(main_, "EDIT1"), "/home/someone/scans/2026");
  auto* edit = widget<QLineEdit>("EDIT1");
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClick(main_window(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(main_window(), Qt::Key_Tab);
  ASSERT_EQ(focused(), "BUTTON1");
  const QImage image = tk_.window_widget(main_)->grab().toImage();
  const QColor highlight = edit->palette().color(QPalette::Active, QPalette::Highlight);
  int selected = 0;
  const QRect box = edit->geometry();
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) selected += image.pixelColor(x, y) == highlight;
  }
  EXPECT_GT(selected, 100) << "no selection is shown in EDIT1";
}

// A drop is read once: where its source has gone after that read, the path read is still
// taken; a drop that yields no local path at all is refused and raises nothing.
TEST_F(QtFrontEnd, ADropIsReadOnce) {
  QWidget* edit = widget<QLineEdit>("EDIT1");
  struct Case {
    int reads;  // how many reads the source answers
    std::vector<std::string> want;
  };
  for (const Case& c : {Case{1, {"EDIT1 DROPFILES /some/folder"}}, Case{0, {}}}) {
    events_.lines.clear();
    QMimeData offered;
    offered.setUrls({QUrl::fromLocalFile(QStringLiteral("/some/folder"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    FadingData dropped(QStringLiteral("/some/folder"), c.reads);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    EXPECT_EQ(drop.isAccepted(), c.reads > 0) << c.reads;
    EXPECT_EQ(events_.lines, c.want) << c.reads;
  }
}

// GROUP3 has no caption; its top edge stands where the classic group box draws it, 6 pixels
// below the box's top (rows 62 and 63 of the client at x = 100), clear of GROUP2's bottom edge.
TEST_F(QtFrontEnd, GroupThreesTopEdgeStandsWhereTheClassicBoxDrawsIt) {
  const QImage image = tk_.window_widget(main_)->grab().toImage();
  const QColor grey(192, 192, 192);
  std::string rows;
  for (int y = 52; y < 66; ++y) rows += image.pixelColor(100, y) == grey ? '.' : '#';
  EXPECT_EQ(rows, "..##......##..") << "rows 52 to 65 at x = 100, # drawn";
}

// The text keeps its size beside the controls whatever the scale factor: a label's glyphs fill
// most of its box's height (run at a scale factor of 2 with a font resolution of 144 too).
TEST_F(QtFrontEnd, TheTextIsAsLargeAsTheControls) {
  const QImage image = tk_.window_widget(main_)->grab().toImage();
  const QRect box = widget<QLabel>("TEXT3")->geometry();
  const int rows = inked_rows(image, box, QColor(192, 192, 192));
  EXPECT_GE(rows, qRound(box.height() * image.devicePixelRatio() / 2))
      << "at a device pixel ratio of " << image.devicePixelRatio();
}

// Whatever goes, a box, the save dialog or the progress window, the main window takes the
// activation back, and the keyboard works on it at once: Tab goes to EDIT1.
TEST_F(QtFrontEnd, TheMainWindowIsActiveAgainWhenAnotherWindowGoes) {
  const test::TempFolder folder;
  ASSERT_EQ(::chdir(folder.str().c_str()), 0);
  const std::vector<std::pair<const char*, std::function<void()>>> goes = {
      {"a message box",
       [&] {
         answer_when_shown<QMessageBox>(
             [](QMessageBox* box) { QTest::keyClick(box->windowHandle(), Qt::Key_Return); });
         tk_.message_box(main_, "処理が完了しました", "報告", Icon::information);
       }},
      {"the save dialog",
       [&] {
         answer_when_shown<QFileDialog>(
             [](QFileDialog* dialog) { QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape); });
         EXPECT_FALSE(tk_.save_dialog(main_, report_dialog()));
       }},
      {"the progress window",
       [&] {
         CreateFailure failure = CreateFailure::none;
         const WindowId progress = tk_.create_window(progress_form(), failure);
         ASSERT_TRUE(QTest::qWaitFor([&] {
           return QApplication::activeWindow() == tk_.window_widget(progress);
         })) << "the progress window was not activated";
         tk_.close_window(progress);
         tk_.pump();
       }},
  };
  for (const auto& [what, go] : goes) {
    go();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == tk_.window_widget(main_); }, 5000))
        << "no window is active after " << what;
    EXPECT_EQ(focused(), "window") << what;
    // Stamped by the test's own clock: QTest's, in whole milliseconds, can give this Tab the
    // time of the last one's key-up, which the program rightly takes for an auto-repeat.
    click_key(tk_.window_widget(main_), Qt::Key_Tab);
    EXPECT_EQ(focused(), "EDIT1") << what;
  }
  ASSERT_EQ(::chdir("/"), 0);
}

// The run keeps clicks and keys from the controls itself: a grab of the pointer would keep the
// window manager's close box from the user too.
TEST_F(QtFrontEnd, ARunHoldsTheMouseAndThePointer) {
  FormWindow* window = tk_.window_widget(main_);
  tk_.set_busy(main_, true);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(window->cursor().shape(), Qt::WaitCursor);
  QTest::mouseClick(widget<QAbstractButton>("BUTTON1"), Qt::LeftButton);
  QTest::keyClick(widget<QAbstractButton>("BUTTON1"), Qt::Key_Space);
  EXPECT_TRUE(events_.lines.empty());
  tk_.set_busy(main_, false);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
  QTest::mouseClick(widget<QAbstractButton>("BUTTON1"), Qt::LeftButton);
  EXPECT_FALSE(events_.lines.empty()) << "a click after the run did not reach 開始";
}

TEST_F(QtFrontEnd, CopyPutsTheWindowsBackgroundOnTheClipboard) {
  ASSERT_EQ(tk_.copy_window_image(main_), ClipboardFailure::none);
  const QImage image = QGuiApplication::clipboard()->image();
  EXPECT_EQ(image.size(), QSize(399, 247));
  EXPECT_EQ(image.pixelColor(200, 36), QColor(192, 192, 192)) << "no control is in the image";
}

TEST_F(QtFrontEnd, ProgressWindowIsClosedAtTheNextPump) {
  CreateFailure failure = CreateFailure::none;
  const WindowId progress = tk_.create_window(progress_form(), failure);
  FormWindow* w = tk_.window_widget(progress);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->size(), QSize(158, 85));
  // Its window text is FORM2, which no title bar ever shows.
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("FORM2"));
  tk_.close_window(progress);
  EXPECT_NE(tk_.window_widget(progress), nullptr);
  tk_.pump();
  EXPECT_EQ(tk_.window_widget(progress), nullptr);
  tk_.close_window(progress);  // a window that has gone: nothing happens
  tk_.pump();
}

}  // namespace

// A whole check run on the real widgets: drop, 開始, the save dialog, the message, 終了. The
// folder, スキャン, is shown as it is named and written to the report in code page 932.
TEST(QtProgram, FromDropToReport) {
  const test::TempFolder home;
  home.touch("qvn.ini", std::string(" 1 ,\"\", 5 , 5 ,\x1A"));
  const std::filesystem::path scans =
      home.path() / "\xE3\x82\xB9\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3";
  std::filesystem::create_directory(scans);
  for (const char* name : {"p1.jpg", "p2.jpg", "p5.jpg"})
    std::fclose(std::fopen((scans / name).c_str(), "wb"));
  ASSERT_EQ(::chdir(home.str().c_str()), 0);

  QtToolkit tk;
  PosixFileSystem fs;
  std::vector<std::function<bool()>> steps;  // each returns true once done
  auto button = [&](const char* name) {
    return qobject_cast<QAbstractButton*>(tk.control_widget(tk.control(0, name)));
  };
  steps.emplace_back([&] {
    if (tk.window_widget(0) == nullptr) return false;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(scans.string()))});
    QWidget* edit = tk.control_widget(tk.control(0, "EDIT1"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    return true;
  });
  steps.emplace_back([&] {
    const QString shown =
        qobject_cast<QLineEdit*>(tk.control_widget(tk.control(0, "EDIT1")))->text();
    if (shown == QStringLiteral("ここへフォルダをドロップしてください")) return false;
    EXPECT_EQ(shown, QString::fromStdString(home.str()) + QStringLiteral("/スキャン"));
    button("BUTTON1")->click();
    return true;
  });
  steps.emplace_back([&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return false;
    type_name_and_enter(dialog, QStringLiteral("scan-gaps.txt"));
    return true;
  });
  steps.emplace_back([&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return false;
    EXPECT_EQ(box->text(), QStringLiteral("処理が完了しました"));
    box->button(QMessageBox::Ok)->click();
    return true;
  });
  steps.emplace_back([&] {
    if (QApplication::activeModalWidget() != nullptr) return false;
    button("BUTTON2")->click();
    return true;
  });
  std::size_t next = 0;
  QTimer driver;
  const QDeadlineTimer deadline(test::wait_deadline());
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (next < steps.size() && steps[next]()) ++next;
    if (next == steps.size() || !deadline.hasExpired()) return;
    // Gives up: the step failed, and closing the windows lets the program end.
    ADD_FAILURE() << "step " << next << " never came about";
    driver.stop();
    QApplication::closeAllWindows();
  });
  driver.start(20);
  EXPECT_EQ(run_program(tk, fs, {"quorvane.EXE"}), kExitOk);
  EXPECT_EQ(next, steps.size());
  EXPECT_EQ(test::read_bytes(home.path() / "scan-gaps.txt"),
            home.str() + "/\x83\x58\x83\x4C\x83\x83\x83\x93\r\n 3 \r\n 4 \r\n\x1A");
  EXPECT_EQ(test::read_bytes(home.path() / "qvn.ini"), " 1 ,\"" + home.str() + "/\", 5 , 5 ,\x1A");
  ASSERT_EQ(::chdir("/"), 0);
}

}  // namespace qvn
