#include "ui/qt/folder_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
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

std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* owner, const QString& prompt,
                                              const QString& start) {
  // Offering only "file" keeps the choice local where the chooser honours
  // it, and LocalFolderOf drops any other.
  auto dialog = std::make_unique<QFileDialog>(owner, prompt);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  dialog->setSupportedSchemes({QStringLiteral("file")});
  if (!start.isEmpty() && QFileInfo(start).isDir()) dialog->setDirectory(start);
  // Qt's own picker is larger than a small screen; it is resizable and lays
  // itself out in what it gets.
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QSize room = screen->availableSize() * 9 / 10;
    dialog->resize(
        dialog->sizeHint().boundedTo(room).expandedTo(dialog->minimumSizeHint().boundedTo(room)));
    dialog->setMaximumSize(screen->availableSize());
  }
  // Once shown: Qt's own picker makes its widgets only then.
  QFileDialog* shown = dialog.get();
  QMetaObject::invokeMethod(
      shown, [shown] { FitColumnsToContents(*shown); }, Qt::QueuedConnection);
  return dialog;
}

QString BrowseForFolder(QWidget* owner, const QString& prompt, const QString& start) {
  const std::unique_ptr<QFileDialog> dialog = MakeFolderDialog(owner, prompt, start);
  if (dialog->exec() != QDialog::Accepted) return QString();
  return LocalFolderOf(dialog->selectedUrls().value(0));
}

}  // namespace vellorin::ui
