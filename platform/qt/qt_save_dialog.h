// The save dialog on Qt: Qt's own file dialog set up from the definition, which refuses a name in
// a folder that does not exist where the definition asks for that, and is wide enough to show
// its columns whole. Only the Qt front end includes this.
#pragma once

#include <QFileDialog>

#include "platform/window_def.h"

namespace qvn {

class SaveDialog final : public QFileDialog {
 public:
  SaveDialog(QWidget* parent, const SaveDialogDef& def);

  // Refuses, with Qt's own warning, a name whose folder does not exist; the dialog stays open.
  void accept() override;

 private:
  // Each column as wide as what it shows, and the dialog widened to hold them all.
  void fit_columns();

  bool path_must_exist_;
};

}  // namespace qvn
