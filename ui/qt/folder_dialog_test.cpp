/*
 * Checks which URLs give a local path, how Qt's own picker looks while it runs, and where a built
 * dialog opens and how large it gets. BrowseForFolder blocks until its dialog closes, so that test
 * inspects the dialog from a timer that fires inside the dialog's event loop and then cancels it.
 */
#include "ui/qt/folder_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

#include "ui/qt/translations.h"

namespace vellorin::ui {
namespace {

TEST(LocalFolderOf, GivesTheLocalPathOrNothing) {
  const std::pair<QUrl, QString> cases[] = {
      {QUrl::fromLocalFile("/home/user/Музыка"), "/home/user/Музыка"},
      {QUrl::fromLocalFile("/"), "/"},
      {QUrl(), ""},                            // cancelled
      {QUrl("smb://server/share/music"), ""},  // no local path
      {QUrl("trash:///"), ""},
  };
  for (const auto& [url, path] : cases) {
    EXPECT_EQ(LocalFolderOf(url), path) << url.toString().toStdString();
  }
}

// The picker as the main window shows it, in Qt's own dialog (the offscreen
// platform has no other): Russian, and no column narrower than its header or
// its entries, in any locale.
TEST(BrowseForFolder, QtsOwnPickerIsRussianWithColumnsThatFit) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("Очень длинное имя папки с альбомами"));
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  const std::unique_ptr<QTranslator> russian(InstallQtTranslations(*qApp));
  bool checked = false;
  QTimer timer;
  // The timer repeats, because the dialog may not be up, or its folder not listed, at the first
  // tick.
  timer.setInterval(50);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    dialog->setViewMode(QFileDialog::Detail);
    if (tree->model()->rowCount(tree->rootIndex()) == 0) return;  // still listing
    QHeaderView* header = tree->header();
    EXPECT_EQ(tree->model()->headerData(3, Qt::Horizontal).toString(), "Дата изменения");
    // Starts at 1 because FitColumnsToContents leaves the first column alone.
    for (int column = 1; column < header->count(); ++column) {
      // The wider of header and entries counts: a header of 90 pixels over entries of 120 needs
      // 120. The cast is there because QTreeView makes sizeHintForColumn protected, while its base
      // class has it public.
      const int needed = std::max(header->sectionSizeHint(column),
                                  static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column));
      EXPECT_GE(header->sectionSize(column), needed) << "column " << column;
    }
    checked = true;
    // Ends the dialog as a cancel would, which is why BrowseForFolder returns "" below.
    dialog->reject();
  });
  timer.start();
  EXPECT_EQ(BrowseForFolder(nullptr, "Выберите папку"), "");
  // Fails the test if the dialog closed before the timer had inspected it.
  EXPECT_TRUE(checked);
  // The current directory belongs to the whole process, so it is put back before the temporary one
  // is deleted.
  QDir::setCurrent(previous);
}

TEST(MakeFolderDialog, OpensAtTheFolderShownAndFitsTheScreen) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/Песни");
  ASSERT_TRUE(QDir().mkpath(folder));
  // (Where it opens otherwise is Qt's choice: the folder it last showed.)
  for (const QString& start : {folder, folder + "/gone", QString()}) {
    SCOPED_TRACE(start.toStdString());
    const auto dialog = MakeFolderDialog(nullptr, "Выберите папку", start);
    if (start == folder) {
      EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder).absolutePath());
    }
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    // With no owner the primary screen sets the limits: for 800 available pixels the dialog asks
    // for at most 720 (nine tenths) and may be enlarged to 800.
    EXPECT_LE(dialog->width(), screen.width());
    EXPECT_LE(dialog->height(), screen.height());
    EXPECT_LE(dialog->maximumWidth(), screen.width());
  }
}

}  // namespace
}  // namespace vellorin::ui
