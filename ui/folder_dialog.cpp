#include "ui/folder_dialog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QUrl>

namespace vellorin::ui {
namespace {

// Qt's own picker (where the desktop offers none) sizes its size, type and
// date columns for short English samples; a Russian header or a date in the
// user's format would be cut. Those columns follow their contents instead.
void FitColumnsToContents(QFileDialog& dialog) {
  auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (tree == nullptr) return;  // the desktop's own chooser
  for (int column = 1; column < tree->header()->count(); ++column) {
    tree->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

}  // namespace

QString LocalFolderOf(const QUrl& chosen) {
  return chosen.isLocalFile() ? chosen.toLocalFile() : QString();
}

QString BrowseForFolder(QWidget* owner, const QString& prompt) {
  // No folder is preselected; offering only "file" keeps the choice local
  // where the chooser honours it, and LocalFolderOf drops any other.
  QFileDialog dialog(owner, prompt);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setSupportedSchemes({QStringLiteral("file")});
  // Once shown: Qt's own picker makes its widgets only then.
  QMetaObject::invokeMethod(
      &dialog, [&dialog] { FitColumnsToContents(dialog); }, Qt::QueuedConnection);
  if (dialog.exec() != QDialog::Accepted) return QString();
  return LocalFolderOf(dialog.selectedUrls().value(0));
}

}  // namespace vellorin::ui
