/*
 * Drives a real main window with simulated keys and clicks and checks what it shows, stores and
 * reports. The fixture builds a window over the shared context and gives it a command line through
 * Load; the tests then read what reaches the fixture's fields, such as messages, ends and the
 * store's values. Those fields outlive a single window, so loops over cases reset the ones they
 * check before the next window starts. The last test leaves this setup and runs the real end of
 * the program in a child process, against the real settings store.
 */
#include "ui/frm_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "settings/settings.h"
#include "shell/key_store.h"
#include "shell/registry.h"
#include "ui/frm_options.h"
#include "ui/ui_test_support.h"

namespace vellorin::ui::testing {
namespace {

namespace fs = std::filesystem;

const QString kInvalidFolder = QStringLiteral("Недопустимая папка!");

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not expanded again. The searched text must not be empty: it would match at the place where the
// search resumes, and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Restores the working directory when it goes.
struct WorkingDirectory {
  // The initializer reads the old folder before the body changes it. A relative argument such as
  // "music" then resolves below the new path.
  explicit WorkingDirectory(const QString& path) : saved(QDir::currentPath()) {
    QDir::setCurrent(path);
  }
  // Being a destructor, this also runs when a failed ASSERT leaves the test early, so later tests
  // start from the old folder.
  ~WorkingDirectory() { QDir::setCurrent(saved); }
  QString saved;
};

class FrmMainTest : public WindowTest {
 protected:
  // Load runs while the window is still hidden, so whatever it reports appears before the main
  // window does. Values that Load reads must already be in the store.
  std::unique_ptr<frmMain> Start(const std::string& command_line) {
    auto window = std::make_unique<frmMain>(context);
    window->Load(command_line);
    return window;
  }
  // Keyboard focus works only in an active window, so tests that send keys or check focus call
  // this first. A failed ASSERT returns from this helper only; the calling test goes on.
  static void Show(frmMain& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // The key goes to the focused control as a user's would, and Qt passes it up to the window if
  // the control does not take it. With no focus at all the window gets it directly.
  static void Press(frmMain& window, Qt::Key key) {
    QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, key);
  }
  std::string Stored(const std::string& key) {
    const auto it = store.values.find(settings::SectionKey(key));
    return it == store.values.end() ? "<none>" : it->second;
  }
  // Uses the same SectionKey as Stored, so a value put here is found under the name the window
  // reads.
  void Store(const std::string& key, const std::string& value) {
    store.values[settings::SectionKey(key)] = value;
  }
};

struct StartCase {
  const char* name;
  const char* command_line;  // {dir} is the test's folder "music", {file} a file in it
  const char* shown;         // txtDir afterwards
  const char* caption;
  bool ok_enabled;
  bool invalid_message;
};

// One quote is stripped at each end, independently of the other: "{dir}/a"b" in quotes loses its
// outer pair and keeps the inner one. A lone quote also ends up as empty text, but it counts as a
// given, invalid folder, so it brings the message and the caption " - Vellorin", while an empty
// command line brings neither.
const StartCase kStartCases[] = {
    {"empty", "", "", "Vellorin", false, false},
    {"quoted folder", "\"{dir}\"", "{dir}", "{dir} - Vellorin", true, false},
    {"opening quote only", "\"{dir}", "{dir}", "{dir} - Vellorin", true, false},
    {"closing quote only", "{dir}\"", "{dir}", "{dir} - Vellorin", true, false},
    {"quotes inside stay", "\"{dir}/a\"b\"", "{dir}/a\"b", "{dir}/a\"b - Vellorin", true, false},
    {"single quote", "\"", "", " - Vellorin", false, true},
    {"relative folder made absolute", "music", "{dir}", "{dir} - Vellorin", true, false},
    {"file", "{file}", "{file}", "{file} - Vellorin", false, true},
    {"missing path", "{dir}/nothing", "{dir}/nothing", "{dir}/nothing - Vellorin", false, true},
    {"Cyrillic folder", "\"{dir}/Песни\"", "{dir}/Песни", "{dir}/Песни - Vellorin", true, false},
};

TEST_F(FrmMainTest, LoadTakesTheFolderFromTheCommandLine) {
  const std::string music = MakeFolder("music");
  // Needs a file system that accepts a double quote in a name. The folder must exist, since its
  // case expects OK to be enabled.
  MakeFolder("music/a\"b");
  MakeFolder("music/Песни");
  MakeFile("music/song.mp3");
  // The relative case "music" depends on this: it is resolved against the working directory and
  // must come out as the full path in music.
  const WorkingDirectory cwd(dir.path());
  for (const StartCase& c : kStartCases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    // Input and expected texts go through the same expansion, because the test's folder is known
    // only at run time.
    const auto expand = [&](const char* text) {
      return QString::fromStdString(
          Replace(Replace(text, "{file}", music + "/song.mp3"), "{dir}", music));
    };
    // Starts as true so that the check below fails if the callback is not reached. A message
    // without an owner counts as not visible.
    bool visible_at_message = true;
    on_message = [&](const ShownMessage& m) {
      visible_at_message = m.owner && m.owner->isVisible();
    };
    const auto window = Start(expand(c.command_line).toStdString());
    EXPECT_EQ(window->txtDir->text(), expand(c.shown));
    EXPECT_EQ(window->txtDir->cursorPosition(), window->txtDir->text().size());
    EXPECT_EQ(window->windowTitle(), expand(c.caption));
    EXPECT_EQ(window->cmdOK->isEnabled(), c.ok_enabled);
    EXPECT_EQ(window->cmbMask->currentText(), "*.*");
    if (c.invalid_message) {
      // ASSERT instead of EXPECT, since the next lines index messages[0].
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text, kInvalidFolder);
      EXPECT_EQ(messages[0].flags, kMbCritical);
      EXPECT_EQ(messages[0].caption, "Vellorin");
      EXPECT_FALSE(visible_at_message);
    } else {
      EXPECT_TRUE(messages.empty());
    }
  }
}

TEST_F(FrmMainTest, LoadPointsAnExistingMenuEntryAtThisProgram) {
  // No entry: Load creates none.
  Start("");
  EXPECT_EQ(shell::GetMenuItemName(), "");
  ASSERT_TRUE(shell::CreateMenuItem("Индекс"));
  // Opens the key store anew for each read, so it sees what the program wrote through its own
  // handle. The buffer is zeroed, so a read that writes nothing yields an empty string.
  const auto query = [] {
    const auto keys = shell::OpenUserKeyStore();
    char buffer[4096] = {};
    long size = sizeof buffer;
    keys->RegQueryValueA(shell::kClassesRoot, "Directory\\shell\\Vellorin\\command", buffer, &size);
    return std::string(buffer);
  };
  const std::string current = query();
  ASSERT_NE(current, "");
  // Simulates an entry left by a program at another path. Only the command changes, so the test
  // can show that Load rewrites the command and leaves the caption "Индекс" as it was.
  shell::OpenUserKeyStore()->RegSetValueA(shell::kClassesRoot,
                                          "Directory\\shell\\Vellorin\\command", shell::kRegSz,
                                          "\"/old/place/vellorin\" \"%1\"", 0);
  ASSERT_NE(query(), current);
  Start("");
  EXPECT_EQ(query(), current);
  EXPECT_EQ(shell::GetMenuItemName(), "Индекс");
}

TEST_F(FrmMainTest, LoadFillsTheMaskListFromTheHistory) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> stored;
    QStringList list;
  };
  // Stored masks replace the built-in list and are not merged with it: two stored masks give two
  // entries. Reading stops at the first empty mask, so an empty Mask0 hides the stored Mask1 and
  // the built-in list appears.
  const Case cases[] = {
      {"nothing stored", {}, {"*.*", "*.mp3", "*.avi"}},
      {"two masks", {{"Mask0", "*.ogg"}, {"Mask1", "*.MP3"}}, {"*.ogg", "*.MP3"}},
      {"empty Mask0 stops reading", {{"Mask0", ""}, {"Mask1", "*.ogg"}}, {"*.*", "*.mp3", "*.avi"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.values.clear();
    for (const auto& [key, value] : c.stored) Store(key, value);
    const auto window = Start("");
    QStringList list;
    // Collects each entry, so the comparison also catches extra entries and a wrong order.
    for (int i = 0; i < window->cmbMask->count(); ++i) list << window->cmbMask->itemText(i);
    EXPECT_EQ(list, c.list);
    EXPECT_EQ(window->cmbMask->currentText(), c.list.front());
  }
}

TEST_F(FrmMainTest, PickerResultSetsTheFolderOrChangesNothing) {
  const std::string music = MakeFolder("music");
  MakeFolder("music/Песни");
  MakeFile("music/song.mp3");
  struct Case {
    const char* name;
    const char* command_line;
    // An empty string stands for a cancelled picker.
    std::string picked;
    QString shown;
    QString caption;
    bool ok_enabled;
  };
  const QString m = QString::fromStdString(music);
  // The "file" and "missing" cases start from a valid folder, so OK is enabled beforehand and the
  // test shows that a bad choice disables it. A cancelled picker must keep whichever state was
  // there, ready or not.
  const Case cases[] = {
      {"cancelled while ready", "{dir}", "", m, m + " - Vellorin", true},
      {"cancelled without folder", "", "", "", "Vellorin", false},
      {"folder", "", music, m, m + " - Vellorin", true},
      {"Cyrillic folder", "", music + "/Песни", m + "/Песни", m + "/Песни - Vellorin", true},
      {"file", "{dir}", music + "/song.mp3", m + "/song.mp3", m + "/song.mp3 - Vellorin", false},
      {"missing", "{dir}", music + "/gone", m + "/gone", m + "/gone - Vellorin", false},
      {"root", "", "/", "/", "/ - Vellorin", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto window = Start(Replace(c.command_line, "{dir}", music));
    // Cleared after Start so that only messages caused by the picker are counted. An unusable
    // picked path is shown and disables OK but brings no message, unlike the same path on the
    // command line.
    messages.clear();
    picked_folder = QString::fromStdString(c.picked);
    window->cmdBrowse->click();
    EXPECT_EQ(picker_prompt, QStringLiteral("Выберите папку для индексирования"));
    EXPECT_EQ(window->txtDir->text(), c.shown);
    EXPECT_EQ(window->txtDir->cursorPosition(), c.shown.size());
    EXPECT_EQ(window->windowTitle(), c.caption);
    EXPECT_EQ(window->cmdOK->isEnabled(), c.ok_enabled);
    EXPECT_TRUE(messages.empty());
  }
}

TEST_F(FrmMainTest, StartsWithTheDesignStateAndFocusInTxtDir) {
  const std::string music = MakeFolder("music");
  const auto window = Start(music);
  Show(*window);
  EXPECT_EQ(QApplication::focusWidget(), window->txtDir);
  EXPECT_FALSE(window->txtDir->hasSelectedText());
  EXPECT_EQ(window->txtDir->cursorPosition(), window->txtDir->text().size());
  EXPECT_TRUE(window->txtDir->isReadOnly());
  EXPECT_TRUE(window->optIdx[0]->isChecked());
  EXPECT_FALSE(window->optIdx[1]->isChecked());
  EXPECT_FALSE(window->chkSubfolder->isChecked());
  EXPECT_FALSE(window->lblWait->isVisible());
  EXPECT_FALSE(window->lblIndObj->isVisible());
  EXPECT_TRUE(window->lblIndObj->text().isEmpty());
  EXPECT_TRUE(window->cmdOK->isDefault());
  // Equal limits mean that the window cannot be resized.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_FALSE(window->windowFlags() &
               (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  // The read-only field takes the button color to look different from a field that can be edited.
  EXPECT_EQ(window->txtDir->palette().color(QPalette::Base),
            window->palette().color(QPalette::Button));

  QStringList order;
  // Eight presses make a full round: the last one lands on txtDir again, where the focus began.
  // optIdx1 does not appear, because Tab stops only at the checked button of a radio group.
  for (int i = 0; i < 8; ++i) {
    Press(*window, Qt::Key_Tab);
    order << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(order, (QStringList{"cmbMask", "chkSubfolder", "cmdOK", "cmdCancel", "cmdOptions",
                                "optIdx0", "cmdBrowse", "txtDir"}));
}

TEST_F(FrmMainTest, EnterWhileOkIsDisabledDoesNothing) {
  const auto window = Start("");
  Show(*window);
  // cmdOK is the default button, but a disabled one ignores Enter. The key must not fall through
  // to another button either, such as cmdCancel, which would end the program.
  Press(*window, Qt::Key_Return);
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(window->cmdOK->isVisible());
}

TEST_F(FrmMainTest, CancelEscAndTheCloseBoxUnloadOptionsAndEnd) {
  // The three ways out must have the same effect, so each runs through the same checks with a
  // fresh window and a cleared store.
  enum class Way { kCancel, kEsc, kCloseBox };
  for (const Way way : {Way::kCancel, Way::kEsc, Way::kCloseBox}) {
    SCOPED_TRACE(static_cast<int>(way));
    store.values.clear();
    ends = 0;
    const auto window = Start("");
    Show(*window);
    // Options() loads the options window on demand without showing it. The changed text shows that
    // the value stored at the end comes from the fields of the hidden window.
    window->Options().txtFile->setText("changed %1.txt");
    EXPECT_FALSE(window->Options().isVisible());
    switch (way) {
      case Way::kCancel:
        window->cmdCancel->click();
        break;
      case Way::kEsc:
        Press(*window, Qt::Key_Escape);
        break;
      case Way::kCloseBox:
        window->close();
        break;
    }
    // Exactly one end: unloading the options and closing the window must not both report it.
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(window->OptionsLoaded());
    EXPECT_EQ(Stored("File"), "changed %1.txt");
    EXPECT_EQ(Stored("Mask0"), "<none>");  // no run, no history
  }
}

TEST_F(FrmMainTest, OptionsButtonShowsTheOptionsModallyAndTheyStoreOnClose) {
  const auto window = Start("");
  Show(*window);
  // Filled in while the options window is open, because it is unloaded by the time the click
  // returns.
  QString modal;
  bool over_main = false;
  // Must be queued before the click. The click blocks in the modal window's event loop, and the
  // timer fires inside that loop, where it edits the field and closes the window so that the click
  // can return.
  QTimer::singleShot(0, [&] {
    auto* options = qobject_cast<frmOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(options, nullptr);
    modal = options->objectName();
    over_main = options->parentWidget() == window.get() && options->isVisible();
    options->txtFile->setText("edited.txt");
    options->close();
  });
  window->cmdOptions->click();
  EXPECT_EQ(modal, "frmOptions");
  EXPECT_TRUE(over_main);
  EXPECT_FALSE(window->OptionsLoaded());
  EXPECT_EQ(Stored("File"), "edited.txt");
  EXPECT_EQ(ends, 0);
  // The next load reads what was stored.
  EXPECT_EQ(window->Options().txtFile->text(), "edited.txt");
}

// What the window showed when a message box of the run came up.
struct RunningSnapshot {
  // The defaults are the state of an idle window, so a value that is not filled in fails the
  // checks.
  bool inputs_disabled = false;
  bool buttons_hidden = false;
  bool labels_shown = false;
  bool options_hidden = false;
  Qt::CursorShape cursor = Qt::ArrowCursor;
};

RunningSnapshot Snapshot(frmMain& w) {
  RunningSnapshot s;
  s.inputs_disabled = !w.cmdBrowse->isEnabled() && !w.optIdx[0]->isEnabled() &&
                      !w.optIdx[1]->isEnabled() && !w.cmbMask->isEnabled() &&
                      !w.chkSubfolder->isEnabled();
  // isHidden tells that the control itself was hidden; isVisible in the next line also needs its
  // parents to be on screen.
  s.buttons_hidden = w.cmdOK->isHidden() && w.cmdCancel->isHidden() && w.cmdOptions->isHidden();
  s.labels_shown = w.lblWait->isVisible() && w.lblIndObj->isVisible();
  // OptionsLoaded is asked first because Options() would load the window itself and make the check
  // pass for the wrong reason.
  s.options_hidden = w.OptionsLoaded() && !w.Options().isVisible();
  s.cursor = w.cursor().shape();
  return s;
}

TEST_F(FrmMainTest, OkRunsOneIndexAndEndsWithEveryOutcome) {
  struct Case {
    const char* name;
    bool ask;        // AskOverwrite stored as "1"
    bool old_index;  // an index file exists already
    bool blocked;    // a folder stands where the index file goes
    // Replies for the message boxes that ask, in order; empty where no question is expected.
    std::deque<int> answers;
    int last_flags;
    // Only the start is compared, since the rest holds sizes, paths or system texts that vary.
    const char* last_text_start;
  };
  // The completed run counts one file: a.mp3 matches the mask *.mp3, b.txt does not, and sub/c.mp3
  // is not visited because chkSubfolder stays unchecked.
  const Case cases[] = {
      {"completed",
       false,
       false,
       false,
       {},
       kMbInformation,
       "Создание индекса завершено, обработано 1 файлов и "},
      {"declined",
       true,
       true,
       false,
       {kAnswerNo},
       kMbYesNo | kMbQuestion | kMbDefaultButton2,
       "Файл индекса \""},
      {"file error", false, false, true, {}, kMbCritical, "Ошибка работы с файлом индекса: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir tree;
    // The folder's own name goes into the index name: the default pattern "(index) %1.txt" gives
    // "(index) music.txt". A fresh tree for each case keeps one case's index from meeting the
    // next.
    const std::string folder = QFile::encodeName(tree.path()).toStdString() + "/music";
    const std::string index = folder + "/(index) music.txt";
    fs::create_directories(folder + "/sub");
    std::ofstream(folder + "/a.mp3");
    std::ofstream(folder + "/b.txt");
    std::ofstream(folder + "/sub/c.mp3");
    if (c.old_index) std::ofstream(index) << "old";
    // A folder under the index name makes opening the file fail for any user; missing write
    // permission would not stop root.
    if (c.blocked) fs::create_directory(index);
    store.values.clear();
    if (c.ask) Store("AskOverwrite", "1");
    messages.clear();
    answers = c.answers;
    ends = 0;

    const auto window = Start("\"" + folder + "\"");
    std::vector<RunningSnapshot> seen;
    // Set after Start, because the callback uses window, which does not exist before. It is
    // cleared after the run, as it refers to locals of this loop turn.
    on_message = [&](const ShownMessage&) { seen.push_back(Snapshot(*window)); };
    Show(*window);
    window->cmbMask->setEditText("*.mp3");
    // The focus is in txtDir, so Enter triggers the default button cmdOK. The run is over when the
    // key press returns, so the checks need no waiting.
    Press(*window, Qt::Key_Return);
    on_message = nullptr;

    EXPECT_EQ(ends, 1);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().flags, c.last_flags);
    EXPECT_TRUE(messages.back().text.startsWith(QString::fromUtf8(c.last_text_start)))
        << messages.back().text.toStdString();
    EXPECT_EQ(messages.back().caption, "Vellorin");
    // Guards the seen[0] lines below: the first box is the one that came up while the run still
    // held the window.
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen[0].inputs_disabled);
    EXPECT_TRUE(seen[0].buttons_hidden);
    EXPECT_TRUE(seen[0].labels_shown);
    EXPECT_TRUE(seen[0].options_hidden);
    // The history is stored before the run, whatever its outcome; the
    // options, read from the hidden window, are stored when it unloads.
    EXPECT_EQ(Stored("Mask0"), "*.mp3");
    // The built-in list was *.*, *.mp3, *.avi. Using *.mp3 moves it to the front without a second
    // copy, so *.* becomes Mask1.
    EXPECT_EQ(Stored("Mask1"), "*.*");
    EXPECT_EQ(Stored("File"), "(index) %1.txt");
    EXPECT_EQ(Stored("AskOverwrite"), c.ask ? "1" : "0");
    EXPECT_FALSE(window->OptionsLoaded());
    if (std::string(c.name) == "completed") {
      const std::string text = ReadFile(index);
      // The line breaks on both sides make this match a whole line of the index, not a part of a
      // longer name.
      EXPECT_NE(text.find("\r\na.mp3\r\n"), std::string::npos) << text;
      EXPECT_EQ(text.find("c.mp3"), std::string::npos);
      EXPECT_EQ(text.find("b.txt"), std::string::npos);
    }
    if (std::string(c.name) == "declined") {
      // Checked only here, because here the first box is the overwrite question, which comes in
      // the middle of the run.
      EXPECT_EQ(seen[0].cursor, Qt::WaitCursor);
      EXPECT_EQ(messages.size(), 1u);
      EXPECT_EQ(ReadFile(index), "old");
    }
  }
}

TEST_F(FrmMainTest, OkStoresTheMaskHistoryFromTheComboBox) {
  // The mask typed or chosen in the combo box, then Enter there.
  struct Case {
    const char* name;
    std::function<void(QComboBox&)> choose;
    std::vector<std::string> stored;  // Mask0, Mask1, ...
  };
  // Selects the old text first so that typing replaces it. Real key presses also give the combo
  // box the chance to complete what is typed, which setEditText would skip.
  const auto type = [](const char* text) {
    return [text](QComboBox& c) {
      c.lineEdit()->selectAll();
      QTest::keyClicks(c.lineEdit(), QString::fromLatin1(text));
    };
  };
  // Each case starts with A to E stored. The used mask goes first and the others keep their order:
  // typing F gives six entries, while choosing C moves it and leaves five. Letter case counts, so
  // "a" stands beside "A", and "B*" must not be taken for "B".
  const Case cases[] = {
      {"typed mask", type("F"), {"F", "A", "B", "C", "D", "E"}},
      {"chosen from the list",
       [](QComboBox& c) { c.setCurrentIndex(2); },
       {"C", "A", "B", "D", "E"}},
      {"differs in letter case", type("a"), {"a", "A", "B", "C", "D", "E"}},
      {"prefix of an entry", type("B*"), {"B*", "A", "B", "C", "D", "E"}},
  };
  const std::string folder = MakeFolder("empty");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.values.clear();
    ends = 0;
    // Stores Mask0=A up to Mask4=E before Start, since Load fills the combo box from them.
    for (int i = 0; i < 5; ++i) Store("Mask" + std::to_string(i), std::string(1, char('A' + i)));
    const auto window = Start(folder);
    Show(*window);
    window->cmbMask->setFocus();
    c.choose(*window->cmbMask);
    QTest::keyClick(window->cmbMask->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(ends, 1);
    for (std::size_t i = 0; i < c.stored.size(); ++i) {
      EXPECT_EQ(Stored("Mask" + std::to_string(i)), c.stored[i]) << i;
    }
    // The cases share one folder, so the index of this run is removed before the next one.
    std::remove((folder + "/(index) empty.txt").c_str());
  }
}

// The real file services, closing the main window (as its close box does)
// when the walk reads its first folder, and slow enough per folder that the
// walk yields to the close before it is through.
class ClosingFileSystem : public platform::FileSystem {
 public:
  explicit ClosingFileSystem(QWidget& window) : window_(window) {}
  // May be called outside the window's thread, so it touches the window only by a queued call.
  platform::FolderRead ReadFolder(const std::string& dir, const std::string* mask,
                                  const std::stop_token& stop) override {
    // fetch_add returns the count before this call, so only the first read sees 0 and asks for the
    // close. The queued call hands the close to the window's own event loop.
    if (reads.fetch_add(1) == 0) {
      QMetaObject::invokeMethod(&window_, &QWidget::close, Qt::QueuedConnection);
    }
    // Nine folders at 15 ms take at least 135 ms, which leaves the close time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    return real_.ReadFolder(dir, mask, stop);
  }
  platform::Attributes GetAttributes(const std::string& path) override {
    return real_.GetAttributes(path);
  }
  platform::Length GetLength(const std::string& path) override { return real_.GetLength(path); }
  bool CanOpenForReading(const std::string& path) override { return real_.CanOpenForReading(path); }
  std::unique_ptr<platform::OutputFile> OpenForOutput(const std::string& path,
                                                      platform::Error* error) override {
    return real_.OpenForOutput(path, error);
  }
  // Counted by the walk and read when the program ends, possibly on different threads.
  std::atomic<int> reads{0};

 private:
  QWidget& window_;
  platform::FileSystem& real_ = platform::RealFileSystem();
};

// Eight subfolders: the walk reads nine folders when it is not stopped.
constexpr int kWalkFolders = 8;

// Also creates the root, which holds no files itself. Each subfolder f0 to f7 gets one empty file.
void MakeWalkTree(const std::string& root) {
  for (int i = 0; i < kWalkFolders; ++i) {
    fs::create_directories(root + "/f" + std::to_string(i));
    std::ofstream(root + "/f" + std::to_string(i) + "/x.mp3");
  }
}

TEST_F(FrmMainTest, CloseBoxDuringTheWalkEndsTheProgramAtOnce) {
  // The real EndProgram, in a child process: it syncs the real store and
  // leaves with status 0 in the middle of the walk, before anything is
  // written.
  const QString shared = qEnvironmentVariable("VELLORIN_UI_TEST_HOME");
  const std::string root = QFile::encodeName(shared).toStdString() + "/walk";
  const std::string ini = QFile::encodeName(shared).toStdString() + "/config/Vellorin/Vellorin.ini";
  // Leftovers of an earlier run would falsify the checks at the end; both calls accept that
  // nothing is there.
  fs::remove_all(root);
  fs::remove(ini);
  MakeWalkTree(root);
  // The block runs in the child only, so its changes to the environment and the context do not
  // reach the fixture. The configuration folder is set before the store is opened, so the store's
  // file lies below the shared folder. Exit status 3 marks a click that returned, as opposed to
  // the expected 0.
  EXPECT_EXIT(
      {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(shared + "/config"));
        context.store = &settings::UserStore();
        frmMain window(context);
        ClosingFileSystem closing(window);
        context.fs = &closing;
        context.services.end_program = [&closing] {
          // EXPECT_EXIT matches this line from stderr. A count of 1 to 8 out of nine shows that
          // the walk had begun and was not through. It is printed first because EndProgram does
          // not come back.
          std::fprintf(stderr, "walk ended after %d folders\n", closing.reads.load());
          EndProgram();
        };
        window.Load(root);
        window.chkSubfolder->setChecked(true);
        window.show();
        window.cmdOK->click();
        std::_Exit(3);  // the click returned: the program did not end
      },
      ::testing::ExitedWithCode(0), "walk ended after [1-8] folders");
  EXPECT_FALSE(fs::exists(root + "/(index) walk.txt"));
  // The options loaded hidden for the run, and the mask history, reached the
  // store before the end.
  const std::string stored = ReadFile(ini);
  EXPECT_NE(stored.find("AskOverwrite=0"), std::string::npos) << stored;
  EXPECT_NE(stored.find("Mask0="), std::string::npos) << stored;
}

}  // namespace
}  // namespace vellorin::ui::testing
