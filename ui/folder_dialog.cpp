#include "ui/folder_dialog.h"

#include <QFileDialog>
#include <QUrl>

namespace vellorin::ui {

QString LocalFolderOf(const QUrl& chosen) {
  return chosen.isLocalFile() ? chosen.toLocalFile() : QString();
}

QString BrowseForFolder(QWidget* owner, const QString& prompt) {
  // No folder is preselected; offering only "file" keeps the choice local
  // where the chooser honours it, and LocalFolderOf drops any other.
  return LocalFolderOf(QFileDialog::getExistingDirectoryUrl(
      owner, prompt, QUrl(), QFileDialog::ShowDirsOnly, QStringList{QStringLiteral("file")}));
}

}  // namespace vellorin::ui
