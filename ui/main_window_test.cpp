#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stop_token>
#include <thread>

#include "platform/clock.h"
#include "platform/fake_thread_start.h"
#include "platform/file_system.h"
#include "settings/memory_store.h"
#include "settings/settings.h"
#include "ui/core_test_support.h"
#include "ui/hooked_file_system.h"
#include "ui/options_window.h"
#include "ui/text_elide.h"
#include "ui/window_design.h"

namespace vellorin::ui::testing {
namespace {

namespace fs = std::filesystem;

// Compared as a whole, so text, caption and icon must all match. Load tells it for a path that is
// no directory; a bad pick from the folder picker is expected to show nothing.
const Message kInvalidFolder{"Недопустимая папка!", "Vellorin", MessageIcon::kCritical};

class MainWindowTest : public WindowCoreTest {
 protected:
  std::unique_ptr<MainWindow> Start(const std::string& command_line) {
    auto window = std::make_unique<MainWindow>(context, views);
    window->Load(command_line);
    return window;
  }
  static FakeView& View(MainWindow& window) { return static_cast<FakeView&>(window.View()); }
  // Shows the window, presses OK and runs the events until the program ends.
  static bool OkToTheEnd(MainWindow& window) {
    FakeView& view = View(window);
    window.Show();
    view.focus = kOkButton;
    view.PressEnter();
    return view.RunUntil([&] { return view.quits > 0; });
  }
  FakeView* Options() { return views.Latest(OptionsWindowDesign()); }
};

TEST_F(MainWindowTest, LoadTakesTheFolderFromTheCommandLine) {
  // Quotes and line breaks in names, and the file URIs that the free
  // desktops' file managers pass, exist only on POSIX systems.
  const bool posix = platform::PathSeparator() == '/';
  const std::string music = MakeFolder("music");
  MakeFolder("music/Песни");
  if (posix) {
    MakeFolder("music/a\"b");
    MakeFolder("music/ends with dq\"");
    MakeFolder("music/new\nline");
  }
  MakeFile("music/song.mp3");
  struct Case {
    const char* name;
    const char* command_line;  // {dir} is the folder "music", {file} a file in it
    const char* shown;         // the folder field afterwards
    const char* caption;
    bool ok_enabled;
    bool invalid_message;
    bool posix_only = false;
  };
  // Only an outer quote at either end is dropped, and a path that exists as given keeps its
  // closing quote. A lone quote leaves an empty path but still counts as a folder given: the
  // caption becomes " - Vellorin" and the message appears, while an empty command line gives plain
  // "Vellorin" and no message. A file URI is decoded (%0A becomes a line break), but one that
  // names another host stays as typed and fails as a folder.
  const Case cases[] = {
      {"empty", "", "", "Vellorin", false, false},
      {"quoted folder", "\"{dir}\"", "{dir}", "{dir} - Vellorin", true, false},
      {"opening quote only", "\"{dir}", "{dir}", "{dir} - Vellorin", true, false},
      {"closing quote only", "{dir}\"", "{dir}", "{dir} - Vellorin", true, false},
      {"quotes inside stay", "\"{dir}/a\"b\"", "{dir}/a\"b", "{dir}/a\"b - Vellorin", true, false,
       true},
      {"single quote", "\"", "", " - Vellorin", false, true},
      {"file", "{file}", "{file}", "{file} - Vellorin", false, true},
      {"missing path", "{dir}/nothing", "{dir}/nothing", "{dir}/nothing - Vellorin", false, true},
      {"Cyrillic folder", "\"{dir}/Песни\"", "{dir}/Песни", "{dir}/Песни - Vellorin", true, false},
      {"folder ending in a quote, as given", "{dir}/ends with dq\"", "{dir}/ends with dq\"",
       "{dir}/ends with dq\" - Vellorin", true, false, true},
      {"file URI", "file://{dir}/new%0Aline", "{dir}/new\nline", "{dir}/new\nline - Vellorin", true,
       false, true},
      {"file URI of a file", "file://{file}", "{file}", "{file} - Vellorin", false, true, true},
      {"URI of another host", "file://elsewhere{dir}", "file://elsewhere{dir}",
       "file://elsewhere{dir} - Vellorin", false, true},
  };
  for (const Case& c : cases) {
    if (c.posix_only && !posix) continue;
    SCOPED_TRACE(c.name);
    views.messages.clear();
    // Paths below {dir} in the system's separators, as the folder made
    // absolute shows them.
    const auto expand = [&](const char* text) {
      // Separators are turned round before the placeholders are filled in, so the real paths go in
      // untouched. On Windows "{dir}/nothing" first becomes "{dir}\nothing", then gets the folder.
      const std::string native = posix ? text : Replace(text, "/", "\\");
      return Replace(Replace(native, "{file}", Path("music/song.mp3")), "{dir}", music);
    };
    const auto window = Start(expand(c.command_line));
    FakeView& view = View(*window);
    EXPECT_EQ(view.controls[kFolderEdit].text, expand(c.shown));
    if (*c.command_line != '\0') {
      // The caret is counted in code points, not bytes: "Песни" moves it by 5, although it takes
      // 10 bytes in UTF-8.
      EXPECT_EQ(view.controls[kFolderEdit].caret, CountCodePoints(view.controls[kFolderEdit].text));
    }
    EXPECT_EQ(view.title, expand(c.caption));
    EXPECT_EQ(view.controls[kOkButton].enabled, c.ok_enabled);
    EXPECT_EQ(view.controls[kMaskCombo].text, "*.*");
    if (c.invalid_message) {
      ASSERT_EQ(views.messages.size(), 1u);
      EXPECT_EQ(views.messages[0].message, kInvalidFolder);
      EXPECT_FALSE(views.messages[0].window_visible);
    } else {
      EXPECT_TRUE(views.messages.empty());
    }
  }
}

TEST_F(MainWindowTest, LoadPointsAnExistingMenuEntryAtThisProgram) {
  // The window is destroyed at the end of this statement, so the count below covers its whole
  // life: exactly one update.
  Start("");
  EXPECT_EQ(menu.command_updates, 1);
}

TEST_F(MainWindowTest, LoadFillsTheMaskListFromTheHistory) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> stored;
    std::vector<std::string> list;
  };
  // One stored mask is enough to replace the three built-in ones entirely. Reading stops at the
  // first empty entry, so an empty Mask0 hides the "*.ogg" in Mask1 and the built-in list comes
  // back.
  const Case cases[] = {
      {"nothing stored", {}, {"*.*", "*.mp3", "*.avi"}},
      {"two masks", {{"Mask0", "*.ogg"}, {"Mask1", "*.MP3"}}, {"*.ogg", "*.MP3"}},
      {"empty Mask0 stops reading", {{"Mask0", ""}, {"Mask1", "*.ogg"}}, {"*.*", "*.mp3", "*.avi"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, masks stored for the previous case would still be read.
    store.values.clear();
    for (const auto& [key, value] : c.stored) Store(key, value);
    const auto window = Start("");
    EXPECT_EQ(View(*window).controls[kMaskCombo].items, c.list);
    EXPECT_EQ(View(*window).controls[kMaskCombo].text, c.list.front());
  }
}

TEST_F(MainWindowTest, PickerResultSetsTheFolderOrChangesNothing) {
  const std::string music = MakeFolder("music");
  MakeFolder("music/Песни");
  MakeFile("music/song.mp3");
  struct Case {
    const char* name;
    const char* command_line;
    std::optional<std::string> picked;
    std::string shown;
    std::string caption;
    bool ok_enabled;
    std::string start;  // where the picker opens
    ControlId focus;
  };
  const std::string& m = music;
  // The picker opens at the current folder only if that is a directory; for "{dir}/gone" it gets
  // an empty start. The focus column counts only in rows with a pick, since a cancelled picker
  // leaves the focus on the Browse button. A pick that is no directory is still shown in the field
  // and the caption, but OK stays disabled.
  const Case cases[] = {
      {"cancelled while ready", "{dir}", std::nullopt, m, m + " - Vellorin", true, m, kFolderEdit},
      {"cancelled without folder", "", std::nullopt, "", "Vellorin", false, "", kFolderEdit},
      {"folder", "", music, m, m + " - Vellorin", true, "", kOkButton},
      {"Cyrillic folder", "{dir}", music + "/Песни", m + "/Песни", m + "/Песни - Vellorin", true, m,
       kOkButton},
      {"file", "{dir}", music + "/song.mp3", m + "/song.mp3", m + "/song.mp3 - Vellorin", false, m,
       kBrowseButton},
      {"missing", "{dir}/gone", music + "/gone", m + "/gone", m + "/gone - Vellorin", false, "",
       kBrowseButton},
      {"root", "", "/", "/", "/ - Vellorin", true, "", kOkButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto window = Start(Replace(c.command_line, "{dir}", music));
    FakeView& view = View(*window);
    // Cleared after Start, because Load has already told the invalid folder in the "missing" case.
    // The check at the end of the loop then covers the picker alone.
    views.messages.clear();
    views.picked = c.picked;
    // Puts the focus somewhere other than Browse, so that the focus checked later must come from
    // the click or from the pick.
    view.focus = kFolderEdit;
    ASSERT_TRUE(view.Click(kBrowseButton));
    EXPECT_EQ(views.picker_prompt, "Выберите папку для индексирования");
    EXPECT_EQ(views.picker_start, c.start);
    EXPECT_EQ(view.controls[kFolderEdit].text, c.shown);
    if (c.picked) {
      EXPECT_EQ(view.controls[kFolderEdit].caret, CountCodePoints(c.shown));
    }
    EXPECT_EQ(view.title, c.caption);
    EXPECT_EQ(view.controls[kOkButton].enabled, c.ok_enabled);
    // After a usable folder, Enter starts the run rather than the picker.
    EXPECT_EQ(view.focus, c.picked ? c.focus : kBrowseButton);
    EXPECT_TRUE(views.messages.empty());
  }
}

TEST_F(MainWindowTest, StartsInTheDesignStateWithTheFocusInTheFolderField) {
  const auto window = Start(MakeFolder("music"));
  FakeView& view = View(*window);
  window->Show();
  EXPECT_TRUE(view.shown);
  EXPECT_EQ(view.focus, kFolderEdit);
  EXPECT_EQ(view.controls[kFolderEdit].caret, CountCodePoints(view.controls[kFolderEdit].text));
  EXPECT_EQ(view.controls[kFilesOption].check, Check::kChecked);
  EXPECT_EQ(view.controls[kFoldersOption].check, Check::kUnchecked);
  EXPECT_EQ(view.controls[kRecursiveCheck].check, Check::kUnchecked);
  EXPECT_FALSE(view.controls[kStatusLabel].visible);
  EXPECT_FALSE(view.controls[kObjectLabel].visible);
  EXPECT_EQ(view.controls[kObjectLabel].text, "");
  EXPECT_FALSE(view.busy);
  // The controls are laid out once, in the constructor; neither Load nor Show may place them
  // again.
  EXPECT_EQ(view.placements, 1);
}

TEST_F(MainWindowTest, EnterWhileOkIsDisabledDoesNothing) {
  const auto window = Start("");
  // With no folder OK is disabled, and Enter must respect that just as a click would.
  View(*window).PressEnter();
  EXPECT_EQ(View(*window).quits, 0);
  EXPECT_FALSE(window->Running());
  EXPECT_TRUE(views.messages.empty());
}

TEST_F(MainWindowTest, CancelEscAndTheCloseBoxUnloadTheOptionsAndEnd) {
  enum class Way { kCancel, kEsc, kCloseBox };
  for (const Way way : {Way::kCancel, Way::kEsc, Way::kCloseBox}) {
    SCOPED_TRACE(static_cast<int>(way));
    // Otherwise the "File" value stored by the previous way would satisfy the check even if this
    // way stored nothing.
    store.values.clear();
    const auto window = Start("");
    FakeView& view = View(*window);
    // Loads the options window without showing it. The edit typed next exists only in its field,
    // so it can reach the store only through the unload.
    window->Options();
    Options()->Type(kFileEdit, "changed %1.txt");
    EXPECT_FALSE(Options()->shown);
    switch (way) {
      case Way::kCancel:
        view.Click(kCancelButton);
        break;
      case Way::kEsc:
        view.PressEscape();
        break;
      case Way::kCloseBox:
        view.CloseBox();
        break;
    }
    EXPECT_EQ(view.quits, 1);
    EXPECT_FALSE(window->OptionsLoaded());
    EXPECT_EQ(Stored("File"), "changed %1.txt");
    EXPECT_EQ(Stored("Mask0"), "<none>");  // no run, no history
    // Nothing reaches a window that has unloaded.
    view.CloseBox();
    view.Click(kCancelButton);
    EXPECT_EQ(view.quits, 1);
  }
}

TEST_F(MainWindowTest, OptionsButtonShowsTheOptionsModallyAndTheyStoreOnClose) {
  const auto window = Start("");
  bool shown_modally = false;
  // Acts as the user while the options window is modal: it edits a field and closes the window.
  // Click on the options button returns only after this, so the checks below see the finished
  // state.
  views.on_modal = [&](FakeView& options) {
    // The designs are compared by address, which tells the options view from any other view
    // without looking at its contents.
    shown_modally = &options.design == &OptionsWindowDesign() && options.shown;
    options.Type(kFileEdit, "edited.txt");
    options.CloseBox();
  };
  View(*window).Click(kOptionsButton);
  EXPECT_TRUE(shown_modally);
  EXPECT_FALSE(window->OptionsLoaded());
  EXPECT_EQ(Options(), nullptr);  // unloaded and gone
  EXPECT_EQ(Stored("File"), "edited.txt");
  EXPECT_EQ(View(*window).quits, 0);
  // The next load reads what was stored.
  window->Options();
  EXPECT_EQ(Options()->controls[kFileEdit].text, "edited.txt");
}

// What the window showed when a message box of the run came up.
struct RunningSnapshot {
  bool inputs_disabled = false;
  bool buttons_hidden = false;
  bool labels_shown = false;
  // True only if the options window is loaded as well as hidden; with no options view it stays
  // false.
  bool options_hidden = false;
  bool busy = false;
  ControlId focus = -1;
};

RunningSnapshot Snapshot(const FakeView& v, const FakeView* options) {
  RunningSnapshot s;
  // Joined with "and", so a single input left enabled makes the whole flag false.
  s.inputs_disabled = !v.controls[kBrowseButton].enabled && !v.controls[kFilesOption].enabled &&
                      !v.controls[kFoldersOption].enabled && !v.controls[kMaskCombo].enabled &&
                      !v.controls[kRecursiveCheck].enabled;
  s.buttons_hidden = !v.controls[kOkButton].visible && !v.controls[kCancelButton].visible &&
                     !v.controls[kOptionsButton].visible;
  s.labels_shown = v.controls[kStatusLabel].visible && v.controls[kObjectLabel].visible;
  s.options_hidden = options != nullptr && !options->shown;
  s.busy = v.busy;
  s.focus = v.focus;
  return s;
}

TEST_F(MainWindowTest, OkRunsOneIndexOnItsThreadAndEndsWithEveryOutcome) {
  struct Case {
    const char* name;
    bool ask;        // AskOverwrite stored as "1"
    bool old_index;  // an index file exists already
    bool blocked;    // a folder stands where the index file goes
    std::deque<Answer> answers;
    Message last;  // the last box, its text cut at "{...}"
  };
  // "Completed" counts 1 file, since the mask and the missing recursion leave only a.mp3.
  // "Declined" needs both the stored AskOverwrite and an old index for the question to come up. In
  // "file error" a folder bears the index file's name, so the file cannot be written.
  const Case cases[] = {
      {"completed",
       false,
       false,
       false,
       {},
       {"Создание индекса завершено, обработано 1 файлов и {...}", "Vellorin",
        MessageIcon::kInformation}},
      {"declined",
       true,
       true,
       false,
       {Answer::kNo},
       {"Файл индекса \"{...}", "Vellorin", MessageIcon::kQuestion, MessageButtons::kYesNo, 1}},
      {"file error",
       false,
       false,
       true,
       {},
       {"Ошибка работы с файлом индекса: {...}", "Vellorin", MessageIcon::kCritical}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, so that the index of one cannot turn up as the old index of another.
    const std::string folder = MakeFolder(std::string("music-") + c.name);
    // The default file name "(index) %1.txt" with the folder's name for %1, for example "(index)
    // music-completed.txt".
    const fs::path index = fs::path(folder) / (std::string("(index) music-") + c.name + ".txt");
    MakeFolder(std::string("music-") + c.name + "/sub");
    // Three files for three outcomes: a.mp3 is listed, b.txt fails the mask "*.mp3", and sub/c.mp3
    // lies below the folder while recursion is off.
    std::ofstream(fs::path(folder) / "a.mp3");
    std::ofstream(fs::path(folder) / "b.txt");
    std::ofstream(fs::path(folder) / "sub/c.mp3");
    if (c.old_index) std::ofstream(index) << "old";
    if (c.blocked) fs::create_directory(index);
    store.values.clear();
    if (c.ask) Store("AskOverwrite", "1");
    views.messages.clear();
    views.answers = c.answers;

    const auto window = Start("\"" + folder + "\"");
    FakeView& view = View(*window);
    std::vector<RunningSnapshot> seen;
    // Records the window at the moment a box comes up, since the running state cannot be read once
    // the run has ended. The hook refers to locals of this pass, so it is taken off again after
    // the run.
    views.on_message = [&](const ShownMessage&) { seen.push_back(Snapshot(view, Options())); };
    window->Show();
    view.Type(kMaskCombo, "*.mp3");
    // OK is about to be hidden, so the focus has to move; the snapshot expects it in the folder
    // field.
    view.focus = kOkButton;
    view.PressEnter();
    EXPECT_TRUE(window->Running());
    // The OK handler returned at once; the run goes on on its own thread.
    ASSERT_TRUE(view.RunUntil([&] { return view.quits > 0; }));
    views.on_message = nullptr;

    EXPECT_EQ(view.quits, 1);
    ASSERT_FALSE(views.messages.empty());
    Message last = views.messages.back().message;
    // Both texts are cut at the same place and get the same marker, so only the part before
    // "{...}" is compared. Each row must contain the marker.
    const std::size_t cut = c.last.text.find("{...}");
    last.text = last.text.substr(0, cut) + "{...}";
    EXPECT_EQ(last, c.last);
    EXPECT_TRUE(views.messages.back().window_visible);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen[0].inputs_disabled);
    EXPECT_TRUE(seen[0].buttons_hidden);
    EXPECT_TRUE(seen[0].labels_shown);
    EXPECT_TRUE(seen[0].options_hidden);
    EXPECT_EQ(seen[0].focus, kFolderEdit);
    // The history is stored before the run, whatever its outcome; the
    // options, read from the hidden window, are stored when it unloads.
    EXPECT_EQ(Stored("Mask0"), "*.mp3");
    // The used mask moves to the front of the list shown: "*.*", "*.mp3", "*.avi" becomes "*.mp3",
    // "*.*", "*.avi".
    EXPECT_EQ(Stored("Mask1"), "*.*");
    EXPECT_EQ(Stored("File"), "(index) %1.txt");
    // The options are stored even when nobody opened their window, so an unset AskOverwrite ends
    // up as "0".
    EXPECT_EQ(Stored("AskOverwrite"), c.ask ? "1" : "0");
    EXPECT_FALSE(window->OptionsLoaded());
    if (std::string(c.name) == "completed") {
      const std::string text = ReadFile(index);
      // The line breaks on both sides make sure the name stands on a line of its own and is not
      // part of a longer one.
      EXPECT_NE(text.find("\r\na.mp3\r\n"), std::string::npos) << text;
      EXPECT_EQ(text.find("c.mp3"), std::string::npos);
      EXPECT_EQ(text.find("b.txt"), std::string::npos);
      EXPECT_FALSE(view.busy);  // the run set the default pointer back
      EXPECT_EQ(view.controls[kStatusLabel].text, "Создание индекса завершено");
    }
    if (std::string(c.name) == "declined") {
      // The question comes in the middle of the run, so the hourglass is still on. After a "no"
      // there is no summary box, and the old index keeps its text.
      EXPECT_TRUE(seen[0].busy);
      EXPECT_EQ(views.messages.size(), 1u);
      EXPECT_EQ(ReadFile(index), "old");
    }
    // Nothing that starts a second run is reachable.
    EXPECT_FALSE(view.Click(kOkButton));
    // Goes past the view, which already refuses the click on the hidden button, to reach the
    // window's own check that it has unloaded.
    window->OnClick(kOkButton);
    EXPECT_EQ(view.quits, 1);
  }
}

TEST_F(MainWindowTest, OkStoresTheMaskHistoryFromTheComboBox) {
  struct Case {
    const char* name;
    std::function<void(FakeView&)> choose;
    std::vector<std::string> stored;  // Mask0, Mask1, ...
  };
  const auto type = [](const char* text) {
    return [text](FakeView& v) { v.Type(kMaskCombo, text); };
  };
  // The history starts as A to E. A new mask goes in front and the rest move down one; a known
  // one, such as C at index 2, moves to the front and its old place closes. Masks match only as
  // exact text, so "a" and "B*" count as new beside "A" and "B".
  const Case cases[] = {
      {"typed mask", type("F"), {"F", "A", "B", "C", "D", "E"}},
      {"chosen from the list",
       [](FakeView& v) { v.SelectItem(kMaskCombo, 2); },
       {"C", "A", "B", "D", "E"}},
      {"differs in letter case", type("a"), {"a", "A", "B", "C", "D", "E"}},
      {"prefix of an entry", type("B*"), {"B*", "A", "B", "C", "D", "E"}},
  };
  // With no files to index, each run is over quickly; only the stored history matters here.
  const std::string folder = MakeFolder("empty");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.values.clear();
    for (int i = 0; i < 5; ++i) Store("Mask" + std::to_string(i), std::string(1, char('A' + i)));
    const auto window = Start(folder);
    FakeView& view = View(*window);
    c.choose(view);
    view.PressEnter();
    ASSERT_TRUE(view.RunUntil([&] { return view.quits > 0; }));
    for (std::size_t i = 0; i < c.stored.size(); ++i) {
      EXPECT_EQ(Stored("Mask" + std::to_string(i)), c.stored[i]) << i;
    }
    // Removes the index just written, so the next case starts from an empty folder again.
    fs::remove(fs::path(folder) / "(index) empty.txt");
  }
}

TEST_F(MainWindowTest, ProgressShowsOnTheCurrentObjectLineCentredAndShortened) {
  // Must be set before Start, because the layout is worked out in the constructor from the view's
  // font; at 4 px a character the factor is 1.0.
  views.char_width = 4;  // the design's own size
  const auto window = Start("");
  ASSERT_EQ(window->LayoutFactor(), 1.0);
  FakeView& view = View(*window);
  const PixelRect design = ToPixels(MainWindowDesign().controls[kObjectLabel].rect, 1.0);
  const int centre = design.left + design.width / 2;
  // 312 px wide, 8 px margins: 296 px of room, 74 characters of 4 px.
  struct Case {
    std::string text;
    std::string shown;
  };
  // 74 characters fill the 296 px exactly and stay whole. 80 would need 320 px, so the middle is
  // replaced: 37 characters, the ellipsis and 36 characters make 74 again, the odd one going to
  // the front half.
  const Case cases[] = {
      {"a.mp3", "a.mp3"},
      {std::string(74, 'x'), std::string(74, 'x')},
      {std::string(40, 'a') + std::string(40, 'b'),
       std::string(37, 'a') + "…" + std::string(36, 'b')},
  };
  for (const Case& c : cases) {
    window->ShowCurrentObject(c.text);
    const FakeControl& label = view.controls[kObjectLabel];
    EXPECT_EQ(label.text, c.shown);
    // The ellipsis is three bytes in UTF-8 but one code point, so the shortened line is 74 * 4 =
    // 296 px wide.
    EXPECT_EQ(label.rect.width, CountCodePoints(c.shown) * views.char_width);
    // Some slack is needed: halving rounds down, and a full-width line has to start at the left
    // margin, wherever the design has its centre.
    EXPECT_LE(std::abs(label.rect.left + label.rect.width / 2 - centre), 8) << c.text;
    EXPECT_GE(label.rect.left, 8);
  }
}

// The names in a folder, without the tree below it.
std::set<std::string> Names(const fs::path& folder) {
  // A set, because a directory is listed in no fixed order; two listings can then be compared
  // directly.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST_F(MainWindowTest, TheCloseBoxDuringARunWritesNothingAndLeavesNothing) {
  // A flat folder of many files and a deep one, each with an earlier index.
  // Smaller on Windows, where Wine makes files slowly and the test's own
  // std::filesystem calls stop at MAX_PATH.
  const bool posix = platform::PathSeparator() == '/';
  const int files = posix ? 30000 : 3000, depth = posix ? 200 : 40;
  const fs::path flat = MakeFolder("flat");
  // Names appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict)
  // on a literal prepended to a temporary string.
  for (int i = 0; i < files; ++i) {
    std::ofstream(flat / std::string("f").append(std::to_string(i)).append(".mp3"));
  }
  fs::path deep = MakeFolder("deep");
  const fs::path deep_root = deep;
  for (int i = 0; i < depth; ++i) {
    deep /= std::string("d").append(std::to_string(i));
    fs::create_directory(deep);
    std::ofstream(deep / "x.mp3");
  }
  const std::string old_index = "old index\r\n\xff\r\n";
  struct Case {
    const char* name;
    fs::path folder;
    bool folders_only;
    bool recursive;
    int close_at_read;  // the walk's n-th folder read closes the window; 0: none
    bool close_at_write;
  };
  const Case cases[] = {
      {"flat, folders only, at the first read", flat, true, false, 1, false},
      {"flat, files, while writing", flat, false, false, 0, true},
      {"flat, folders only, while writing", flat, true, false, 0, true},
      {"deep, at the 2nd read", deep_root, false, true, 2, false},
      {"deep, well down", deep_root, false, true, depth * 3 / 5, false},
      {"deep, folders only, while writing", deep_root, true, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path index = c.folder / ("(index) " + c.folder.filename().string() + ".txt");
    std::ofstream(index, std::ios::binary) << old_index;
    const std::set<std::string> before = Names(c.folder);
    store.values.clear();

    // The hooks run on the run's threads; they are declared before the window
    // so that, however the case ends, the window has stopped and joined them
    // before they go.
    FakeView* shown = nullptr;
    std::atomic<int> reads{0};
    std::mutex stop_mutex;
    std::stop_token run_stop;  // the run's own, as its first read was given it
    // Closes the window, then holds the run until the window has asked it to
    // stop, so that the run cannot end first however slowly the UI thread
    // comes to the close. The token is polled: a wait on it through a
    // stop_callback can miss its wake-up with MinGW's libstdc++ 12.
    const auto close = [&] {
      shown->Post([shown] { shown->CloseBox(); });
      std::stop_token stop;
      {
        const std::lock_guard lock(stop_mutex);
        stop = run_stop;
      }
      if (!stop.stop_possible()) {
        ADD_FAILURE() << "closed before the run's first read";
        return;
      }
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    HookedFileSystem hooked(
        [&](const std::string&, const std::stop_token& stop) {
          {
            const std::lock_guard lock(stop_mutex);
            if (!run_stop.stop_possible()) run_stop = stop;
          }
          if (++reads == c.close_at_read) close();
        },
        [&] {
          if (c.close_at_write) close();
        });
    const auto window = Start(c.folder.string());
    FakeView& view = View(*window);
    shown = &view;
    context.fs = &hooked;
    if (c.folders_only) view.Click(kFoldersOption);
    if (c.recursive) view.Click(kRecursiveCheck);
    view.PressEnter();
    const bool quit = view.RunUntil([&] { return view.quits > 0; });
    context.fs = &platform::RealFileSystem();
    ASSERT_TRUE(quit);

    EXPECT_EQ(view.quits, 1);
    EXPECT_TRUE(views.messages.empty());  // no summary, no error
    EXPECT_EQ(ReadFile(index), old_index);
    EXPECT_EQ(Names(c.folder), before);  // no temporary left
    EXPECT_NE(Stored("Mask0"), "<none>");
    EXPECT_NE(Stored("AskOverwrite"), "<none>");
  }
}

// While the walk waits for a folder's read (as for a large folder), the
// current-object line names that folder, with its separator: posted by the
// pacer when the frame held it back, or at once when no pacer could start.
TEST_F(MainWindowTest, AFolderBeingReadShowsOnTheCurrentObjectLine) {
  const std::string sep(1, platform::PathSeparator());
  const std::pair<const char*, platform::ThreadStart> starts[] = {
      {"with a pacer", platform::StartSystemThread},
      {"the run's thread only", platform::LimitedThreadStart(1)},
  };
  for (const auto& [name, start] : starts) {
    SCOPED_TRACE(name);
    const std::string folder = MakeFolder(std::string("music ") + name);
    std::ofstream(fs::path(folder) / "a.mp3");
    const std::string big = MakeFolder(std::string("music ") + name + "/big") + sep;
    std::ofstream(fs::path(big) / "b.mp3");
    std::mutex mutex;
    std::condition_variable released_cv;
    bool released = false;
    HookedFileSystem hooked([&](const std::string& dir, const std::stop_token&) {
      if (dir != big) return;
      std::unique_lock lock(mutex);
      released_cv.wait(lock, [&] { return released; });
    });
    context.fs = &hooked;
    context.start_thread = start;
    const auto window = Start("\"" + folder + "\"");
    FakeView& view = View(*window);
    window->Show();
    view.Click(kRecursiveCheck);
    view.focus = kOkButton;
    view.PressEnter();
    const std::string& line = view.controls[kObjectLabel].text;
    const bool shown = view.RunUntil([&] { return line.ends_with("big" + sep); });
    {
      const std::lock_guard lock(mutex);
      released = true;
    }
    released_cv.notify_all();
    ASSERT_TRUE(view.RunUntil([&] { return view.quits > 0; }));
    context.fs = &platform::RealFileSystem();
    EXPECT_TRUE(shown) << line;
    EXPECT_NE(
        ReadFile(fs::path(folder) / ("(index) music " + std::string(name) + ".txt")).find("b.mp3"),
        std::string::npos);
  }
}

// When the run's thread cannot start (a process limit), the user is told in a
// box and the program ends without an index.
TEST_F(MainWindowTest, ARunThreadThatCannotStartIsToldAndWritesNothing) {
  const std::string folder = MakeFolder("music");
  std::ofstream(fs::path(folder) / "a.mp3");
  const std::set<std::string> before = Names(folder);
  context.start_thread = platform::LimitedThreadStart(0);
  const auto window = Start("\"" + folder + "\"");
  ASSERT_TRUE(OkToTheEnd(*window));
  EXPECT_EQ(View(*window).quits, 1);
  ASSERT_EQ(views.messages.size(), 1u);
  EXPECT_EQ(views.messages[0].message,
            (Message{"Не удалось начать создание индекса: системе не хватает ресурсов для нового "
                     "потока.",
                     "Vellorin", MessageIcon::kCritical}));
  EXPECT_EQ(Names(folder), before);
}

// A settings file that another process keeps locked: the mask history is
// refused, the user is told what was not saved and why, and the run goes on.
TEST_F(MainWindowTest, ABusySettingsStoreIsToldAndTheRunGoesOn) {
  const std::string folder = MakeFolder("music");
  std::ofstream(fs::path(folder) / "a.mp3");
  store.refuse_writes = true;
  store.busy = true;
  store.location = "/home/u/.config/Vellorin/Vellorin.ini";
  const auto window = Start("\"" + folder + "\"");
  ASSERT_TRUE(OkToTheEnd(*window));
  ASSERT_EQ(views.messages.size(), 2u);
  EXPECT_EQ(views.messages[0].message,
            (Message{"Не удалось сохранить список масок: файл настроек "
                     "/home/u/.config/Vellorin/Vellorin.ini занят другим процессом. Изменения "
                     "не будут запомнены.",
                     "Vellorin", MessageIcon::kExclamation}));
  EXPECT_EQ(views.messages[1].message.text.rfind("Создание индекса завершено", 0), 0u);
  EXPECT_NE(ReadFile(fs::path(folder) / "(index) music.txt").find("a.mp3"), std::string::npos);
}

}  // namespace
}  // namespace vellorin::ui::testing
