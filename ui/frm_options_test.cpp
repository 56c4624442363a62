/*
 * Drives the options window through its fields, buttons and closing, and checks what it shows,
 * writes to the store and tells the user. A test fills the store before it builds the window,
 * because the fields take their values when Load() runs. It reads the store again after the window
 * is closed or unloaded, since edits are written at that point and not while the user types. The
 * two menu buttons act at once instead, and their effect is read back through
 * shell::GetMenuItemName().
 */
#include "ui/frm_options.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <fstream>

#include "shell/registry.h"
#include "ui/click_label.h"
#include "ui/ui_test_support.h"
#include "vellorin_build_config.h"

namespace vellorin::ui::testing {
namespace {

class FrmOptionsTest : public WindowTest {
 protected:
  // Builds a new window per call, so a second Load() within a test reads the store and the menu
  // entry afresh. That shows a value was really kept, not merely left in a widget.
  std::unique_ptr<frmOptions> Load() {
    auto window = std::make_unique<frmOptions>(context, nullptr);
    window->Load();
    return window;
  }
  std::string Stored(const std::string& key) {
    const auto it = store.values.find(settings::SectionKey(key));
    return it == store.values.end() ? "<none>" : it->second;
  }
  void Store(const std::string& key, const std::string& value) {
    store.values[settings::SectionKey(key)] = value;
  }
  static QString Template(const frmOptions& w) { return w.txtTmpl->toPlainText(); }
};

TEST_F(FrmOptionsTest, FirstLoadShowsTheDefaultsAndClosingStoresThem) {
  const auto window = Load();
  EXPECT_EQ(window->txtFile->text(), "(index) %1.txt");
  EXPECT_EQ(window->chkAsk->checkState(), Qt::Unchecked);
  EXPECT_EQ(window->Fields().templ, settings::DefaultTemplate());
  EXPECT_EQ(window->txtMenuName->text(), "Создать Индекс");
  // The spy has to be connected before close(), as the signal is emitted during that call.
  QSignalSpy unloaded(window.get(), &frmOptions::unloaded);
  window->show();
  window->close();
  EXPECT_EQ(unloaded.count(), 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(Stored("File"), "(index) %1.txt");
  EXPECT_EQ(Stored("AskOverwrite"), "0");
  EXPECT_EQ(Stored("Template"), settings::DefaultTemplate());
  EXPECT_TRUE(messages.empty());
}

TEST_F(FrmOptionsTest, LoadShowsTheStoredOptionsAndUnloadStoresThemBack) {
  struct Case {
    const char* name;
    std::string file, ask, templ;
    Qt::CheckState state;
    std::string ask_stored_back;
  };
  const Case cases[] = {
      {"ticked", "%1 %2.txt", "1", "a\r\nb\r\n", Qt::Checked, "1"},
      {"unticked", "", "0", "", Qt::Unchecked, "0"},
      {"grayed stays grayed", "x", "2", "x", Qt::PartiallyChecked, "2"},
      {"not a number", "x", "yes", "x", Qt::Unchecked, "0"},
      // The editor would fold a lone LF and CR into its own line breaks: an
      // untouched template goes back byte for byte.
      {"lone LF and CR kept", "x", "0", "a\nb\rc\r\n\xC2\xA0", Qt::Unchecked, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Unload() in the previous round wrote to the store, so each case starts from an empty one.
    store.values.clear();
    Store("File", c.file);
    Store("AskOverwrite", c.ask);
    Store("Template", c.templ);
    const auto window = Load();
    EXPECT_EQ(window->txtFile->text().toStdString(), c.file);
    EXPECT_EQ(window->chkAsk->checkState(), c.state);
    window->Unload();
    EXPECT_EQ(Stored("File"), c.file);
    // Differs from the loaded text in one row: "yes" is not a number, shows as unticked and is
    // stored back as "0".
    EXPECT_EQ(Stored("AskOverwrite"), c.ask_stored_back);
    EXPECT_EQ(Stored("Template"), c.templ);
  }
}

TEST_F(FrmOptionsTest, EditedFieldsAreStoredAsTheUserLeftThem) {
  Store("AskOverwrite", "2");
  const auto window = Load();
  window->txtFile->clear();
  window->chkAsk->click();  // a grayed box takes a tick
  window->txtTmpl->setFocus();
  // The caret of a freshly loaded template is at its start, so the typed letter lands in front of
  // the text.
  QTest::keyClicks(window->txtTmpl, "z");
  window->Unload();
  EXPECT_EQ(Stored("File"), "");
  EXPECT_EQ(Stored("AskOverwrite"), "1");
  std::string edited = settings::DefaultTemplate();
  // After an edit the text comes from the editor and no longer from the kept copy, so this also
  // checks that the conversion back changes nothing else in the default template.
  EXPECT_EQ(Stored("Template"), "z" + edited);
  // An emptied pattern comes back empty, not as the design text.
  EXPECT_EQ(Load()->txtFile->text(), "");
}

TEST_F(FrmOptionsTest, MenuButtonsReportTheirResult) {
  const auto window = Load();
  // Clears the list first, so that the count covers this click alone. If no box came, an empty
  // message is returned rather than indexing an empty vector, and the test fails without crashing.
  const auto click = [&](QPushButton* button) {
    messages.clear();
    button->click();
    EXPECT_EQ(messages.size(), 1u);
    return messages.empty() ? ShownMessage{} : messages[0];
  };
  const QString created = QStringLiteral("Пункт в контекстном меню папок создан/обновлен успешно.");
  const QString removed = QStringLiteral("Пункт в контекстном меню папок успешно удален.");

  ShownMessage m = click(window->cmdAdd);
  EXPECT_EQ(m.text, created);
  EXPECT_EQ(m.flags, kMbExclamation);
  EXPECT_EQ(m.caption, "Vellorin");
  EXPECT_EQ(shell::GetMenuItemName(), "Создать Индекс");

  // The entry exists by now, so the same button has to rename it rather than add one.
  window->txtMenuName->setText("Индекс папки");
  EXPECT_EQ(click(window->cmdAdd).text, created);
  EXPECT_EQ(shell::GetMenuItemName(), "Индекс папки");
  EXPECT_EQ(Load()->txtMenuName->text(), "Индекс папки");  // read from the entry at load

  m = click(window->cmdDel);
  EXPECT_EQ(m.text, removed);
  EXPECT_EQ(m.flags, kMbExclamation);
  EXPECT_EQ(shell::GetMenuItemName(), "");
  EXPECT_EQ(click(window->cmdDel).text, removed);  // no entry: success too
  // With the entry gone, the field falls back to the default caption.
  EXPECT_EQ(Load()->txtMenuName->text(), "Создать Индекс");

  // A file where the configuration folder should be: the store refuses.
  const QString blocked = home.path() + "/blocked";
  // The temporary stream is closed at the end of this statement, so the plain file exists before
  // the variable points at it. No folder can be created beneath a file, which makes the write
  // fail.
  std::ofstream(QFile::encodeName(blocked).toStdString()) << "x";
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocked));
  m = click(window->cmdAdd);
  EXPECT_EQ(m.text,
            QStringLiteral("Не удалось создать или обновить пункт в контекстном меню папок."));
  EXPECT_EQ(m.flags, kMbCritical);
  EXPECT_EQ(m.caption, "Vellorin");
}

TEST_F(FrmOptionsTest, MenuNameTakesAtMost127Characters) {
  const auto window = Load();
  // Load() has put a caption into the field, and its letters would count towards the 127.
  window->txtMenuName->clear();
  window->txtMenuName->setFocus();
  QTest::keyClicks(window->txtMenuName, QString(130, QChar(u'x')));
  EXPECT_EQ(window->txtMenuName->text(), QString(127, QChar(u'x')));
}

TEST_F(FrmOptionsTest, AddressLabelOpensTheMakersAddress) {
  const auto window = Load();
  window->show();
  const QString url = QString::fromUtf8(settings::kMakerUrl);
  EXPECT_EQ(window->lblURL->text(), "[ " + url + " ]");
  EXPECT_EQ(window->lblURL_Tag, url);
  EXPECT_EQ(window->lblURL->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(window->lblURL, Qt::LeftButton);
  EXPECT_EQ(opened_urls, std::vector<QString>{url});
  EXPECT_TRUE(messages.empty());
}

TEST_F(FrmOptionsTest, StoreRefusalIsToldOnce) {
  store.refuse_writes = true;
  // The first window stays alive while a second one is loaded and unloaded below. The count
  // remains 1, so the note that the user was told has to be shared between windows.
  auto first = Load();
  first->Unload();
  // Stops the test here on failure, because messages[0] is read next.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].flags, kMbExclamation);
  EXPECT_EQ(messages[0].caption, "Vellorin");
  Load()->Unload();
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(FrmOptionsTest, EscapeAndEnterLeaveTheWindowAsItIsAndFocusStartsInTxtFile) {
  const auto window = Load();
  window->show();
  window->activateWindow();
  // Qt reports no focus widget until the window is active, so the focus checks have to wait for
  // it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EXPECT_EQ(QApplication::focusWidget(), window->txtFile);
  EXPECT_FALSE(window->txtFile->hasSelectedText());
  QTest::keyClick(window->txtFile, Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
  QTest::keyClick(window->txtFile, Qt::Key_Return);  // no default button to click
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Stored("File"), "<none>");
  QStringList order;
  // Six steps go once round the window and end where they began, in txtFile. The template editor
  // must therefore pass Tab on instead of inserting it.
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(order,
            (QStringList{"cmdDel", "cmdAdd", "txtMenuName", "txtTmpl", "chkAsk", "txtFile"}));
  EXPECT_EQ(window->windowTitle(), "Vellorin - Настройки");
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
}

}  // namespace
}  // namespace vellorin::ui::testing
