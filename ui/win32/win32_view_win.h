// The Win32 view of a window: native controls (Common Controls 6) made from
// the window's design, in the system's message font at the window's DPI.
//
// The window is a dialog and the controls are its children, so the dialog
// manager (IsDialogMessageW, called by RunMessageLoop) gives the keyboard
// handling: Tab order from the design, Enter for the default button, Esc for
// the cancel one. A client area larger than its screen scrolls inside the
// window.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/win32/handles_win.h"
#include "ui/window_design.h"
#include "ui/window_view.h"

namespace vellorin::ui {

class Win32View final : public WindowView {
 public:
  // Makes the window and its controls, hidden, in the design's state.
  Win32View(const WindowDesign& design, WindowEvents& events, Win32View* owner);
  ~Win32View() override;

  Win32View(const Win32View&) = delete;
  Win32View& operator=(const Win32View&) = delete;

  bool TextFits(ControlId control, const PixelRect& r) override;
  PixelSize MeasureText(ControlId control, const std::string& text) override;
  PixelSize AvailableClientArea() override;
  void Place(const WindowPlacement& placement) override;
  void SetGeometry(ControlId control, const PixelRect& r) override;

  void SetTitle(const std::string& text) override;
  void SetText(ControlId control, const std::string& text) override;
  std::string Text(ControlId control) const override;
  bool TextEdited(ControlId control) const override;
  void SetEnabled(ControlId control, bool enabled) override;
  void SetVisible(ControlId control, bool visible) override;
  void SetCheck(ControlId control, Check check) override;
  Check GetCheck(ControlId control) const override;
  void SetItems(ControlId control, const std::vector<std::string>& items) override;
  std::vector<std::string> Items(ControlId control) const override;
  void SelectItem(ControlId control, int index) override;
  void SetFocus(ControlId control) override;
  void SetCaret(ControlId control, int position) override;
  void SetBusy(bool busy) override;

  void Show() override;
  void RunModal() override;
  void Hide() override;
  bool Visible() const override;
  void Quit() override;

  Answer Ask(const Message& message) override;
  std::optional<std::string> PickFolder(const std::string& prompt,
                                        const std::string& start) override;
  void OpenAddress(const std::string& url) override;

  void Post(std::function<void()> task) override;

  // For tests and tools: the window and one of its controls.
  HWND Window() const { return window_.get(); }
  HWND Control(ControlId control) const { return controls_[control]; }
  // The tooltip control of the one-line fields and combo boxes.
  HWND Tips() const { return tips_.get(); }
  // The DPI the window is laid out for (96 = 100 %).
  UINT Dpi() const { return dpi_; }

  // Scrolls a client area larger than the window so that control shows.
  void ScrollIntoView(HWND control);

  // The window's property that names its view, for the message loop.
  static constexpr wchar_t kViewProperty[] = L"Vellorin.View";

 private:
  // Posted to the window when Post() has queued a task.
  static constexpr UINT kTaskMessage = WM_APP + 1;

  static INT_PTR CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR Handle(UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR Result(LRESULT value);
  INT_PTR OnActivate(WORD state);
  INT_PTR OnSetCursor(HWND over);
  INT_PTR OnCtlColorStatic(HWND control, HDC dc);
  INT_PTR OnDrawItem(const DRAWITEMSTRUCT& item);
  INT_PTR OnScroll(UINT message, WPARAM wparam, LPARAM lparam);
  void RestoreFocus();
  bool IsLink(HWND control) const;
  void CreateControls();
  // One tool for each one-line field and combo box (and its edit), its text
  // asked for when it shows (OnTipText).
  void CreateTips();
  // The tool's text: the whole text of its field while it shows cut, else
  // none (then no tooltip shows).
  void OnTipText(NMTTDISPINFOW& info);
  void ApplyFonts();
  void OnCommand(WORD id, WORD code);
  void ClickRole(ControlRole role);
  void RunTasks();
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  void Scroll(int bar, WORD request);
  void ScrollTo(POINT target);
  void UpdateScrollBars();
  void LoadPictures();
  void CentreOnOwner();
  bool SameGroup(ControlId a, ControlId b) const;
  void UpdateRadioTabStops();
  void MoveFocusOffHidden(ControlId control);
  PixelRect Absolute(ControlId control, const PixelRect& r) const;
  SIZE TextExtent(HFONT font, const std::wstring& text) const;
  HFONT FontOf(ControlId control) const;

  const WindowDesign& design_;
  WindowEvents& events_;
  Win32View* owner_;
  // Declared before the window, so they are freed after it.
  UniqueIcon big_icon_, small_icon_;  // the program's, in the title and task bars
  std::vector<UniqueIcon> icons_;     // pictures, at their placed size
  UniqueFont font_;
  UniqueFont link_font_;
  UniqueWindow window_;           // its controls go with it
  UniqueWindow tips_;             // owned by window_, so freed before it
  std::wstring tip_text_;         // what the tooltip shows now
  HWND pending_focus_ = nullptr;  // set while hidden, given at Show()
  HWND saved_focus_ = nullptr;    // while another window is active
  std::vector<HWND> controls_;
  WindowPlacement placement_;
  UINT dpi_ = 96;
  bool busy_ = false;
  bool modal_ = false;
  bool combo_edited_ = false;
  bool setting_text_ = false;
  POINT scroll_{0, 0};

  std::mutex tasks_mutex_;
  std::deque<std::function<void()>> tasks_;
};

class Win32ViewFactory final : public ViewFactory {
 public:
  std::unique_ptr<WindowView> MakeView(const WindowDesign& design, WindowEvents& events,
                                       WindowView* owner) override;
};

// Runs the thread's message loop, with the dialog keyboard handling for every
// window of this program, until Quit(). Returns the exit status.
int RunMessageLoop();

// The dialog keyboard handling for one message: true when it was handled.
bool TranslateDialogMessage(MSG& message);

}  // namespace vellorin::ui
