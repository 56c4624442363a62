// A WindowView without a toolkit, for the window logic's tests: it keeps
// every control's state, answers questions from a script, measures text at a
// fixed width per character, and runs posted tasks when the test says so.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/window_design.h"
#include "ui/window_view.h"

namespace vellorin::ui::testing {

class FakeViews;

struct FakeControl {
  std::string text;
  bool edited = false;
  bool enabled = true;
  bool visible = true;
  Check check = Check::kUnchecked;
  std::vector<std::string> items;
  PixelRect rect;
  int caret = -1;
};

// A message box as it was shown.
struct ShownMessage {
  const WindowDesign* window;  // the view it was asked over
  bool window_visible;         // whether that view was shown then
  Message message;
};

class FakeView final : public WindowView {
 public:
  FakeView(const WindowDesign& design, WindowEvents& events, FakeViews& views);
  ~FakeView() override;

  // --- What the user does. Each honours enabled and visible as a toolkit
  // would, and returns whether the control took the click.
  bool Click(ControlId control);
  void PressEnter();
  void PressEscape();
  void CloseBox() { events_.OnClose(); }
  void Type(ControlId control, const std::string& text);

  // --- Tasks posted to the UI thread.
  // Runs the tasks queued now; returns how many ran.
  int RunPosted();
  // Runs posted tasks as they come until done() holds, which is checked after
  // each batch; false when that has not happened in minutes (a hang).
  bool RunUntil(const std::function<bool()>& done);

  const WindowDesign& design;
  std::vector<FakeControl> controls;
  std::string title;
  bool busy = false;
  bool shown = false;
  int quits = 0;
  ControlId focus = -1;
  WindowPlacement placement;
  int placements = 0;

  // WindowView
  bool TextFits(ControlId control, const PixelRect& r) override;
  PixelSize MeasureText(ControlId control, const std::string& text) override;
  PixelSize AvailableClientArea() override;
  void Place(const WindowPlacement& placement) override;
  void SetGeometry(ControlId control, const PixelRect& r) override;
  void SetTitle(const std::string& text) override { title = text; }
  void SetText(ControlId control, const std::string& text) override;
  std::string Text(ControlId control) const override { return controls[control].text; }
  bool TextEdited(ControlId control) const override { return controls[control].edited; }
  void SetEnabled(ControlId control, bool enabled) override;
  void SetVisible(ControlId control, bool visible) override { controls[control].visible = visible; }
  void SetCheck(ControlId control, Check check) override { controls[control].check = check; }
  Check GetCheck(ControlId control) const override { return controls[control].check; }
  void SetItems(ControlId control, const std::vector<std::string>& items) override;
  std::vector<std::string> Items(ControlId control) const override {
    return controls[control].items;
  }
  void SelectItem(ControlId control, int index) override;
  void SetFocus(ControlId control) override { focus = control; }
  void SetCaret(ControlId control, int position) override { controls[control].caret = position; }
  void SetBusy(bool b) override { busy = b; }
  void Show() override { shown = true; }
  void RunModal() override;
  void Hide() override { shown = false; }
  bool Visible() const override { return shown; }
  void Quit() override { ++quits; }
  Answer Ask(const Message& message) override;
  std::optional<std::string> PickFolder(const std::string& prompt,
                                        const std::string& start) override;
  void OpenAddress(const std::string& url) override;
  void Post(std::function<void()> task) override;

 private:
  WindowEvents& events_;
  FakeViews& views_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

// The factory, and what every view it made has shown and been told.
class FakeViews final : public ViewFactory {
 public:
  std::unique_ptr<WindowView> MakeView(const WindowDesign& design, WindowEvents& events,
                                       WindowView* owner) override;

  // The latest view made of design (null when none was).
  FakeView* Latest(const WindowDesign& design) const;

  // Measuring: each character is this wide and every text this high; a
  // control needs chrome pixels beside its text.
  int char_width = 6;
  int text_height = 13;
  int chrome = 4;
  PixelSize available{1920, 1040};

  std::vector<ShownMessage> messages;
  // Answers given to the message boxes in turn; kOk once they run out.
  std::deque<Answer> answers;
  // Runs inside each message box, before it answers.
  std::function<void(const ShownMessage&)> on_message;
  // Runs inside RunModal, as the user's doings while the window is shown.
  std::function<void(FakeView&)> on_modal;
  std::optional<std::string> picked;  // what the folder picker returns
  std::string picker_prompt;
  std::string picker_start;
  std::vector<std::string> opened;
  std::vector<FakeView*> views;  // the views alive, in the order made (not owned)
};

}  // namespace vellorin::ui::testing
