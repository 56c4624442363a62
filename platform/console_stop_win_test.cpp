// The console's control events as the handler meets them, given by the test
// on threads of its own as the system would start them.
#include "platform/console_stop_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace vellorin::platform {
namespace {

TEST(ConsoleStopTest, EachEventStandsForTheSignalAShellWouldReport) {
  const struct {
    DWORD event;
    int status;
  } cases[] = {{CTRL_C_EVENT, 130},      {CTRL_BREAK_EVENT, 131},    {CTRL_CLOSE_EVENT, 129},
               {CTRL_LOGOFF_EVENT, 143}, {CTRL_SHUTDOWN_EVENT, 143}, {99, 0}};
  for (const auto& c : cases) EXPECT_EQ(StatusOfConsoleEvent(c.event), c.status) << c.event;
}

// An event on a thread of its own; `returned` once the handler has answered.
struct EventThread {
  EventThread(ConsoleStop& stop, DWORD event)
      : thread([this, &stop, event] {
          answer = stop.OnEvent(event);
          returned = true;
        }) {}
  std::atomic<bool> answer{false}, returned{false};
  std::jthread thread;
};

// Waits, without a time limit, until the run's stop has been asked for.
void AwaitStop(const ConsoleStop& stop) {
  std::promise<void> asked;
  std::stop_callback on_stop(stop.token(), [&] { asked.set_value(); });
  asked.get_future().wait();
}

TEST(ConsoleStopTest, AnEventStopsTheRunAndWaitsUntilItHasEnded) {
  ConsoleStop stop;
  EventThread close(stop, CTRL_CLOSE_EVENT);
  AwaitStop(stop);
  EXPECT_FALSE(close.returned) << "the handler must hold the process until the run has ended";
  EXPECT_EQ(stop.Finish(0), 129);
  close.thread.join();
  EXPECT_TRUE(close.answer);
}

TEST(ConsoleStopTest, ASecondInterruptWhileTheFirstWaitsEndsAtOnce) {
  ConsoleStop stop;
  EventThread first(stop, CTRL_C_EVENT);
  AwaitStop(stop);
  // Ctrl+Break pressed while the first waits: the system's own handling.
  EXPECT_FALSE(stop.OnEvent(CTRL_BREAK_EVENT));
  EXPECT_EQ(stop.Finish(4), 130) << "the first event says what happened";
  first.thread.join();
  EXPECT_TRUE(first.answer);
}

TEST(ConsoleStopTest, WithoutAnEventTheRunsStatusStandsAndLaterEventsAreTheSystems) {
  ConsoleStop stop;
  EXPECT_FALSE(stop.OnEvent(99));
  EXPECT_FALSE(stop.token().stop_requested());
  EXPECT_EQ(stop.Finish(4), 4);
  EXPECT_FALSE(stop.OnEvent(CTRL_C_EVENT));
  EXPECT_FALSE(stop.OnEvent(CTRL_CLOSE_EVENT));
}

}  // namespace
}  // namespace vellorin::platform
