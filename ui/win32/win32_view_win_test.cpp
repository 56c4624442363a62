// The Win32 view on its own, with the two windows' designs and a recorder in
// place of the window logic. Needs a display.
#include "ui/win32/win32_view_win.h"

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/wide_text_win.h"
#include "ui/field_text_cases.h"
#include "ui/window_design.h"

namespace vellorin::ui {
namespace {

using platform::Narrow;

// Stands in for the window logic: it notes clicks in the order they arrive and counts close
// requests, but acts on neither, so a test sees what the view does by itself.
struct Recorder : WindowEvents {
  void OnClick(ControlId control) override { clicks.push_back(control); }
  void OnClose() override { ++closes; }
  std::vector<ControlId> clicks;
  int closes = 0;
};

// Runs the messages that are waiting, through the dialog keyboard handling.
void Pump() {
  MSG message;
  // A null window takes the messages of every window of this thread, the posted task messages
  // included. The loop ends as soon as the queue is empty and waits for nothing.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (!TranslateDialogMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

// The control with the focus, once a shown window has it: the window
// manager activates a new window a little later.
HWND AwaitFocus() {
  // Up to 500 rounds of 10 ms, so about five seconds, then null if no window took the focus.
  // GetFocus() sees the calling thread's focus alone, so this must run on the thread that made the
  // windows.
  for (int i = 0; i < 500 && !GetFocus(); ++i) {
    Pump();
    Sleep(10);
  }
  return GetFocus();
}

// A key pressed in the control that has the focus.
void Press(WPARAM key) {
  HWND focus = AwaitFocus();
  ASSERT_NE(focus, nullptr);
  // The keys are posted, not sent: a sent key would go straight to the control and miss
  // IsDialogMessageW, which turns Enter and Esc into commands. The last argument is a repeat count
  // of 1, and for the release also the two top bits, which mark a key that was down and is now let
  // go.
  PostMessageW(focus, WM_KEYDOWN, key, 1);
  PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
  Pump();
}

std::string ClassName(HWND hwnd) {
  wchar_t name[64];
  // The returned length sets the string's size, so a failed call, which returns 0, gives an empty
  // string.
  return Narrow(std::wstring(name, static_cast<std::size_t>(GetClassNameW(hwnd, name, 64))));
}

std::string TextOf(HWND hwnd) {
  wchar_t text[512];
  // Holds up to 511 characters; a longer text comes back cut. For a window of another thread of
  // this process the call sends a message, so it returns once that thread handles messages.
  return Narrow(std::wstring(text, static_cast<std::size_t>(GetWindowTextW(hwnd, text, 512))));
}

const char* NameOf(HWND hwnd) {
  // The pointer CreateControl() stored on the control, not a copy; null for a window that has no
  // such property.
  return static_cast<const char*>(GetPropW(hwnd, L"Vellorin.ObjectName"));
}

// Gives each test a fresh main window, laid out but not shown, and an options window when a test
// asks for one. The events of the two windows go to separate recorders, so a click reported to the
// wrong one is noticed.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = std::make_unique<Win32View>(MainWindowDesign(), main_events_, nullptr);
    // A fatal failure here skips the test's body, which would otherwise use a view without a
    // window.
    ASSERT_NE(main_->Window(), nullptr);
    // The controls are created with an empty rectangle, so they need a layout before any test that
    // depends on their size.
    LayOut(MainWindowDesign(), *main_);
  }
  void TearDown() override {
    // The options view goes first: it keeps a plain pointer to the main view, and its window is
    // owned by the main one, which would take it along when destroyed.
    options_.reset();
    main_.reset();
    // Drops what the closed windows left in the thread's queue, so that the next test does not
    // start with it.
    Pump();
  }
  // The reference holds until TearDown() or the next call, which replaces the view.
  Win32View& OpenOptions() {
    options_ = std::make_unique<Win32View>(OptionsWindowDesign(), options_events_, main_.get());
    LayOut(OptionsWindowDesign(), *options_);
    return *options_;
  }

  // Declared before the views, which keep references to them, so that they are destroyed after
  // them.
  Recorder main_events_, options_events_;
  std::unique_ptr<Win32View> main_, options_;
};

TEST_F(ViewTest, ControlsAreMadeFromTheDesign) {
  const WindowDesign& design = MainWindowDesign();
  const struct {
    ControlKind kind;
    const char* window_class;
  } classes[] = {
      {ControlKind::kPicture, "Static"},      {ControlKind::kLabel, "Static"},
      {ControlKind::kReadOnlyEdit, "Edit"},   {ControlKind::kButton, "Button"},
      {ControlKind::kOptionButton, "Button"}, {ControlKind::kComboBox, "ComboBox"},
      {ControlKind::kCheckBox, "Button"},     {ControlKind::kSeparator, "Static"},
  };
  for (std::size_t i = 0; i < design.controls.size(); ++i) {
    const ControlDesign& c = design.controls[i];
    HWND hwnd = main_->Control(static_cast<ControlId>(i));
    ASSERT_NE(hwnd, nullptr) << c.object_name;
    EXPECT_STREQ(NameOf(hwnd), c.object_name);
    // A kind that is not in the table passes without a check of its class.
    for (const auto& k : classes) {
      if (k.kind == c.kind) {
        EXPECT_STRCASEEQ(ClassName(hwnd).c_str(), k.window_class) << c.object_name;
      }
    }
    // A combo box's window text is that of its field, so it is not compared with the caption.
    if (c.kind != ControlKind::kComboBox) {
      EXPECT_EQ(TextOf(hwnd), c.caption) << c.object_name;
    }
    EXPECT_EQ(IsWindowEnabled(hwnd) != FALSE, c.enabled) << c.object_name;
    // The style bit is read because IsWindowVisible() is false for every child while the window
    // itself is hidden.
    EXPECT_EQ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0, c.visible) << c.object_name;
  }
  EXPECT_EQ(main_->Items(kMaskCombo), (std::vector<std::string>{"*.*", "*.mp3", "*.avi"}));
  EXPECT_EQ(main_->GetCheck(kFilesOption), Check::kChecked);
  EXPECT_EQ(TextOf(main_->Window()), "Vellorin");
  // The read-only field: selectable, not editable.
  EXPECT_NE(GetWindowLongPtrW(main_->Control(kFolderEdit), GWL_STYLE) & ES_READONLY, 0);
  EXPECT_EQ(SendMessageW(OpenOptions().Control(kMenuNameEdit), EM_GETLIMITTEXT, 0, 0),
            kMenuNameMaxLength);
}

TEST_F(ViewTest, TabOrderIsTheDesignsAndTheOptionGroupIsOneStop) {
  main_->Show();
  const auto order = [&] {
    std::vector<std::string> names;
    HWND first = GetNextDlgTabItem(main_->Window(), nullptr, FALSE);
    // The search wraps round, so the walk ends when it meets the first control again. The limit of
    // 20 names stops it if it never does.
    for (HWND at = first; at && names.size() < 20;) {
      names.push_back(NameOf(at));
      at = GetNextDlgTabItem(main_->Window(), at, FALSE);
      if (at == first) break;
    }
    return names;
  };
  // cmdOK is disabled at first, so the focus passes it by.
  EXPECT_EQ(order(), (std::vector<std::string>{"txtDir", "cmbMask", "chkSubfolder", "cmdCancel",
                                               "cmdOptions", "optIdx0", "cmdBrowse"}));
  main_->SetEnabled(kOkButton, true);
  // SetCheck() unchecks the other options of the group and moves the tab stop to the checked one,
  // so optIdx1 takes the place of optIdx0 in the order below.
  main_->SetCheck(kFoldersOption, Check::kChecked);
  EXPECT_EQ(main_->GetCheck(kFilesOption), Check::kUnchecked);
  EXPECT_EQ(order(), (std::vector<std::string>{"txtDir", "cmbMask", "chkSubfolder", "cmdOK",
                                               "cmdCancel", "cmdOptions", "optIdx1", "cmdBrowse"}));
  // The focus starts in the folder field.
  EXPECT_EQ(AwaitFocus(), main_->Control(kFolderEdit));
}

TEST_F(ViewTest, EnterClicksTheDefaultButtonWhileItCanBeClickedAndEscTheCancelButton) {
  main_->Show();
  main_->SetFocus(kFolderEdit);
  Press(VK_RETURN);
  EXPECT_TRUE(main_events_.clicks.empty()) << "cmdOK is disabled";
  main_->SetEnabled(kOkButton, true);
  Press(VK_RETURN);
  EXPECT_EQ(main_events_.clicks, std::vector<ControlId>{kOkButton});
  Press(VK_ESCAPE);
  EXPECT_EQ(main_events_.clicks, (std::vector<ControlId>{kOkButton, kCancelButton}));

  // The running state: the buttons are hidden, the keys do nothing.
  main_events_.clicks.clear();
  main_->SetVisible(kOkButton, false);
  main_->SetVisible(kCancelButton, false);
  // Hiding a control that has the focus moves the focus to the window, so it is put in a known
  // field before the keys are pressed.
  main_->SetFocus(kFolderEdit);
  Press(VK_RETURN);
  Press(VK_ESCAPE);
  EXPECT_TRUE(main_events_.clicks.empty());

  // The options window has no cancel button: Esc leaves it open.
  Win32View& options = OpenOptions();
  options.Show();
  options.SetFocus(kFileEdit);
  // Esc arrives as IDCANCEL; ClickRole() finds no control with the cancel role and returns without
  // an event.
  Press(VK_ESCAPE);
  EXPECT_TRUE(options_events_.clicks.empty());
  EXPECT_TRUE(options.Visible());
  EXPECT_EQ(options_events_.closes, 0);
}

TEST_F(ViewTest, EveryTextFitsAndEachWindowFitsTheWorkArea) {
  Win32View& options = OpenOptions();
  for (auto [view, design] :
       {std::pair(main_.get(), &MainWindowDesign()), std::pair(&options, &OptionsWindowDesign())}) {
    const double factor = FitFactor(*design, *view);
    EXPECT_GE(factor, 1.0);
    // The expected sizes are worked out afresh from the design and the view, then compared with
    // the client area the window really got.
    const WindowPlacement placement = PlacementAt(*design, factor, view->AvailableClientArea());
    for (std::size_t i = 0; i < design->controls.size(); ++i)
      EXPECT_TRUE(view->TextFits(static_cast<ControlId>(i), placement.controls[i]))
          << design->controls[i].object_name;
    view->Show();
    RECT client, frame;
    GetClientRect(view->Window(), &client);
    GetWindowRect(view->Window(), &frame);
    // A client rectangle starts at 0, 0, so its right and bottom are its width and height.
    EXPECT_EQ(client.right, placement.viewport.width) << design->object_name;
    EXPECT_EQ(client.bottom, placement.viewport.height) << design->object_name;
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is set first.
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(view->Window(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    EXPECT_GE(frame.left, monitor.rcWork.left) << design->object_name;
    EXPECT_GE(frame.top, monitor.rcWork.top) << design->object_name;
    EXPECT_LE(frame.right, monitor.rcWork.right) << design->object_name;
    EXPECT_LE(frame.bottom, monitor.rcWork.bottom) << design->object_name;
  }
  // A text too wide for its control is seen: the folder prompt at a tenth.
  EXPECT_FALSE(main_->TextFits(kFolderPrompt,
                               ToPixels(MainWindowDesign().controls[kFolderPrompt].rect, 0.1)));
}

TEST_F(ViewTest, ControlsTakeTheSystemsMessageFont) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  LOGFONTW font{};
  const auto hfont =
      reinterpret_cast<HFONT>(SendMessageW(main_->Control(kFolderPrompt), WM_GETFONT, 0, 0));
  // WM_GETFONT gives null for a control that was never given a font and draws with the system
  // font.
  ASSERT_NE(hfont, nullptr);
  ASSERT_GT(GetObjectW(hfont, sizeof font, &font), 0);
  EXPECT_STREQ(font.lfFaceName, metrics.lfMessageFont.lfFaceName);
  HDC screen = GetDC(nullptr);
  const int system_dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // The metrics are for the system's DPI and the view's font is for its own. With a height of -12
  // at 96 DPI, a view at 144 DPI must have -12 * 144 / 96 = -18.
  EXPECT_EQ(font.lfHeight,
            MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(main_->Dpi()), system_dpi));
}

TEST_F(ViewTest, CheckBoxClicksToggleAndAGrayedBoxBecomesChecked) {
  main_->SetCheck(kRecursiveCheck, Check::kGrayed);
  EXPECT_EQ(main_->GetCheck(kRecursiveCheck), Check::kGrayed);
  // OnCommand() unchecks a checked box and checks one in any other state, so grayed becomes
  // checked, then unchecked, then checked again.
  const Check expected[] = {Check::kChecked, Check::kUnchecked, Check::kChecked};
  for (Check check : expected) {
    SendMessageW(main_->Control(kRecursiveCheck), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(main_->GetCheck(kRecursiveCheck), check);
  }
  // Three entries for three clicks: the SetCheck() call above reports no click.
  EXPECT_EQ(main_events_.clicks, std::vector<ControlId>(3, kRecursiveCheck));
}

TEST_F(ViewTest, TextsRoundTripAndEditsAreTheUsersOnly) {
  Win32View& options = OpenOptions();
  const std::string templ = "Индекс для \"%1\":\r\n%0\r\n\r\n日本 \\ 100%\r\n";
  options.SetText(kTemplateEdit, templ);
  EXPECT_EQ(options.Text(kTemplateEdit), templ);
  EXPECT_FALSE(options.TextEdited(kTemplateEdit));
  // Sent straight to the edit control, this counts as typing and sets its modified flag, which
  // SetText() clears again.
  SendMessageW(options.Control(kTemplateEdit), WM_CHAR, L'x', 1);
  EXPECT_TRUE(options.TextEdited(kTemplateEdit));
  options.SetText(kTemplateEdit, templ);
  EXPECT_FALSE(options.TextEdited(kTemplateEdit));

  // The combo box: the list and the field are separate.
  main_->SetItems(kMaskCombo, {"*.flac", "*.ogg"});
  // The index counts from 0, so 1 is "*.ogg", and selecting it also puts it in the field.
  main_->SelectItem(kMaskCombo, 1);
  EXPECT_EQ(main_->Text(kMaskCombo), "*.ogg");
  // This text is in neither list. CB_RESETCONTENT empties the field with the list, so it survives
  // the next SetItems() because that call saves and restores it.
  main_->SetText(kMaskCombo, "*.Ёж");
  main_->SetItems(kMaskCombo, {"*.a"});
  EXPECT_EQ(main_->Text(kMaskCombo), "*.Ёж");
  EXPECT_EQ(main_->Items(kMaskCombo), std::vector<std::string>{"*.a"});
}

// A field whose text shows cut has the whole text as its tooltip, over a
// combo box's edit too; a text that shows in full gets none.
TEST_F(ViewTest, AFieldsWholeTextIsItsTooltipWhileItShowsCut) {
  ASSERT_NE(main_->Tips(), nullptr);
  for (const testing::FieldTextCase& c : testing::FieldTextCases("C:\\", '\\')) {
    SCOPED_TRACE(c.text);
    main_->SetText(c.control, c.text);
    HWND field = main_->Control(c.control);
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    // A combo box's edit is a tool of its own, so the test asks for that one's text.
    if (c.control == kMaskCombo && GetComboBoxInfo(field, &combo)) field = combo.hwndItem;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = main_->Window();
    tool.uId = reinterpret_cast<UINT_PTR>(field);
    // A tool is found by its window and id together; the call fails if CreateTips() did not add
    // this one.
    EXPECT_TRUE(SendMessageW(main_->Tips(), TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)));
    // What the tooltip control asks when the pointer rests on the field.
    NMTTDISPINFOW asked{};
    asked.hdr.hwndFrom = main_->Tips();
    asked.hdr.idFrom = reinterpret_cast<UINT_PTR>(field);
    asked.hdr.code = TTN_GETDISPINFOW;
    asked.uFlags = TTF_IDISHWND;
    SendMessageW(main_->Window(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&asked));
    // OnTipText() points this at the view's own buffer even when there is no text, and the next
    // request overwrites that buffer.
    ASSERT_NE(asked.lpszText, nullptr);
    EXPECT_EQ(Narrow(asked.lpszText), c.cut ? c.text : "");
  }
}

TEST_F(ViewTest, PostedTasksRunOnTheWindowsThreadInOrder) {
  std::vector<int> ran;
  const DWORD ui_thread = GetCurrentThreadId();
  std::atomic<bool> all_on_ui{true};
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i)
      main_->Post([&, i] {
        // The list needs no lock: the tasks run one after another, and the test reads it after
        // they are done. The number is captured by value because the loop has moved on by then.
        ran.push_back(i);
        if (GetCurrentThreadId() != ui_thread) all_on_ui = false;
      });
  });
  worker.join();
  // Nothing has run until now. The first task message empties the whole queue, and the messages
  // after it find no task left.
  Pump();
  ASSERT_EQ(ran.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(ran[i], i);
  EXPECT_TRUE(all_on_ui);
}

TEST_F(ViewTest, CloseBoxIsReportedAndClosesNothingByItself) {
  main_->Show();
  // The default handling turns this into WM_CLOSE, which Handle() reports and marks as handled, so
  // the window stays open.
  SendMessageW(main_->Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_EQ(main_events_.closes, 1);
  EXPECT_TRUE(main_->Visible());
}

TEST_F(ViewTest, ModalWindowDisablesItsOwnerUntilItHides) {
  main_->Show();
  Win32View& options = OpenOptions();
  bool owner_disabled = false;
  // Queued beforehand because RunModal() does not return until the window hides. The task runs
  // inside the modal loop, while the owner is disabled, and its Hide() ends that loop.
  options.Post([&] {
    owner_disabled = !IsWindowEnabled(main_->Window());
    options.Hide();
  });
  options.RunModal();
  EXPECT_TRUE(owner_disabled);
  EXPECT_TRUE(IsWindowEnabled(main_->Window()));
  EXPECT_FALSE(options.Visible());
}

// The message box a thread finds and answers while Ask() waits.
struct BoxSeen {
  std::string text;
  std::string yes, no;
  // Stays 0 if neither button is the default one.
  int default_id = 0;
  bool owned_by_window = false;
};

// A dialog of a thread by its caption, other than the window itself (a
// dialog too); tests in other processes show windows of that caption too.
struct DialogSearch {
  HWND window;
  std::string caption;
  HWND found = nullptr;
};

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lparam) {
  auto& search = *reinterpret_cast<DialogSearch*>(lparam);
  // The view's window has the same dialog class and may have the same caption, so it is told apart
  // by its handle. TRUE goes on to the next window, FALSE stops at the first match.
  if (hwnd == search.window || ClassName(hwnd) != "#32770" || TextOf(hwnd) != search.caption)
    return TRUE;
  search.found = hwnd;
  return FALSE;
}

// Waits up to five seconds for the dialog that thread shows.
HWND AwaitDialog(DWORD thread, HWND window, const std::string& caption) {
  DialogSearch search{window, caption};
  for (int i = 0; i < 500 && !search.found; ++i) {
    EnumThreadWindows(thread, &FindDialog, reinterpret_cast<LPARAM>(&search));
    // It sleeps without handling messages because it runs on a helper thread; the thread that owns
    // the dialog handles its own. Null is returned when the time is up.
    if (!search.found) Sleep(10);
  }
  return search.found;
}

TEST_F(ViewTest, AskShowsAMessageBoxWithTheFlagsCaptionAndDefaultButton) {
  main_->Show();
  BoxSeen seen;
  const DWORD ui_thread = GetCurrentThreadId();
  // Started before Ask(), which blocks this thread until the box is answered.
  std::thread answer([&] {
    const HWND box = AwaitDialog(ui_thread, main_->Window(), "Vellorin");
    if (!box) return;
    seen.text = TextOf(GetDlgItem(box, 0xFFFF));
    seen.yes = TextOf(GetDlgItem(box, IDYES));
    seen.no = TextOf(GetDlgItem(box, IDNO));
    for (int id : {IDYES, IDNO}) {
      // The low bits of a button's style hold one type value, not separate flags, so they are
      // masked and compared as a whole.
      if ((GetWindowLongPtrW(GetDlgItem(box, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        seen.default_id = id;
    }
    seen.owned_by_window = GetWindow(box, GW_OWNER) == main_->Window();
    // Yes is chosen although No is the default, so the answer must come from the button pressed.
    PostMessageW(box, WM_COMMAND, IDYES, 0);
  });
  const Answer got = main_->Ask({"Файл существует.\r\nЗаменить?", "Vellorin",
                                 MessageIcon::kQuestion, MessageButtons::kYesNo, 1});
  // The helper thread fills the record without a lock, so it is read after the thread has ended.
  answer.join();
  EXPECT_EQ(got, Answer::kYes);
  EXPECT_EQ(seen.text, "Файл существует.\r\nЗаменить?");
  EXPECT_EQ(seen.default_id, IDNO) << "the second button is the default";
  EXPECT_TRUE(seen.owned_by_window);
  // The buttons are in the system's language.
  if (PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN) {
    // A button's text may carry the mark of its access key: "&Да" becomes "Да".
    std::erase(seen.yes, '&');
    std::erase(seen.no, '&');
    EXPECT_EQ(seen.yes, "Да");
    EXPECT_EQ(seen.no, "Нет");
  }
}

TEST_F(ViewTest, PickerIsCaptionedWithThePromptAndCancelChoosesNothing) {
  main_->Show();
  wchar_t temp[MAX_PATH + 1];
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
  const std::string prompt = "Выберите папку для индексирования";
  const DWORD ui_thread = GetCurrentThreadId();
  bool shown = false;
  std::thread answer([&] {
    // The picker is looked up by its caption, so finding it already shows that the prompt was
    // used.
    const HWND picker = AwaitDialog(ui_thread, main_->Window(), prompt);
    if (!picker) return;
    shown = true;
    PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
  });
  const std::optional<std::string> chosen = main_->PickFolder(prompt, Narrow(temp));
  answer.join();
  EXPECT_TRUE(shown) << "no picker captioned with the prompt";
  EXPECT_EQ(chosen, std::nullopt);
}

}  // namespace
}  // namespace vellorin::ui
