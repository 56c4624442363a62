/*
 * Drives a real WindowHost over an unshown window with a clock that moves only when a test adds to
 * fake_now, so each interval can be checked at its exact edge. The host's two callbacks append to
 * shown and boxes, and answer is what the next box returns. Whether a Yield ran the event loop is
 * seen from outside, by posting an event to counter and looking at its count.
 */
#include "ui/window_host.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace vellorin::ui {
namespace {

using namespace std::chrono_literals;

// Shared by all tests because the host takes a plain function pointer, which cannot capture; SetUp
// resets it for each one.
WindowHost::Clock::time_point fake_now{};
WindowHost::Clock::time_point FakeNow() { return fake_now; }

// Counts the events of one type that reach it.
class EventCounter : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) ++count;
    return QObject::event(e);
  }
  int count = 0;
};

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An hour past the clock's zero, which is where last_object_ still stands after SetUp, so the
    // first object of a test never waits for its frame interval.
    fake_now = WindowHost::Clock::time_point{} + 1h;
    host.YieldNow();  // the clock's starting point
  }
  // Posts an event and says whether a Yield now delivers it.
  bool YieldRunsEvents() {
    const int before = counter.count;
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    host.Yield();
    const bool ran = counter.count > before;
    // A Yield that returned early leaves the event queued. It is delivered only after ran has been
    // taken, so the result is not affected.
    QCoreApplication::sendPostedEvents(&counter);  // not left for the next case
    return ran;
  }

  QWidget window;
  // A child of window and a member too: declared after window, it is destroyed first and detaches
  // itself, so window does not delete it.
  QLabel status{&window};
  std::vector<QString> shown;
  struct Box {
    QString text;
    int flags;
    QString caption;
    bool operator==(const Box&) const = default;
  };
  std::vector<Box> boxes;
  int answer = kAnswerYes;
  // Declared after the widgets it refers to and the members its callbacks use, so it is destroyed
  // before them.
  WindowHost host{window, status, [this](const QString& text) { shown.push_back(text); },
                  [this](QWidget*, const QString& text, int flags, const QString& caption) {
                    boxes.push_back({text, flags, caption});
                    return answer;
                  },
                  &FakeNow};
  EventCounter counter;
};

TEST_F(WindowHostTest, YieldRunsEventsAtMostEveryTenMilliseconds) {
  EXPECT_FALSE(YieldRunsEvents());
  fake_now += 9ms;
  EXPECT_FALSE(YieldRunsEvents());
  fake_now += 1ms;
  EXPECT_TRUE(YieldRunsEvents());
  // The events that just ran restarted the interval at this same instant.
  EXPECT_FALSE(YieldRunsEvents());
  // A new status line is shown at the next yield, whatever the time.
  host.StatusChanged(engine::RunStatus::kSaving);
  EXPECT_TRUE(YieldRunsEvents());
  EXPECT_EQ(status.text(), QStringLiteral("Сохранение данных в файл, ждите..."));
  EXPECT_FALSE(YieldRunsEvents());
}

TEST_F(WindowHostTest, CurrentObjectShowsTheLatestTextAtMostOncePerFrame) {
  host.CurrentObject("a.mp3");
  host.CurrentObject("b.mp3");
  host.Yield();
  EXPECT_TRUE(shown.empty());  // too soon for events
  fake_now += 10ms;
  host.Yield();
  EXPECT_EQ(shown, std::vector<QString>{"b.mp3"});
  host.CurrentObject("c.mp3");
  host.CurrentObject("\xD0\x81\xD0\xB6.mp3");  // "Ёж.mp3"
  // With b.mp3 shown at 10 ms, this is 20 ms: events are due, but the object is only 10 ms old. At
  // 26 ms events ran 6 ms ago, so Yield returns at once. At 30 ms both intervals have passed, 10
  // ms for events and 20 ms for the object, and the latest name appears.
  fake_now += 10ms;
  host.Yield();  // events run, but a frame has not passed since b.mp3
  EXPECT_EQ(shown.size(), 1u);
  fake_now += 6ms;
  host.Yield();  // too soon for events again
  EXPECT_EQ(shown.size(), 1u);
  fake_now += 4ms;
  host.Yield();
  EXPECT_EQ(shown.back(), QStringLiteral("Ёж.mp3"));
  EXPECT_EQ(shown.size(), 2u);
  fake_now += 20ms;
  host.Yield();  // nothing new to show
  EXPECT_EQ(shown.size(), 2u);
  // Bytes that are not text show as replacement characters.
  host.CurrentObject("bad\xFF.mp3");
  // YieldNow looks at neither interval, so the clock need not move.
  host.YieldNow();
  EXPECT_EQ(shown.back(), QStringLiteral("bad\uFFFD.mp3"));
}

// The clock stands still throughout, so it is the box and not an elapsed interval that brings the
// text out.
TEST_F(WindowHostTest, MessageBoxShowsThePendingObjectFirst) {
  host.CurrentObject("last.mp3");
  EXPECT_TRUE(host.AskReplace("/m/i.txt"));
  EXPECT_EQ(shown, std::vector<QString>{"last.mp3"});
  ASSERT_EQ(boxes.size(), 1u);
  answer = kAnswerNo;
  EXPECT_FALSE(host.AskReplace("/m/i.txt"));
}

// Boxes are compared whole and in call order. 292 is the question's three flags combined; the
// folder and file paths given with a failure do not appear in its text.
TEST_F(WindowHostTest, EachEventIsTheBoxItAlwaysWas) {
  const platform::Error error{13, "Отказано"};
  EXPECT_TRUE(host.AskReplace("/m/(index) m.txt"));
  host.FolderFailed("/m/bad/", error);
  host.FileFailed("/m/(index) m.txt", error);
  host.Summary(4, 3, "/m/(index) m.txt");
  EXPECT_EQ(boxes,
            (std::vector<Box>{
                {QStringLiteral("Файл индекса \"/m/(index) m.txt\" уже существует, перезаписать?"),
                 292, "Vellorin"},
                {"Error: 13 - Отказано", 16, "Unexpected Error"},
                {QStringLiteral("Ошибка работы с файлом индекса: Отказано"), 16, "Vellorin"},
                {QStringLiteral("Создание индекса завершено, обработано 4 файлов и 3 папок.\r\n"
                                "Данные записаны в файл /m/(index) m.txt"),
                 64, "Vellorin"}}));
}

// Saving changes the status text but leaves the pointer alone; only kDone restores it, without a
// call to SetBusy from the test.
TEST_F(WindowHostTest, PointerIsTheWindowsHourglassUntilTheRunIsDone) {
  host.SetBusy(true);
  EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
  host.StatusChanged(engine::RunStatus::kSaving);
  EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
  host.StatusChanged(engine::RunStatus::kDone);
  EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(status.text(), QStringLiteral("Создание индекса завершено"));
}

}  // namespace
}  // namespace vellorin::ui
