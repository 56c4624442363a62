// Each window is a dialog made from an empty in-memory template, so that the
// dialog manager keeps its default button, its focus across activations and
// its keyboard interface; the controls are made from the design and laid out
// by the window logic through Place().
#include "ui/win32/win32_view_win.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <numeric>

#include "platform/wide_text_win.h"
#include "ui/win32/control_style_win.h"
#include "ui/win32/dpi_win.h"
#include "ui/win32/folder_picker_win.h"
#include "ui/win32/message_box_win.h"

namespace vellorin::ui {

namespace {

constexpr wchar_t kNameProperty[] = L"Vellorin.ObjectName";

using platform::Narrow;
using platform::Widen;

// The buffer has one character more than the reported length, for the terminating null. The
// reported length may exceed the real one, so the text is cut to the number of characters copied,
// which also drops the null.
std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The controls of the main window's dialog template: none, they are made
// afterwards. A DLGTEMPLATE followed by empty menu, class and title.
struct EmptyTemplate {
  DLGTEMPLATE header;
  WORD menu = 0;
  WORD window_class = 0;
  WORD title = 0;
};

// Does nothing on a Windows whose user32 lacks the function, so callers need no version check.
void CallIfPresent(const char* name, HWND hwnd, int mask, int values) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  using Fn = BOOL(WINAPI*)(HWND, int, int);
  if (const auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name))))
    fn(hwnd, mask, values);
}

void EnsureCommonControls() {
  static const bool done = [] {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};  // tooltips too
    return InitCommonControlsEx(&init) != FALSE;
  }();
  (void)done;
}

// The program's icon (resource 1) at the size of the system metrics given.
UniqueIcon ProgramIcon(int width_metric, int height_metric, UINT dpi) {
  return UniqueIcon(
      static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                    MetricAt(width_metric, dpi), MetricAt(height_metric, dpi), 0)));
}

// The order the controls are made in, which is the tab order (the dialog
// manager follows it): the tab stops by their index, then the rest, the
// frames last so that the controls inside them paint over them.
std::vector<ControlId> CreationOrder(const WindowDesign& design) {
  std::vector<ControlId> order(design.controls.size());
  std::iota(order.begin(), order.end(), 0);
  const auto rank = [&](ControlId id) {
    const ControlDesign& c = design.controls[id];
    if (c.tab_index != kNoTabStop) return std::pair(0, c.tab_index);
    return std::pair(c.kind == ControlKind::kGroupBox ? 2 : 1, id);
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](ControlId a, ControlId b) { return rank(a) < rank(b); });
  return order;
}

HWND CreateControl(HWND window, ControlId id, const ControlDesign& c) {
  HWND control = CreateWindowExW(
      ExStyleOf(c.kind), ClassOf(c.kind), Widen(c.caption).c_str(), StyleOf(c), 0, 0, 0, 0, window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + id)),
      GetModuleHandleW(nullptr), nullptr);
  SetPropW(control, kNameProperty, const_cast<char*>(c.object_name));
  if (c.max_length > 0) SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(c.max_length), 0);
  if (c.kind == ControlKind::kComboBox) {
    for (const std::string& item : c.items)
      SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
  }
  if (c.checked) SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
  return control;
}

}  // namespace

Win32View::Win32View(const WindowDesign& design, WindowEvents& events, Win32View* owner)
    : design_(design), events_(events), owner_(owner) {
  EnsureCommonControls();
  EmptyTemplate dialog{};
  // No WS_CLIPCHILDREN: the frames are transparent and the window paints
  // their inside.
  dialog.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_3DLOOK;
  dialog.header.dwExtendedStyle = WS_EX_CONTROLPARENT;
  if (design.kind == WindowKind::kMain) dialog.header.dwExtendedStyle |= WS_EX_APPWINDOW;
  HWND owner_window = owner ? owner->Window() : nullptr;
  window_.reset(CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &dialog.header, owner_window,
                                           reinterpret_cast<DLGPROC>(&Win32View::WindowProc),
                                           reinterpret_cast<LPARAM>(this)));
  if (!window_) return;
  // The view redoes its layout itself when the DPI changes (OnDpiChanged).
  CallIfPresent("SetDialogDpiChangeBehavior", Window(), 3, 3);  // DDC_DISABLE_ALL
  dpi_ = DpiOfWindow(Window());
  SetWindowTextW(Window(), Widen(design.caption).c_str());
  big_icon_ = ProgramIcon(SM_CXICON, SM_CYICON, dpi_);
  small_icon_ = ProgramIcon(SM_CXSMICON, SM_CYSMICON, dpi_);
  SendMessageW(Window(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_.get()));
  SendMessageW(Window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.get()));
  CreateControls();
  ApplyFonts();
  CreateTips();
}

Win32View::~Win32View() {
  if (!window_) return;
  // The window outlives this object by the members' destruction: no message
  // may reach the view from here on.
  RemovePropW(Window(), kViewProperty);
  SetWindowLongPtrW(Window(), DWLP_USER, 0);
  if (modal_ && owner_) EnableWindow(owner_->Window(), TRUE);
}

void Win32View::CreateControls() {
  const std::size_t n = design_.controls.size();
  controls_.assign(n, nullptr);
  icons_.clear();
  icons_.resize(n);
  for (ControlId id : CreationOrder(design_))
    controls_[id] = CreateControl(Window(), id, design_.controls[id]);
  UpdateRadioTabStops();
}

namespace {

bool HasTip(ControlKind kind) {
  return kind == ControlKind::kEdit || kind == ControlKind::kReadOnlyEdit ||
         kind == ControlKind::kComboBox;
}

// The edit control that shows a field's text: the field itself, or a combo
// box's edit.
HWND TextFieldOf(HWND control, ControlKind kind) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (kind == ControlKind::kComboBox && GetComboBoxInfo(control, &info) && info.hwndItem)
    return info.hwndItem;
  return control;
}

}  // namespace

void Win32View::CreateTips() {
  tips_.reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, Window(), nullptr,
                              GetModuleHandleW(nullptr), nullptr));
  if (!tips_) return;
  const auto add_tool = [this](HWND tool) {
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = Window();
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tips_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  };
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const ControlKind kind = design_.controls[i].kind;
    if (!HasTip(kind)) continue;
    add_tool(controls_[i]);
    // The pointer rests on a combo box's edit most of the time.
    if (const HWND field = TextFieldOf(controls_[i], kind); field != controls_[i]) add_tool(field);
  }
}

void Win32View::OnTipText(NMTTDISPINFOW& info) {
  tip_text_.clear();
  info.lpszText = tip_text_.data();
  const HWND tool = reinterpret_cast<HWND>(info.hdr.idFrom);
  if ((info.uFlags & TTF_IDISHWND) == 0) return;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const ControlKind kind = design_.controls[i].kind;
    if (!HasTip(kind) || (tool != controls_[i] && GetParent(tool) != controls_[i])) continue;
    const HWND field = TextFieldOf(controls_[i], kind);
    RECT area{};
    SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    const std::wstring text = WindowText(field);
    if (TextExtent(FontOf(static_cast<ControlId>(i)), text).cx > area.right - area.left)
      tip_text_ = text;
    info.lpszText = tip_text_.data();
    return;
  }
}

void Win32View::ApplyFonts() {
  LOGFONTW font = MessageFontAt(dpi_);
  UniqueFont text(CreateFontIndirectW(&font));
  font.lfUnderline = TRUE;
  UniqueFont link(CreateFontIndirectW(&font));
  // The controls take the new fonts before the old ones are freed.
  SendMessageW(Window(), WM_SETFONT, reinterpret_cast<WPARAM>(text.get()), FALSE);
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const bool is_link = design_.controls[i].kind == ControlKind::kLink;
    SendMessageW(controls_[i], WM_SETFONT,
                 reinterpret_cast<WPARAM>(is_link ? link.get() : text.get()), TRUE);
  }
  font_ = std::move(text);
  link_font_ = std::move(link);
}

HFONT Win32View::FontOf(ControlId control) const {
  return design_.controls[control].kind == ControlKind::kLink ? link_font_.get() : font_.get();
}

void Win32View::SetTitle(const std::string& text) { SetWindowTextW(Window(), Widen(text).c_str()); }

void Win32View::SetText(ControlId control, const std::string& text) {
  // Setting a text can raise the same notification as typing. While this flag is set OnCommand()
  // does not take a combo box's change for the user's. The marks cleared below make TextEdited()
  // false until the user types.
  setting_text_ = true;
  SetWindowTextW(controls_[control], Widen(text).c_str());
  setting_text_ = false;
  if (IsEditKind(design_.controls[control].kind))
    SendMessageW(controls_[control], EM_SETMODIFY, FALSE, 0);
  if (design_.controls[control].kind == ControlKind::kComboBox) combo_edited_ = false;
}

std::string Win32View::Text(ControlId control) const {
  return Narrow(WindowText(controls_[control]));
}

// Edit controls keep a modified mark of their own; for a combo box the view keeps combo_edited_ in
// its place.
bool Win32View::TextEdited(ControlId control) const {
  const ControlKind kind = design_.controls[control].kind;
  if (IsEditKind(kind)) return SendMessageW(controls_[control], EM_GETMODIFY, 0, 0) != 0;
  return kind == ControlKind::kComboBox && combo_edited_;
}

void Win32View::MoveFocusOffHidden(ControlId control) {
  // A hidden or disabled control keeps no focus: the keys would go nowhere.
  HWND focus = GetFocus();
  if (focus == controls_[control] || IsChild(controls_[control], focus)) ::SetFocus(Window());
}

void Win32View::SetEnabled(ControlId control, bool enabled) {
  // Done while the control is still enabled and holds the focus; once it is disabled the keyboard
  // would have nowhere to go.
  if (!enabled) MoveFocusOffHidden(control);
  EnableWindow(controls_[control], enabled);
}

void Win32View::SetVisible(ControlId control, bool visible) {
  if (!visible) MoveFocusOffHidden(control);
  // SW_SHOWNA shows the control without activating it.
  ShowWindow(controls_[control], visible ? SW_SHOWNA : SW_HIDE);
}

void Win32View::SetCheck(ControlId control, Check check) {
  const WPARAM state = check == Check::kChecked  ? BST_CHECKED
                       : check == Check::kGrayed ? BST_INDETERMINATE
                                                 : BST_UNCHECKED;
  SendMessageW(controls_[control], BM_SETCHECK, state, 0);
  // Checking one option button of a group clears the others, as a click does.
  const ControlDesign& c = design_.controls[control];
  if (c.kind == ControlKind::kOptionButton && check == Check::kChecked) {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      if (static_cast<ControlId>(i) != control && SameGroup(control, static_cast<ControlId>(i)))
        SendMessageW(controls_[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
  UpdateRadioTabStops();
}

Check Win32View::GetCheck(ControlId control) const {
  switch (SendMessageW(controls_[control], BM_GETCHECK, 0, 0)) {
    case BST_CHECKED:
      return Check::kChecked;
    case BST_INDETERMINATE:
      return Check::kGrayed;
    default:
      return Check::kUnchecked;
  }
}

void Win32View::SetItems(ControlId control, const std::vector<std::string>& items) {
  HWND combo = controls_[control];
  // Read before the list is emptied and put back at the end. combo_edited_ is left as it was, so a
  // text the user typed still counts as edited.
  const std::wstring text = WindowText(combo);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
  // Emptying the list empties the field too; its text is not the list's.
  setting_text_ = true;
  SetWindowTextW(combo, text.c_str());
  setting_text_ = false;
}

std::vector<std::string> Win32View::Items(ControlId control) const {
  HWND combo = controls_[control];
  std::vector<std::string> items;
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // The reported length leaves out the terminating null, so one character is added for it, and
    // the resize to the copied length cuts it off again.
    std::wstring item(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1,
                      L'\0');
    item.resize(static_cast<std::size_t>(
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
    items.push_back(Narrow(item));
  }
  return items;
}

// An index of -1 clears the selection and the field. A text that comes from the list is not an
// edit, so the mark is reset.
void Win32View::SelectItem(ControlId control, int index) {
  SendMessageW(controls_[control], CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  combo_edited_ = false;
}

void Win32View::SetFocus(ControlId control) {
  if (IsWindowVisible(Window())) {
    ::SetFocus(controls_[control]);
  } else {
    // The dialog gives the focus back to this control when it is activated.
    pending_focus_ = controls_[control];
  }
}

void Win32View::SetCaret(ControlId control, int position) {
  const WPARAM at = static_cast<WPARAM>(position);
  if (design_.controls[control].kind == ControlKind::kComboBox) {
    // Equal start and end place the caret without selecting anything. The combo box takes both in
    // the 16-bit halves of one parameter, whereas an edit control takes them separately.
    SendMessageW(controls_[control], CB_SETEDITSEL, 0, MAKELPARAM(position, position));
  } else {
    SendMessageW(controls_[control], EM_SETSEL, at, static_cast<LPARAM>(at));
    SendMessageW(controls_[control], EM_SCROLLCARET, 0, 0);
  }
}

void Win32View::SetBusy(bool busy) {
  // Read by WM_SETCURSOR. Putting the pointer back where it already is makes Windows send that
  // message without waiting for the mouse to move.
  busy_ = busy;
  POINT cursor;
  GetCursorPos(&cursor);
  // Shows the new pointer at once when it is over the window.
  SetCursorPos(cursor.x, cursor.y);
}

void Win32View::Hide() {
  // The owner is enabled before this window hides, so that it, and not
  // another program, is activated.
  if (modal_ && owner_) EnableWindow(owner_->Window(), TRUE);
  modal_ = false;
  ShowWindow(Window(), SW_HIDE);
  if (owner_ && IsWindowVisible(owner_->Window())) SetActiveWindow(owner_->Window());
}

bool Win32View::Visible() const { return IsWindowVisible(Window()) != FALSE; }

void Win32View::Quit() { PostQuitMessage(0); }

Answer Win32View::Ask(const Message& message) {
  return ShowMessageBox(Visible() ? Window() : nullptr, message);
}

std::optional<std::string> Win32View::PickFolder(const std::string& prompt,
                                                 const std::string& start) {
  return PickFolderIn(Window(), prompt, start);
}

void Win32View::OpenAddress(const std::string& url) {
  ShellExecuteW(Window(), L"open", Widen(url).c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

void Win32View::Post(std::function<void()> task) {
  {
    std::lock_guard lock(tasks_mutex_);
    tasks_.push_back(std::move(task));
  }
  PostMessageW(Window(), kTaskMessage, 0, 0);
}

// Empties the queue in the order of posting. One message can thus run the tasks of several Post()
// calls, and the later messages find nothing left to do.
void Win32View::RunTasks() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(tasks_mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs outside the lock, so a task may call Post() itself without a deadlock; what it adds is
    // picked up by this same loop.
    task();
  }
}

// Two option buttons belong together when they have the same parent and walking back through the
// ids leads both to the same group start. If 4 and 7 start groups, 5 and 6 both lead to 4 and are
// one group, while 7 belongs to another. The design must therefore list a group's buttons one
// after another.
bool Win32View::SameGroup(ControlId a, ControlId b) const {
  const ControlDesign& ca = design_.controls[a];
  const ControlDesign& cb = design_.controls[b];
  if (ca.kind != ControlKind::kOptionButton || cb.kind != ControlKind::kOptionButton) return false;
  const auto start = [&](ControlId id) {
    while (id > 0 && !design_.controls[id].group_start) --id;
    return id;
  };
  return ca.parent == cb.parent && start(a) == start(b);
}

void Win32View::UpdateRadioTabStops() {
  // Tab goes to the group's checked option button, the arrows move within.
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const ControlDesign& c = design_.controls[i];
    if (c.kind != ControlKind::kOptionButton) continue;
    bool any_checked = false;
    for (std::size_t j = 0; j < controls_.size(); ++j) {
      if (SameGroup(static_cast<ControlId>(i), static_cast<ControlId>(j)) &&
          SendMessageW(controls_[j], BM_GETCHECK, 0, 0) == BST_CHECKED)
        any_checked = true;
    }
    // With no button checked the first of the group takes the stop, so Tab can still reach the
    // group. Call this after a change of checks, or Tab would go to the button that was checked
    // before.
    const bool stop = SendMessageW(controls_[i], BM_GETCHECK, 0, 0) == BST_CHECKED ||
                      (!any_checked && c.group_start);
    LONG_PTR style = GetWindowLongPtrW(controls_[i], GWL_STYLE);
    style = stop ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
    SetWindowLongPtrW(controls_[i], GWL_STYLE, style);
  }
}

std::unique_ptr<WindowView> Win32ViewFactory::MakeView(const WindowDesign& design,
                                                       WindowEvents& events, WindowView* owner) {
  // The cast is unchecked, so owner must be null or a view made by this factory.
  return std::make_unique<Win32View>(design, events, static_cast<Win32View*>(owner));
}

}  // namespace vellorin::ui
