// The seam between a window's logic (MainWindow, OptionsWindow: plain C++)
// and a toolkit that shows it (Qt Widgets, Win32). A toolkit implements
// WindowView once; the logic never sees a widget.
//
// Contract, for every implementation:
// - One view is one window, built from a WindowDesign (window_design.h): one
//   native control per design entry, named by the entry's object name, with
//   the entry's kind, caption, tab index and default/cancel role. Controls are
//   addressed by their index in the design's table (ControlId).
// - Every call but Post() is made on the UI thread, the one that runs the
//   event loop. Post() may be called from any thread.
// - Events reach the logic through WindowEvents, on the UI thread, only from
//   the event loop: never from inside a WindowView call (except Ask, PickFolder
//   and RunModal, which run a modal loop of their own, as a toolkit does).
// - Enter clicks the default-role control while it is visible and enabled;
//   Esc clicks the cancel-role control while it is visible and enabled, and
//   does nothing in a window without one. The click reaches OnClick().
// - Option buttons and check boxes toggle themselves before their OnClick();
//   a check box shown grayed goes to checked or unchecked as the toolkit does,
//   and the logic sets what it wants from there.
// - Texts are UTF-8. A multi-line edit's text has its lines separated by
//   CR LF both ways.
// - A one-line field or a combo box whose text does not show in full in its
//   place shows the whole text as its tooltip while the pointer rests on it
//   (and none while it shows in full).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellorin::ui {

struct WindowDesign;

// A control's index in its window's design table.
using ControlId = int;

struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// Where a window's controls go, as the logic computed it (window_design.h):
// the rectangle of every control (relative to its parent control, or to the
// client area), the client area's full size, and the part of it the window
// shows at once. When the viewport is smaller than the client size the view
// scrolls the client area inside its window (both directions as needed) and
// brings a control into sight when it takes the focus.
struct WindowPlacement {
  std::vector<PixelRect> controls;  // by ControlId
  PixelSize client;
  PixelSize viewport;
};

enum class Check { kUnchecked, kChecked, kGrayed };

enum class MessageIcon { kNone, kCritical, kQuestion, kExclamation, kInformation };
enum class MessageButtons { kOk, kYesNo };
enum class Answer { kOk, kYes, kNo };

// A message box: text (lines separated by CR LF), caption, icon, buttons in
// the toolkit's usual order and the default one (0: the first). With
// blanks_only the box wraps its lines at blanks and nowhere else (a text of
// examples whose words must stay whole); otherwise as the toolkit wraps.
struct Message {
  std::string text;
  std::string caption;
  MessageIcon icon = MessageIcon::kNone;
  MessageButtons buttons = MessageButtons::kOk;
  int default_button = 0;
  bool blanks_only = false;
  friend bool operator==(const Message&, const Message&) = default;
};

// What a window's controls tell its logic.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // A push button, option button, check box or link label was clicked (by
  // mouse, keyboard, Enter on the default or Esc on the cancel control).
  virtual void OnClick(ControlId control) = 0;
  // The close box (or the system's close command). The view neither hides
  // nor destroys anything by itself; the logic calls Hide() or Quit().
  virtual void OnClose() = 0;
};

class WindowView {
 public:
  virtual ~WindowView() = default;

  // --- Layout (window_design.h computes it from these answers) ---
  // True when the control's text (caption, items, a one-line field's text)
  // shows in full, in the view's font and style, at the rectangle r.
  virtual bool TextFits(ControlId control, const PixelRect& r) = 0;
  // The size of text in the control's font, on one line.
  virtual PixelSize MeasureText(ControlId control, const std::string& text) = 0;
  // The largest client area a window of this view can show at once on its
  // screen: the screen's available area less the window's frame and title.
  virtual PixelSize AvailableClientArea() = 0;
  // Places every control and sizes the window (fixed size, not resizable).
  virtual void Place(const WindowPlacement& placement) = 0;
  // Moves one control (the current-object line, whose width follows its text).
  virtual void SetGeometry(ControlId control, const PixelRect& r) = 0;

  // --- State of the controls ---
  virtual void SetTitle(const std::string& text) = 0;
  virtual void SetText(ControlId control, const std::string& text) = 0;
  virtual std::string Text(ControlId control) const = 0;
  // True when the user changed the field's text since the last SetText().
  virtual bool TextEdited(ControlId control) const = 0;
  virtual void SetEnabled(ControlId control, bool enabled) = 0;
  virtual void SetVisible(ControlId control, bool visible) = 0;
  virtual void SetCheck(ControlId control, Check check) = 0;
  virtual Check GetCheck(ControlId control) const = 0;
  // A combo box's list, and the selection of one entry, which also puts the
  // entry's text into the edit field.
  virtual void SetItems(ControlId control, const std::vector<std::string>& items) = 0;
  virtual std::vector<std::string> Items(ControlId control) const = 0;
  virtual void SelectItem(ControlId control, int index) = 0;
  // Gives the control the keyboard focus without selecting its text.
  virtual void SetFocus(ControlId control) = 0;
  // Puts a field's caret at position (in characters), nothing selected.
  virtual void SetCaret(ControlId control, int position) = 0;
  // The hourglass pointer over the window, or the default one.
  virtual void SetBusy(bool busy) = 0;

  // --- The window ---
  // Shows the window centred on its screen (a top-level window) or over its
  // owner (an owned one), and gives it the focus.
  virtual void Show() = 0;
  // Shows the window modally over its owner; returns when it is hidden.
  virtual void RunModal() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  // Ends the program's event loop: the program returns from it and exits.
  virtual void Quit() = 0;

  // --- Questions ---
  // A message box, modal, over this window when it is shown, without an
  // owner otherwise; blocks until answered.
  virtual Answer Ask(const Message& message) = 0;
  // The folder picker over this window, with prompt as its title, opening at
  // start when start names a folder. The chosen folder's local path (native
  // bytes), or nullopt when the user cancelled or chose nothing local.
  virtual std::optional<std::string> PickFolder(const std::string& prompt,
                                                const std::string& start) = 0;
  // Opens a web address in the user's web program; failures are ignored.
  virtual void OpenAddress(const std::string& url) = 0;

  // --- Threads ---
  // Runs task on the UI thread, from its event loop, soon and in the order of
  // the calls. Thread-safe. Tasks still queued when the view is destroyed are
  // dropped, never run.
  virtual void Post(std::function<void()> task) = 0;
};

// Makes the views of the program's windows. owner: the window the new one is
// modal over (null for the main window).
class ViewFactory {
 public:
  virtual ~ViewFactory() = default;
  virtual std::unique_ptr<WindowView> MakeView(const WindowDesign& design, WindowEvents& events,
                                               WindowView* owner) = 0;
};

}  // namespace vellorin::ui
