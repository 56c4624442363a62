#include "ui/index_thread.h"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/encoding.h"

namespace vellorin::ui {

namespace {

Message MessageOfFlags(const std::string& text, int flags, const std::string& caption) {
  Message m{text, caption};
  switch (flags & 0x70) {
    case engine::kMbCritical:
      m.icon = MessageIcon::kCritical;
      break;
    case engine::kMbQuestion:
      m.icon = MessageIcon::kQuestion;
      break;
    case engine::kMbExclamation:
      m.icon = MessageIcon::kExclamation;
      break;
    case engine::kMbInformation:
      m.icon = MessageIcon::kInformation;
      break;
    default:
      break;
  }
  m.buttons = (flags & 0x7) == engine::kMbYesNo ? MessageButtons::kYesNo : MessageButtons::kOk;
  m.default_button = (flags >> 8) & 0x3;
  return m;
}

int CodeOf(Answer answer) {
  switch (answer) {
    case Answer::kYes:
      return engine::kAnswerYes;
    case Answer::kNo:
      return engine::kAnswerNo;
    default:
      return engine::kAnswerOk;
  }
}

}  // namespace

// The engine's Host on the run's thread. Texts are kept under the lock and
// shown by a task on the UI thread, which takes the latest of them.
class IndexThread::Host final : public engine::Host,
                                public std::enable_shared_from_this<IndexThread::Host> {
 public:
  using Clock = std::chrono::steady_clock;

  Host(WindowView& ui, RunDisplay display) : ui_(ui), display_(std::move(display)) {}

  void SetStop(std::stop_token stop) { stop_ = std::move(stop); }

  int MessageBox(const std::string& text, int flags, const std::string& caption) override {
    PostProgress(true);
    return CodeOf(AskOnUi(MessageOfFlags(text, flags, caption)));
  }

  void Yield() override { PostProgress(false); }

  void SetStatus(const std::string& text) override {
    const std::lock_guard lock(mutex_);
    status_ = text;
    status_changed_ = true;
  }

  void SetCurrentObject(std::string_view native) override {
    const std::lock_guard lock(mutex_);
    object_.assign(native);
    object_changed_ = true;
  }

  void SetPointer(int pointer) override {
    if (pointer != engine::kPointerDefault) return;
    Post([](Host& host) { host.display_.default_pointer(); });
  }

  void Ended(engine::IndexOutcome outcome) {
    PostProgress(true);
    Post([outcome](Host& host) { host.display_.ended(outcome); });
  }

  // On the UI thread: no task of this run does anything from now on.
  void Close() { closed_ = true; }

 private:
  struct Reply {
    bool answered = false;
    Answer answer = Answer::kNo;
  };

  // Runs task on the UI thread unless the run was closed by then.
  void Post(std::function<void(Host&)> task) {
    ui_.Post([self = shared_from_this(), task = std::move(task)] {
      if (!self->closed_) task(*self);
    });
  }

  // Posts the latest texts when they changed: at once for a new status or
  // when forced, else once a frame has passed; never twice before they show.
  void PostProgress(bool force) {
    const Clock::time_point now = Clock::now();
    {
      const std::lock_guard lock(mutex_);
      if (show_pending_ || !(status_changed_ || object_changed_)) return;
      if (!force && !status_changed_ && now - last_post_ < kFrame) return;
      show_pending_ = true;
      last_post_ = now;
    }
    Post([](Host& host) { host.ShowProgress(); });
  }

  void ShowProgress() {
    std::string status;
    std::string object;
    bool status_changed;
    bool object_changed;
    {
      const std::lock_guard lock(mutex_);
      status_changed = std::exchange(status_changed_, false);
      object_changed = std::exchange(object_changed_, false);
      if (status_changed) status = status_;
      if (object_changed) object = object_;
      show_pending_ = false;
    }
    if (status_changed) display_.status(status);
    if (object_changed) display_.current_object(platform::NativeToDisplay(object));
  }

  Answer AskOnUi(const Message& message) {
    auto reply = std::make_shared<Reply>();
    Post([reply, message](Host& host) {
      const Answer answer = host.display_.ask(message);
      const std::lock_guard lock(host.mutex_);
      reply->answer = answer;
      reply->answered = true;
      host.answered_.notify_all();
    });
    std::unique_lock lock(mutex_);
    answered_.wait(lock, stop_, [&] { return reply->answered; });
    return reply->answered ? reply->answer : Answer::kNo;
  }

  WindowView& ui_;
  RunDisplay display_;
  std::stop_token stop_;  // the run's thread only
  bool closed_ = false;   // the UI thread only

  std::mutex mutex_;
  std::condition_variable_any answered_;
  std::string status_;
  std::string object_;  // native bytes
  bool status_changed_ = false;
  bool object_changed_ = false;
  bool show_pending_ = false;
  Clock::time_point last_post_{};
};

IndexThread::IndexThread(engine::RunInputs inputs, engine::IndexState& state,
                         engine::RunServices services, WindowView& ui, RunDisplay display)
    : host_(std::make_shared<Host>(ui, std::move(display))) {
  thread_ = std::jthread(
      [host = host_, inputs = std::move(inputs), &state, services](std::stop_token stop) mutable {
        host->SetStop(std::move(stop));
        services.host = host.get();
        host->Ended(engine::CreateIndex(inputs, state, services));
      });
}

IndexThread::~IndexThread() { Stop(); }

void IndexThread::Stop() {
  host_->Close();
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace vellorin::ui
