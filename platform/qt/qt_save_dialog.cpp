#include "platform/qt/qt_save_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QTreeView>
#include <algorithm>

namespace qvn {
namespace {

QString utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

SaveDialog::SaveDialog(QWidget* parent, const SaveDialogDef& def)
    : QFileDialog(parent, utf8(def.title_utf8), QDir::currentPath(),
                  utf8(def.filter_description_utf8)),
      path_must_exist_(def.path_must_exist) {
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setOption(QFileDialog::DontConfirmOverwrite, !def.overwrite_prompt);
  setDefaultSuffix(utf8(def.default_extension));
  selectFile(utf8(def.preset_name));
  setWindowModality(Qt::ApplicationModal);
  // A folder's entries arrive after the dialog is up; their columns are fitted as they come.
  if (auto* model = findChild<QFileSystemModel*>()) {
    connect(model, &QFileSystemModel::directoryLoaded, this, [this] { fit_columns(); });
  }
}

void SaveDialog::fit_columns() {
  if (auto* places = findChild<QListView*>(QStringLiteral("sidebar"))) {
    const QAbstractItemView* items = places;
    places->setMinimumWidth(items->sizeHintForColumn(0) + 2 * places->frameWidth());
  }
  auto* entries = findChild<QTreeView*>(QStringLiteral("treeView"));
  if (entries == nullptr) return;
  const QAbstractItemView* items = entries;
  QHeaderView* header = entries->header();
  int wanted = 0;
  for (int i = 0; i < header->count(); ++i) {
    if (header->isSectionHidden(i)) continue;
    header->resizeSection(i, std::max({header->sectionSize(i), header->sectionSizeHint(i),
                                       items->sizeHintForColumn(i)}));
    wanted += header->sectionSize(i);
  }
  const int short_by = wanted - entries->viewport()->width();
  if (short_by > 0) resize(width() + short_by, height());
}

void SaveDialog::accept() {
  const QStringList chosen = selectedFiles();
  if (path_must_exist_ && !chosen.isEmpty()) {
    const QFileInfo file(chosen.front());
    if (!file.isDir() && !QFileInfo(file.absolutePath()).isDir()) {
      // Qt's own words, as the dialog's other questions are.
      const QString text = QCoreApplication::translate(
          "QFileDialog",
          "%1\nDirectory not found.\nPlease verify the correct directory name was given.");
      QMessageBox::warning(this, windowTitle(), text.arg(file.absolutePath()));
      return;
    }
  }
  QFileDialog::accept();
}

}  // namespace qvn
