// What every front end does alike, done once: a control found by name, a user action handed on
// to the program, and the mouse let go around a modal call while a run holds it. A front end
// derives from it, says which definition each of its windows was made from, and implements what
// is native; the optional parts are left empty. Depends on the toolkit seam only.
#pragma once

#include <memory>
#include <string_view>

#include "platform/toolkit.h"

namespace qvn {

class ToolkitCore : public Toolkit {
 public:
  void set_events(ToolkitEvents* sink) final { sink_ = sink; }
  ControlRef control(WindowId window, std::string_view name) final;

 protected:
  // The definition the window was made from.
  virtual const WindowDef& definition(WindowId window) const = 0;

  // Hands one user action on to the program.
  void post(WindowId window, std::string_view control, std::string_view event,
            std::unique_ptr<Drop> drop = nullptr);
  // How many actions have been handed on so far.
  int posted() const { return posted_; }

  // Whether a run holds the mouse; set_busy records it.
  bool busy() const { return busy_; }
  void record_busy(bool busy) { busy_ = busy; }

  // For the length of a modal call on the owner's behalf: a box or a dialog needs the mouse,
  // so while a run holds it, it is let go and then held again.
  class ModalMouse {
   public:
    ModalMouse(ToolkitCore& core, WindowId owner);
    ~ModalMouse();
    ModalMouse(const ModalMouse&) = delete;
    ModalMouse& operator=(const ModalMouse&) = delete;

   private:
    ToolkitCore& core_;
    WindowId owner_;
    bool held_;
  };
  virtual void release_mouse(WindowId /*owner*/) {}
  virtual void hold_mouse(WindowId /*owner*/) {}

 private:
  ToolkitEvents* sink_ = nullptr;
  int posted_ = 0;
  bool busy_ = false;
};

}  // namespace qvn
