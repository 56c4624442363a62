/*
 * Checks that Qt's own texts come out in Russian while QLocale's default is English. The fixture
 * installs the translator on the running application before each test and takes it off afterwards.
 * In between, the tests read texts that Qt looks up through it: message box buttons, then file
 * model headers and file type names.
 */
#include "ui/qt/translations.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace vellorin::ui {
namespace {

// Qt's Russian texts for the test's span, whatever the locale the tests run
// in; QLocale's default is made English meanwhile.
class RussianQtTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    translator_.reset(InstallQtTranslations(*qApp));
  }
  void TearDown() override {
    QCoreApplication::removeTranslator(translator_.get());
    QLocale::setDefault(QLocale::c());
  }

 private:
  // The translator is also a child of the application. Deleting it here detaches it from that
  // parent, so it isn't deleted a second time at exit.
  std::unique_ptr<QTranslator> translator_;
};

TEST_F(RussianQtTexts, StandardButtonsAreRussian) {
  QMessageBox box(QMessageBox::Question, "Vellorin", "?",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
  const std::pair<QMessageBox::StandardButton, QString> cases[] = {
      {QMessageBox::Yes, "Да"},
      {QMessageBox::No, "Нет"},
      {QMessageBox::Ok, "OK"},
      {QMessageBox::Cancel, "Отмена"},
  };
  for (const auto& [button, text] : cases) {
    // A button's text may carry a mnemonic mark, as in "&Да", so the & goes before the comparison.
    EXPECT_EQ(box.button(button)->text().remove('&'), text) << text.toStdString();
  }
}

TEST_F(RussianQtTexts, FolderPickerColumnsAndTypesAreRussian) {
  QFileSystemModel model;
  const QString headers[] = {"Имя", "Размер", "Тип", "Дата изменения"};
  ASSERT_EQ(model.columnCount(), 4);
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), headers[column]);
  }
  // The picker shows folders only.
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("Альбомы"));
  const QFileIconProvider icons;
  EXPECT_EQ(icons.type(QFileInfo(dir.filePath("Альбомы"))), "Папка");
  // A root directory is typed as a drive, not as a folder.
  EXPECT_EQ(icons.type(QFileInfo("/")), "Диск");
}

}  // namespace
}  // namespace vellorin::ui
