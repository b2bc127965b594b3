// The toolkit seam on Qt 6 Widgets, for Linux. It realises the window definitions at their pixel
// positions with no layout manager; Qt signals only queue events. Where it differs from Windows:
// X11 draws the frame, so the client area is given the size the classic frame would leave; the
// window menu's extra item is a context menu on the window's background; the pop-up draws its
// own border; a label whose text runs wider than its box in the stand-in font is drawn narrower
// (a horizontal stretch of the font); Qt's own texts are loaded in Japanese. Needs a QApplication.
#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <vector>

#include "platform/qt/qt_widgets.h"
#include "platform/toolkit_core.h"

namespace qvn {

class QtToolkit final : public QObject, public ToolkitCore {
 public:
  QtToolkit();
  ~QtToolkit() override;
  QtToolkit(const QtToolkit&) = delete;
  QtToolkit& operator=(const QtToolkit&) = delete;

  WindowId create_window(const WindowDef& def, CreateFailure& failure) override;
  void close_window(WindowId window) override;
  void set_text(ControlRef control, std::string_view text_utf8) override;
  std::string text(ControlRef control) override;
  void set_enabled(ControlRef control, bool enabled) override;
  void set_checked(ControlRef control, bool checked) override;
  bool checked(ControlRef control) override;
  void clear_items(ControlRef control) override;
  void add_item(ControlRef control, std::string_view text_utf8) override;
  void set_busy(WindowId window, bool busy) override;
  ClipboardFailure copy_window_image(WindowId window) override;
  void pump() override;
  void wait() override;
  bool main_window_closed() override;

  // For the front end's own tests: the realised widgets.
  FormWindow* window_widget(WindowId window) const;
  QWidget* control_widget(ControlRef control) const;

 protected:
  void show_message_box(WindowId owner, std::string_view text_utf8, std::string_view caption_utf8,
                        Icon icon) override;
  std::optional<std::filesystem::path> show_save_dialog(WindowId owner,
                                                        const SaveDialogDef& def) override;
  const WindowDef& definition(WindowId window) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Window {
    const WindowDef* def = nullptr;
    QPointer<FormWindow> widget;
    std::vector<QWidget*> controls;
  };

  void make_control(Window& w, const ControlDef& def, int index, int inset_px);
  static void click_radio(Window& w, int index);
  void finish_closes();
  QWidget* parent_for(WindowId owner) const;

  // A key's last key-up.
  struct Release {
    int key;
    quint64 at;  // the event's time stamp
  };
  bool repeats(const QKeyEvent& key);
  Release& release_of(int key);
  bool stale_key(const QWidget* widget, const QKeyEvent& key, bool repeat);
  void take_activation(QWidget* window);

  std::vector<Window> windows_;
  std::vector<WindowId> closing_;
  QPointer<QWidget> keys_window_;  // the modal window that the keys below went down in
  std::vector<int> fresh_keys_;
  std::vector<Release> released_;  // each key's last key-up
  QTranslator qt_texts_;           // Qt's own texts in Japanese
};

}  // namespace qvn
