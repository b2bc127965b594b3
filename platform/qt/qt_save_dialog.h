// The save dialog on Qt: Qt's own file dialog set up from the definition, which refuses a name in
// a folder that does not exist where the definition asks for that, says so beneath the name
// where a part of it is longer than a file system takes, and is wide enough to show its columns
// whole. Only the Qt front end includes this.
#pragma once

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include "platform/window_def.h"

namespace qvn {

class SaveDialog final : public QFileDialog {
 public:
  SaveDialog(QWidget* parent, const SaveDialogDef& def);

  // Refuses, with Qt's own warning, a name whose folder does not exist; the dialog stays open.
  void accept() override;
  // The file the user chose, once the dialog has been accepted.
  QString chosen_file() const;

 private:
  // Qt reads a typed text that holds a double quote as a list of quoted names; this program
  // takes it as one name, as the Windows dialog does.
  void accept_quoted(const QString& typed);
  // Qt's own warning that the file's folder does not exist; the dialog stays open.
  void refuse_folder(const QFileInfo& file);
  // Qt's own question before an existing file is replaced; true to go on.
  bool may_replace(const QFileInfo& file);
  // Each column as wide as what it shows, and the dialog widened to hold them all.
  void fit_columns();
  // Shows beneath the name field whether the typed name is too long; true when it is.
  bool tell_long_name(const QString& typed);

  bool path_must_exist_;
  QString quoted_choice_;
  QLabel* too_long_ = nullptr;
};

}  // namespace qvn
