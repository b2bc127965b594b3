#include "platform/qt/qt_save_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTreeView>
#include <algorithm>

namespace qvn {
namespace {

QString utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The longest name of one file or folder that Linux's file systems take, in bytes: Qt's dialog
// counts characters, so a Japanese name of a hundred would pass it and fail to open.
constexpr qsizetype kLongestNameBytes = 255;

bool has_long_part(const QString& typed) {
  const QStringList parts = typed.split(u'/');
  return std::any_of(parts.begin(), parts.end(), [](const QString& part) {
    return QFile::encodeName(part).size() > kLongestNameBytes;
  });
}

// Started from the desktop menu, the program runs in its hidden settings folder; while no report
// folder has moved it from there, the documents folder that the launcher names is the start.
QString start_folder() {
  const QString here = QDir::currentPath();
  const QString settings = qEnvironmentVariable("QUORVANE_SETTINGS_FOLDER");
  const QString documents = qEnvironmentVariable("QUORVANE_DOCUMENTS");
  const bool in_settings =
      !settings.isEmpty() && QFileInfo(settings).canonicalFilePath() == QDir(here).canonicalPath();
  return in_settings && QFileInfo(documents).isDir() ? documents : here;
}

}  // namespace

SaveDialog::SaveDialog(QWidget* parent, const SaveDialogDef& def)
    : QFileDialog(parent, utf8(def.title_utf8), start_folder(), utf8(def.filter_description_utf8)),
      path_must_exist_(def.path_must_exist) {
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setOption(QFileDialog::DontConfirmOverwrite, !def.overwrite_prompt);
  setDefaultSuffix(utf8(def.default_extension));
  selectFile(utf8(def.preset_name));
  setWindowModality(Qt::ApplicationModal);
  // Qt greys 保存 out for a name too long, without a word; the word comes beneath the name.
  auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* grid = qobject_cast<QGridLayout*>(layout());
  if (name != nullptr && grid != nullptr) {
    too_long_ = new QLabel(utf8(def.name_too_long_utf8), this);
    too_long_->hide();
    grid->addWidget(too_long_, grid->rowCount(), 1);
    connect(name, &QLineEdit::textChanged, this,
            [this](const QString& typed) { tell_long_name(typed); });
  }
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

bool SaveDialog::tell_long_name(const QString& typed) {
  const bool too_long = has_long_part(typed);
  if (too_long_ != nullptr) too_long_->setVisible(too_long);
  return too_long;
}

void SaveDialog::accept() {
  const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (name != nullptr && tell_long_name(name->text())) return;
  if (name != nullptr && name->text().contains(u'"')) return accept_quoted(name->text());
  const QStringList chosen = selectedFiles();
  if (path_must_exist_ && !chosen.isEmpty()) {
    const QFileInfo file(chosen.front());
    if (!file.isDir() && !QFileInfo(file.absolutePath()).isDir()) return refuse_folder(file);
  }
  QFileDialog::accept();
}

void SaveDialog::accept_quoted(const QString& typed) {
  QString path = directory().absoluteFilePath(typed);
  if (QFileInfo(path).suffix().isEmpty() && !defaultSuffix().isEmpty()) {
    path += u'.' + defaultSuffix();
  }
  const QFileInfo file(path);
  if (file.isDir()) {
    setDirectory(path);
    return;
  }
  if (path_must_exist_ && !QFileInfo(file.absolutePath()).isDir()) return refuse_folder(file);
  if (file.exists() && !may_replace(file)) return;
  quoted_choice_ = file.absoluteFilePath();
  // Past QFileDialog's own accept, which would split the quoted name again.
  QDialog::accept();  // NOLINT(bugprone-parent-virtual-call)
}

void SaveDialog::refuse_folder(const QFileInfo& file) {
  // Qt's own words, as the dialog's other questions are.
  const QString text = QCoreApplication::translate(
      "QFileDialog",
      "%1\nDirectory not found.\nPlease verify the correct directory name was given.");
  QMessageBox::warning(this, windowTitle(), text.arg(file.absolutePath()));
}

bool SaveDialog::may_replace(const QFileInfo& file) {
  if (testOption(QFileDialog::DontConfirmOverwrite)) return true;
  const QString text =
      QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
  return QMessageBox::warning(this, windowTitle(), text.arg(file.fileName()),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) == QMessageBox::Yes;
}

QString SaveDialog::chosen_file() const {
  if (!quoted_choice_.isEmpty()) return quoted_choice_;
  const QStringList chosen = selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.front();
}

}  // namespace qvn
