// IndexThread: one CreateIndex on a thread of its own, shown in a window.
//
// The run's progress reaches the window through WindowView::Post, at most
// once per display frame (the latest texts win). A folder the walk starts to
// read shows as the current object (its path with the separator) within a
// frame, however long its read keeps the walk from going on: a second
// thread, the pacer, posts it when the walk cannot (without one, it is
// posted at once); a question or an error box
// blocks the run's thread until the user has answered it on the UI thread, so
// boxes come in the run's order and number. Stop() ends the run early: a
// question then counts as answered No, and the index file is not written.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/index_run.h"
#include "engine/messages.h"
#include "platform/thread_start.h"
#include "ui/window_view.h"

namespace vellorin::ui {

// What the run shows; every member is called on the UI thread.
struct RunDisplay {
  std::function<void(const std::string& utf8)> status;
  std::function<void(const std::string& utf8)> current_object;
  std::function<Answer(const Message&)> ask;
  std::function<void()> default_pointer;
  // The run has returned; its thread is ending.
  std::function<void(engine::IndexOutcome)> ended;
};

// A run's message as a message box: the same icons, buttons and default
// button for every toolkit.
Message BoxOf(const engine::Message& message);

class IndexThread {
 public:
  // Progress is posted at most this often.
  static constexpr std::chrono::milliseconds kFrame{16};

  // Starts the run at once on a thread from start_thread. services.host is
  // set here; state must outlive the thread. ui posts to the UI thread. When
  // no thread can start, throws what start_thread threw and nothing runs.
  IndexThread(engine::RunOptions options, engine::IndexState& state, engine::RunServices services,
              WindowView& ui, RunDisplay display, const platform::ThreadStart& start_thread);
  // Stop().
  ~IndexThread();

  // Asks the run to end, without waiting: from now on none of its tasks
  // does anything on the UI thread. Safe to call more than once, and after
  // the run has ended.
  void RequestStop();
  // RequestStop(), then waits until the run's thread has ended.
  void Stop();

 private:
  class Host;
  std::shared_ptr<Host> host_;
  std::jthread thread_;
  // Posts what a folder's long read held back; none when no thread started.
  std::jthread pacer_;
};

}  // namespace vellorin::ui
