/*
 * Stands in for a toolkit window: calls from the window logic change plain fields that a test
 * reads back, and Click plays the user by changing the control first and then calling OnClick.
 * What outlives one view, such as the messages, the scripted answers and the opened addresses,
 * goes into the FakeViews that made it, which must therefore outlive its views. Tasks may be
 * posted from another thread; the mutex guards only their queue, and they run on whichever thread
 * calls RunPosted or RunUntil.
 */
#include "ui/fake_view.h"

#include <algorithm>
#include <chrono>

#include "ui/text_elide.h"

namespace vellorin::ui::testing {

FakeView::FakeView(const WindowDesign& d, WindowEvents& events, FakeViews& views)
    : design(d), events_(events), views_(views) {
  // Pushed in the design's order, so one ControlId indexes both controls and design.controls.
  for (const ControlDesign& c : d.controls) {
    FakeControl control;
    control.text = c.caption;
    control.enabled = c.enabled;
    control.visible = c.visible;
    control.check = c.checked ? Check::kChecked : Check::kUnchecked;
    control.items = c.items;
    controls.push_back(control);
  }
  title = d.caption;
}

// Leaves the list of live views, so Latest cannot return a destroyed one.
FakeView::~FakeView() { std::erase(views_.views, this); }

bool FakeView::TextFits(ControlId control, const PixelRect& r) {
  const ControlDesign& c = design.controls[control];
  std::vector<std::string> texts = c.items;
  if (c.kind != ControlKind::kPicture && c.kind != ControlKind::kSeparator) {
    texts.push_back(c.caption);
  }
  for (const std::string& text : texts) {
    if (text.empty() || c.kind == ControlKind::kMultiLineEdit) continue;
    const PixelSize need = MeasureText(control, text);
    // A wrapped label may take its lines one below the other.
    const int lines = c.wrap ? std::max(1, r.height / views_.text_height) : 1;
    // With the default sizes, ten characters need 60 + 4 = 64 pixels: too wide for a 60 by 26
    // label, but with wrap its 26 / 13 = 2 lines offer 120.
    if (need.width + views_.chrome > r.width * lines || need.height > r.height) return false;
  }
  return true;
}

PixelSize FakeView::MeasureText(ControlId, const std::string& text) {
  return {CountCodePoints(text) * views_.char_width, views_.text_height};
}

PixelSize FakeView::AvailableClientArea() { return views_.available; }

void FakeView::Place(const WindowPlacement& p) {
  placement = p;
  ++placements;
  // The placement may cover fewer controls than the design, whose rest keep their rectangles, but
  // not more.
  for (std::size_t i = 0; i < p.controls.size(); ++i) controls[i].rect = p.controls[i];
}

void FakeView::SetGeometry(ControlId control, const PixelRect& r) { controls[control].rect = r; }

void FakeView::SetText(ControlId control, const std::string& text) {
  controls[control].text = text;
  // Text set by the program does not count as the user's edit; Type sets the flag.
  controls[control].edited = false;
}

void FakeView::SetEnabled(ControlId control, bool enabled) {
  controls[control].enabled = enabled;
  if (!enabled && focus == control) focus = -1;
}

void FakeView::SetItems(ControlId control, const std::vector<std::string>& items) {
  controls[control].items = items;
}

void FakeView::SelectItem(ControlId control, int index) {
  // An index outside the items throws std::out_of_range.
  controls[control].text = controls[control].items.at(index);
}

bool FakeView::Click(ControlId control) {
  FakeControl& c = controls[control];
  if (!c.enabled || !c.visible) return false;
  const ControlDesign& d = design.controls[control];
  if (d.kind == ControlKind::kOptionButton) {
    // The window's option buttons form a single group, so checking one clears the others.
    for (std::size_t i = 0; i < design.controls.size(); ++i) {
      if (design.controls[i].kind == ControlKind::kOptionButton) {
        controls[i].check = Check::kUnchecked;
      }
    }
    c.check = Check::kChecked;
  } else if (d.kind == ControlKind::kCheckBox) {
    // As a three-state box cycles: grayed goes on to checked.
    c.check = c.check == Check::kUnchecked ? Check::kChecked : Check::kUnchecked;
  }
  // Check and focus are settled before the event, so the handler reads the new state.
  if (d.tab_index != kNoTabStop) focus = control;
  events_.OnClick(control);
  return true;
}

void FakeView::PressEnter() {
  for (std::size_t i = 0; i < design.controls.size(); ++i) {
    if (design.controls[i].role == ControlRole::kDefault) Click(static_cast<ControlId>(i));
  }
}

void FakeView::PressEscape() {
  for (std::size_t i = 0; i < design.controls.size(); ++i) {
    if (design.controls[i].role == ControlRole::kCancel) Click(static_cast<ControlId>(i));
  }
}

void FakeView::Type(ControlId control, const std::string& text) {
  controls[control].text = text;
  controls[control].edited = true;
}

void FakeView::RunModal() {
  shown = true;
  // The whole modal session is this one call; without a hook the window closes at once.
  if (views_.on_modal) views_.on_modal(*this);
  shown = false;
}

Answer FakeView::Ask(const Message& message) {
  views_.messages.push_back({&design, shown, message});
  // Runs before the script is read, so the hook can still queue the answer to this message.
  if (views_.on_message) views_.on_message(views_.messages.back());
  if (views_.answers.empty()) return Answer::kOk;
  const Answer answer = views_.answers.front();
  views_.answers.pop_front();
  return answer;
}

std::optional<std::string> FakeView::PickFolder(const std::string& prompt,
                                                const std::string& start) {
  views_.picker_prompt = prompt;
  views_.picker_start = start;
  return views_.picked;
}

void FakeView::OpenAddress(const std::string& url) { views_.opened.push_back(url); }

void FakeView::Post(std::function<void()> task) {
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  posted_.notify_all();
}

int FakeView::RunPosted() {
  std::deque<std::function<void()>> now;
  {
    const std::lock_guard lock(mutex_);
    // Taken out in one go and run unlocked: a task that posts another would otherwise deadlock,
    // and the new one waits for the next batch.
    now.swap(tasks_);
  }
  for (auto& task : now) task();
  return static_cast<int>(now.size());
}

bool FakeView::RunUntil(const std::function<bool()>& done) {
  // Only a hang reaches this: a busy machine may take long between tasks.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!done()) {
    std::unique_lock lock(mutex_);
    // The predicate also sees tasks queued before the wait began, so no wake-up is lost. Only a
    // post wakes it, so done() has to come true through a task.
    if (!posted_.wait_until(lock, give_up, [this] { return !tasks_.empty(); })) {
      return false;
    }
    // RunPosted locks the same mutex.
    lock.unlock();
    RunPosted();
  }
  return true;
}

std::unique_ptr<WindowView> FakeViews::MakeView(const WindowDesign& design, WindowEvents& events,
                                                WindowView*) {
  auto view = std::make_unique<FakeView>(design, events, *this);
  views.push_back(view.get());
  return view;
}

FakeView* FakeViews::Latest(const WindowDesign& design) const {
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    // Compared by address: a copy of the design finds nothing.
    if (&(*it)->design == &design) return *it;
  }
  return nullptr;
}

}  // namespace vellorin::ui::testing
