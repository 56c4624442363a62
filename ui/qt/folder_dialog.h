// The folder picker of the main window.
#pragma once

#include <QString>
#include <memory>

class QFileDialog;
class QUrl;
class QWidget;

namespace vellorin::ui {

// Asks for a folder in the desktop's folder chooser (the native one where Qt
// has one), with prompt as its title, over owner, opening at start when that
// is a folder. Returns the chosen folder's local path, or "" when the user
// cancelled or chose something without a local path.
QString BrowseForFolder(QWidget* owner, const QString& prompt, const QString& start = QString());

// The chooser BrowseForFolder runs, built but not shown; no larger than the
// available area of owner's screen.
std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* owner, const QString& prompt,
                                              const QString& start);

// The local path of a chosen folder: "" for an empty or non-local URL.
QString LocalFolderOf(const QUrl& chosen);

}  // namespace vellorin::ui
