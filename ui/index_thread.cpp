#include "ui/index_thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

#include "engine/messages.h"
#include "platform/encoding.h"

namespace vellorin::ui {

Message BoxOf(const engine::Message& message) {
  Message box{message.text, message.caption};
  switch (message.style) {
    case engine::BoxStyle::kQuestion:
      box.icon = MessageIcon::kQuestion;
      box.buttons = MessageButtons::kYesNo;
      box.default_button = 1;  // No
      break;
    case engine::BoxStyle::kCritical:
      box.icon = MessageIcon::kCritical;
      break;
    case engine::BoxStyle::kInformation:
      box.icon = MessageIcon::kInformation;
      break;
  }
  return box;
}

// The engine's Host on the run's thread. Texts are kept under the lock and
// shown by a task on the UI thread, which takes the latest of them.
class IndexThread::Host final : public engine::Host,
                                public std::enable_shared_from_this<IndexThread::Host> {
 public:
  using Clock = std::chrono::steady_clock;

  Host(WindowView& ui, RunDisplay display) : ui_(ui), display_(std::move(display)) {}

  bool AskReplace(std::string_view path) override {
    return Box(engine::ReplaceQuestion(platform::NativeToDisplay(path))) == Answer::kYes;
  }

  void FolderFailed(std::string_view, const platform::Error& error) override {
    Box(engine::FolderFailure(error));
  }

  void FileFailed(std::string_view, const platform::Error& error) override {
    Box(engine::FileFailure(error));
  }

  void Summary(std::int32_t files, std::int32_t folders, std::string_view path,
               bool name_shortened) override {
    Box(engine::Summary(files, folders, platform::NativeToDisplay(path), name_shortened));
  }

  void StatusChanged(engine::RunStatus status) override {
    {
      const std::lock_guard lock(mutex_);
      status_ = status == engine::RunStatus::kSaving ? engine::kSavingStatus : engine::kDoneStatus;
      status_changed_ = true;
    }
    if (status == engine::RunStatus::kDone) {
      Post([](Host& host) { host.display_.default_pointer(); });
    }
  }

  void CurrentObject(std::string_view native) override {
    const std::lock_guard lock(mutex_);
    object_.assign(native);
    object_changed_ = true;
  }

  // Shown with its separator, as the folder being read rather than a
  // subfolder met. A large folder's read may keep the walk from refreshing
  // for a long time: what the frame holds back, the pacer posts once the
  // frame has passed (or, without a pacer, this posts at once).
  void ReadingFolder(std::string_view native) override {
    CurrentObject(native);
    if (PostProgress(false)) return;
    if (!pacing_) {
      PostProgress(true);
      return;
    }
    bool was_deferred;
    {
      const std::lock_guard lock(mutex_);
      was_deferred = std::exchange(deferred_, true);
    }
    if (!was_deferred) paced_.notify_all();
  }

  // The pacer's thread, until Close(): posts the progress ReadingFolder held
  // back as soon as a frame has passed since the last post. Woken through
  // the flags, not a stop token (see AskOnUi).
  void Pace() {
    pacing_ = true;
    std::unique_lock lock(mutex_);
    for (;;) {
      paced_.wait(lock, [&] { return deferred_ || stopping_; });
      paced_.wait_until(lock, last_post_ + kFrame, [&] { return stopping_; });
      if (stopping_) return;
      if (!deferred_) continue;  // posted by the walk meanwhile
      deferred_ = false;
      if (show_pending_) continue;
      show_pending_ = true;
      last_post_ = Clock::now();
      lock.unlock();
      Post([](Host& host) { host.ShowProgress(); });
      lock.lock();
    }
  }

  void RefreshDisplay() override { PostProgress(false); }

  void Ended(engine::IndexOutcome outcome) {
    PostProgress(true);
    Post([outcome](Host& host) { host.display_.ended(outcome); });
  }

  // On the UI thread: no task of this run does anything from now on, and a
  // box the run waits for counts as answered No.
  void Close() {
    closed_ = true;
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    answered_.notify_all();
    paced_.notify_all();
  }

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
  // false: they changed and wait for the frame.
  bool PostProgress(bool force) {
    const Clock::time_point now = Clock::now();
    {
      const std::lock_guard lock(mutex_);
      if (show_pending_ || !(status_changed_ || object_changed_)) return true;
      if (!force && !status_changed_ && now - last_post_ < kFrame) return false;
      show_pending_ = true;
      deferred_ = false;
      last_post_ = now;
    }
    Post([](Host& host) { host.ShowProgress(); });
    return true;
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

  // The latest progress shows before the box.
  Answer Box(const engine::Message& message) {
    PostProgress(true);
    return AskOnUi(BoxOf(message));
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
    // Woken by the answer or by Close(), not through the stop token: a
    // stop_callback's end can miss its wake-up with MinGW's libstdc++ 12.
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [&] { return reply->answered || stopping_; });
    return reply->answered ? reply->answer : Answer::kNo;
  }

  WindowView& ui_;
  RunDisplay display_;
  bool closed_ = false;  // the UI thread only

  std::atomic<bool> pacing_{false};  // the pacer runs

  std::mutex mutex_;
  std::condition_variable answered_;
  std::condition_variable paced_;  // deferred_ was set, or stopping_
  bool stopping_ = false;
  std::string status_;
  std::string object_;  // native bytes
  bool status_changed_ = false;
  bool object_changed_ = false;
  bool show_pending_ = false;
  bool deferred_ = false;  // changed texts wait for the pacer
  Clock::time_point last_post_{};
};

IndexThread::IndexThread(engine::RunOptions options, engine::IndexState& state,
                         engine::RunServices services, WindowView& ui, RunDisplay display,
                         const platform::ThreadStart& start_thread)
    : host_(std::make_shared<Host>(ui, std::move(display))) {
  thread_ = start_thread(
      [host = host_, options = std::move(options), &state, services](std::stop_token stop) mutable {
        services.host = host.get();
        services.stop = std::move(stop);
        host->Ended(engine::CreateIndex(options, state, services));
      });
  // Without a pacer, a folder being read is posted at once.
  try {
    pacer_ = start_thread([host = host_.get()](std::stop_token) { host->Pace(); });
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

IndexThread::~IndexThread() { Stop(); }

void IndexThread::RequestStop() {
  host_->Close();
  thread_.request_stop();
}

void IndexThread::Stop() {
  RequestStop();
  if (thread_.joinable()) thread_.join();
  if (pacer_.joinable()) pacer_.join();
}

}  // namespace vellorin::ui
