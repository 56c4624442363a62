/*
 * Drives the options window through fake views and checks what the user sees, what reaches the
 * settings store and which messages appear. Each test loads a window through the fixture, may type
 * or click in its fake view, and then reads the controls, the recorded messages or the stored
 * values. Options are written when the window unloads, so the tests that expect new stored values
 * close or unload it first. The store, the fake menu and the message list are shared by the cases
 * of one test, so the tables reset what could leak from one case into the next.
 */
#include "ui/options_window.h"

#include <gtest/gtest.h>

#include <optional>

#include "settings/settings.h"
#include "settings/template_presets.h"
#include "ui/core_test_support.h"
#include "ui/window_design.h"

namespace vellorin::ui::testing {
namespace {

// The expected messages are spelled out here, not taken from the window's code, so a change of
// wording, caption or icon fails the menu button test.
const Message kCreated{"Пункт в контекстном меню папок создан/обновлен успешно.", "Vellorin",
                       MessageIcon::kExclamation};
const Message kNotCreated{"Не удалось создать или обновить пункт в контекстном меню папок.",
                          "Vellorin", MessageIcon::kCritical};
const Message kRemoved{"Пункт в контекстном меню папок успешно удален.", "Vellorin",
                       MessageIcon::kExclamation};
const Message kNotRemoved{"Не удалось удалить пункт в контекстном меню папок.", "Vellorin",
                          MessageIcon::kCritical};

// Adds an owner view and a way to load the window to the shared fixture. Loaded windows are given
// `*owner` by reference and are locals of the tests, so they are gone before the fixture destroys
// the owner.
class OptionsWindowTest : public WindowCoreTest {
 protected:
  void SetUp() override {
    WindowCoreTest::SetUp();
    // The owner is made from the main window's design, so that a recorded message can be told
    // apart by the design it was shown over.
    owner = views.MakeView(MainWindowDesign(), no_events, nullptr);
  }
  // Each call makes a new window over the same context, so a later Load sees what an earlier
  // window stored.
  std::unique_ptr<OptionsWindow> Load() {
    auto window = std::make_unique<OptionsWindow>(context, views, *owner);
    window->Load();
    return window;
  }
  // The cast relies on `views` handing out FakeView objects for the windows it makes.
  static FakeView& View(OptionsWindow& w) { return static_cast<FakeView&>(w.View()); }

  // Declared before `owner`, because members are destroyed in reverse order and the owner view was
  // given a reference to these handlers.
  struct NoEvents : WindowEvents {
    void OnClick(ControlId) override {}
    void OnClose() override {}
  } no_events;
  std::unique_ptr<WindowView> owner;
};

TEST_F(OptionsWindowTest, FirstLoadShowsTheDefaultsAndClosingStoresThem) {
  const auto window = Load();
  FakeView& view = View(*window);
  EXPECT_EQ(view.controls[kFileEdit].text, "(index) %1.txt");
  EXPECT_EQ(view.controls[kAskCheck].check, Check::kUnchecked);
  EXPECT_EQ(window->Fields().templ, settings::DefaultTemplate());
  EXPECT_EQ(view.controls[kMenuNameEdit].text, "Создать Индекс");
  EXPECT_EQ(view.focus, kFileEdit);
  EXPECT_EQ(view.controls[kFileEdit].caret, 0);
  // Load leaves the view hidden. Marking it shown by hand is what lets the check after CloseBox
  // prove that closing hid it.
  view.shown = true;
  view.CloseBox();
  EXPECT_TRUE(window->Unloaded());
  EXPECT_FALSE(view.shown);
  EXPECT_EQ(Stored("File"), "(index) %1.txt");
  EXPECT_EQ(Stored("AskOverwrite"), "0");
  EXPECT_EQ(Stored("Template"), settings::DefaultTemplate());
  EXPECT_TRUE(views.messages.empty());
  // A second unload stores nothing more.
  store.values.clear();
  // The values were emptied just before, so any repeated write would show up as a new key.
  window->Unload();
  EXPECT_TRUE(store.values.empty());
}

// No field is touched between Load and Unload, so each case shows what a mere opening and closing
// does to the stored values.
TEST_F(OptionsWindowTest, LoadShowsTheStoredOptionsAndUnloadStoresThemBack) {
  struct Case {
    const char* name;
    std::string file, ask, templ;
    Check check;
    // Kept apart from `ask` because a value that is no known state is normalised: "yes" loads as
    // unticked and goes back as "0".
    std::string ask_stored_back;
  };
  const Case cases[] = {
      {"ticked", "%1 %2.txt", "1", "a\r\nb\r\n", Check::kChecked, "1"},
      {"unticked", "", "0", "", Check::kUnchecked, "0"},
      {"grayed stays grayed", "x", "2", "x", Check::kGrayed, "2"},
      {"not a number", "x", "yes", "x", Check::kUnchecked, "0"},
      // An untouched template goes back byte for byte, whatever a toolkit's
      // editor would make of a lone LF or CR.
      {"lone LF and CR kept", "x", "0", "a\nb\rc\r\n\xC2\xA0", Check::kUnchecked, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a value the window failed to write could be hidden by one left from the case
    // before.
    store.values.clear();
    Store("File", c.file);
    Store("AskOverwrite", c.ask);
    Store("Template", c.templ);
    const auto window = Load();
    EXPECT_EQ(View(*window).controls[kFileEdit].text, c.file);
    EXPECT_EQ(View(*window).controls[kAskCheck].check, c.check);
    window->Unload();
    EXPECT_EQ(Stored("File"), c.file);
    EXPECT_EQ(Stored("AskOverwrite"), c.ask_stored_back);
    // Reading the text back from an editor could change it: QtWindowView::Text, for one, returns
    // every line end as CR LF, so the lone LF in "a\nb" would come back as "a\r\nb".
    EXPECT_EQ(Stored("Template"), c.templ);
  }
}

TEST_F(OptionsWindowTest, EditedFieldsAreStoredAsTheUserLeftThem) {
  // Starts the box grayed, the one state from which the first click below is a special case.
  Store("AskOverwrite", "2");
  const auto window = Load();
  FakeView& view = View(*window);
  view.Type(kFileEdit, "");
  view.Click(kAskCheck);  // a grayed box takes a tick
  EXPECT_EQ(view.controls[kAskCheck].check, Check::kChecked);
  // Two clicks from a tick end on a tick when the box has two states. A box still cycling through
  // three would end elsewhere.
  view.Click(kAskCheck);  // and then the two states
  view.Click(kAskCheck);
  EXPECT_EQ(view.controls[kAskCheck].check, Check::kChecked);
  view.Type(kTemplateEdit, "z\r\n" + settings::DefaultTemplate());
  window->Unload();
  EXPECT_EQ(Stored("File"), "");
  EXPECT_EQ(Stored("AskOverwrite"), "1");
  EXPECT_EQ(Stored("Template"), "z\r\n" + settings::DefaultTemplate());
  // An emptied pattern comes back empty, not as the design text.
  EXPECT_EQ(View(*Load()).controls[kFileEdit].text, "");
}

TEST_F(OptionsWindowTest, MenuButtonsReportTheirResult) {
  struct Case {
    const char* name;
    ControlId button;
    bool ok;
    std::string caption;  // in the field
    Message message;
  };
  const Case cases[] = {
      {"create", kAddButton, true, "Индекс папки", kCreated},
      {"create with an empty caption", kAddButton, true, "", kCreated},
      {"create refused", kAddButton, false, "x", kNotCreated},
      {"remove", kRemoveButton, true, "x", kRemoved},
      {"remove refused", kRemoveButton, false, "x", kNotRemoved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake for each case makes `created` and `removes` count that case's single click.
    menu = FakeMenu{};
    menu.create_ok = menu.remove_ok = c.ok;
    context.menu = menu.Entry();
    views.messages.clear();
    const auto window = Load();
    FakeView& view = View(*window);
    view.shown = true;
    view.Type(kMenuNameEdit, c.caption);
    view.Click(c.button);
    // Stops the test here when the count is wrong, so that indexing an empty list below cannot
    // happen.
    ASSERT_EQ(views.messages.size(), 1u);
    EXPECT_EQ(views.messages[0].message, c.message);
    // The window is identified by the address of its design, which tells a message over the
    // options window from one over its owner.
    EXPECT_EQ(views.messages[0].window, &OptionsWindowDesign());
    if (c.button == kAddButton) {
      EXPECT_EQ(menu.created, std::vector<std::string>{c.caption});  // passed unchanged
    } else {
      EXPECT_EQ(menu.removes, 1);
    }
    EXPECT_TRUE(view.shown);  // the window stays open
  }
}

TEST_F(OptionsWindowTest, MenuNameFieldShowsTheEntrysCaptionWhenItFits) {
  struct Case {
    const char* name;
    std::string caption;
    std::string shown;
  };
  std::string ya127;
  // "я" takes two bytes in UTF-8, so this string has 127 characters in 254 bytes. Together with
  // the 128 ASCII characters below it shows that the limit counts characters, not bytes: 254 bytes
  // fit and 128 do not.
  for (int i = 0; i < 127; ++i) ya127 += "я";
  const Case cases[] = {
      {"no entry", "", "Создать Индекс"},
      {"an entry", "Индекс \"Ёж\" 50% s_x 'q'", "Индекс \"Ёж\" 50% s_x 'q'"},
      {"127 characters", ya127, ya127},
      {"128 characters count as none", ya127 + "я", "Создать Индекс"},
      {"128 ASCII characters", std::string(128, 'x'), "Создать Индекс"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Changed after the fixture was set up, so the menu entry has to read the fake's caption when
    // Load asks for it.
    menu.caption = c.caption;
    EXPECT_EQ(View(*Load()).controls[kMenuNameEdit].text, c.shown);
  }
}

TEST_F(OptionsWindowTest, AddressLinkOpensTheMakersAddress) {
  const auto window = Load();
  FakeView& view = View(*window);
  // The brackets belong to the link's text alone; the address that is opened carries none.
  EXPECT_EQ(view.controls[kAddressLink].text, "[ " + MakerAddress() + " ]");
  view.Click(kAddressLink);
  EXPECT_EQ(views.opened, std::vector<std::string>{MakerAddress()});
  EXPECT_TRUE(views.messages.empty());
}

// A sample link fills the template and gives the file name the sample's
// extension; both are stored as any edit is.
TEST_F(OptionsWindowTest, SampleLinksFillTheTemplateAndTheExtension) {
  const auto window = Load();
  FakeView& view = View(*window);
  const std::vector<settings::TemplatePreset> presets = settings::TemplatePresets();
  // The sample links must have consecutive control ids in the order of TemplatePresets(), since
  // the index in the list is the offset from kPresetFirst.
  for (int i = 0; i < kPresetCount; ++i) {
    EXPECT_EQ(view.controls[kPresetFirst + i].text, presets[static_cast<std::size_t>(i)].name);
  }
  view.Click(kPresetFirst + 1);
  EXPECT_EQ(window->Fields().templ, presets[1].text);
  // The extension alone changes: "(index) %1.txt" becomes "(index) %1.csv", and the rest of the
  // pattern stays.
  EXPECT_EQ(view.controls[kFileEdit].text, "(index) %1.csv");
  // The field now holds the text of sample 1, not the user's own, so this click replaces it
  // without a question. The check for no messages at the end covers that.
  view.Click(kPresetFirst + 0);
  EXPECT_EQ(window->Fields().templ, settings::DefaultTemplate());
  EXPECT_EQ(view.controls[kFileEdit].text, "(index) %1.txt");
  view.Click(kPresetFirst + 2);
  window->Unload();
  EXPECT_EQ(Stored("Template"), presets[2].text);
  EXPECT_EQ(Stored("File"), "(index) %1.html");
  EXPECT_TRUE(views.messages.empty());
}

// A sample link over a template that no sample made asks first: "no" keeps
// the template and the file name as they were.
TEST_F(OptionsWindowTest, SampleLinksAskBeforeReplacingTheUsersTemplate) {
  const std::vector<settings::TemplatePreset> presets = settings::TemplatePresets();
  const Message question{"Заменить шаблон образцом «" + presets[1].name +
                             "»? Текст, который сейчас в поле шаблона, будет потерян.",
                         "Vellorin", MessageIcon::kQuestion, MessageButtons::kYesNo, 1};
  struct Case {
    const char* name;
    std::string stored;                // the stored template, "" for none
    // No value leaves the field untouched, while an empty string means that the user cleared it,
    // as in the "emptied" case.
    std::optional<std::string> typed;  // typed into the field
    Answer answer;
    // The two differ: an emptied field or another sample's text is replaced without asking. Those
    // cases still queue kNo, so an unexpected question would keep the template and fail the test.
    bool asked, replaced;
  };
  const Case cases[] = {
      {"typed, kept", "", "моя строка %0", Answer::kNo, true, false},
      {"typed, replaced", "", "моя строка %0", Answer::kYes, true, true},
      {"stored, kept", "свой %0\r\n", std::nullopt, Answer::kNo, true, false},
      {"emptied", "", "", Answer::kNo, false, true},
      {"another sample", presets[3].text, std::nullopt, Answer::kNo, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.values.clear();
    views.messages.clear();
    // With no stored key the window starts from its default template; storing "" would load an
    // empty one instead.
    if (!c.stored.empty()) Store("Template", c.stored);
    const auto window = Load();
    FakeView& view = View(*window);
    if (c.typed) view.Type(kTemplateEdit, *c.typed);
    // Read after the typing, so it holds the very text that a "no" has to preserve.
    const std::string before = window->Fields().templ;
    views.answers = {c.answer};
    view.Click(kPresetFirst + 1);
    ASSERT_EQ(views.messages.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(views.messages[0].message, question);
    }
    EXPECT_EQ(window->Fields().templ, c.replaced ? presets[1].text : before);
    EXPECT_EQ(view.controls[kFileEdit].text, c.replaced ? "(index) %1.csv" : "(index) %1.txt");
  }
}

TEST_F(OptionsWindowTest, HelpLinkShowsTheFieldsAndFilters) {
  const auto window = Load();
  FakeView& view = View(*window);
  EXPECT_EQ(view.controls[kFieldsHelpLink].text, "Поля и фильтры: справка");
  view.Click(kFieldsHelpLink);
  ASSERT_EQ(views.messages.size(), 1u);
  EXPECT_EQ(views.messages[0].message, (Message{.text = kFieldsHelp,
                                                .caption = "Vellorin - Поля и фильтры",
                                                .icon = MessageIcon::kInformation,
                                                .blanks_only = true}));
  // The comparison above takes the expected text from kFieldsHelp itself and would accept any
  // wording. This loop checks that the help really names these fields, filters and examples.
  for (const char* named :
       {"%{name}", "%{dir}", "%{ext}", "%{path}", "%{size}", "%{date}", "%{time}", "|html", "|csv",
        "|json", "%{size|human}", "%{1|html}", "%{8|human}", "*.mp3;*.flac"}) {
    EXPECT_NE(views.messages[0].message.text.find(named), std::string::npos) << named;
  }
}

TEST_F(OptionsWindowTest, StoreRefusalIsToldOnceOverTheWindowThatIsShown) {
  store.refuse_writes = true;
  auto first = Load();
  // Marked shown so that the refusal is expected over this window and not over its owner.
  View(*first).shown = true;
  first->Unload();
  ASSERT_EQ(views.messages.size(), 1u);
  EXPECT_EQ(views.messages[0].message.icon, MessageIcon::kExclamation);
  EXPECT_EQ(views.messages[0].message.caption, "Vellorin");
  EXPECT_EQ(views.messages[0].window, &OptionsWindowDesign());
  // The second window shares the context, where the refusal is already noted, so its failed write
  // adds no message.
  Load()->Unload();
  EXPECT_EQ(views.messages.size(), 1u);
  // Hidden (loaded for a run): told over the main window.
  context.store_refusal_told = false;
  // The flag was cleared so that the refusal can be told again, this time by a window that was not
  // shown.
  Load()->Unload();
  ASSERT_EQ(views.messages.size(), 2u);
  EXPECT_EQ(views.messages[1].window, &MainWindowDesign());
}

TEST_F(OptionsWindowTest, EscapeAndEnterDoNothing) {
  const auto window = Load();
  FakeView& view = View(*window);
  view.shown = true;
  view.PressEscape();
  view.PressEnter();
  EXPECT_TRUE(view.shown);
  EXPECT_FALSE(window->Unloaded());
  EXPECT_TRUE(views.messages.empty());
  // Nothing was unloaded, so not even the default pattern has been written.
  EXPECT_EQ(Stored("File"), "<none>");
}

}  // namespace
}  // namespace vellorin::ui::testing
