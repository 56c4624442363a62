#include "ui/window_host.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace vellorin::ui {
namespace {

using namespace std::chrono_literals;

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
    fake_now = WindowHost::Clock::time_point{} + 1h;
    host.YieldNow();  // the clock's starting point
  }
  // Posts an event and says whether a Yield now delivers it.
  bool YieldRunsEvents() {
    const int before = counter.count;
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    host.Yield();
    const bool ran = counter.count > before;
    QCoreApplication::sendPostedEvents(&counter);  // not left for the next case
    return ran;
  }

  QWidget window;
  QLabel status{&window};
  std::vector<QString> shown;
  std::vector<QString> boxes;
  WindowHost host{window, status, [this](const QString& text) { shown.push_back(text); },
                  [this](QWidget*, const QString& text, int, const QString&) {
                    boxes.push_back(text);
                    return 6;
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
  EXPECT_FALSE(YieldRunsEvents());
  // A new status line is shown at the next yield, whatever the time.
  host.SetStatus("Сохранение данных в файл, ждите...");
  EXPECT_TRUE(YieldRunsEvents());
  EXPECT_EQ(status.text(), QStringLiteral("Сохранение данных в файл, ждите..."));
  EXPECT_FALSE(YieldRunsEvents());
}

TEST_F(WindowHostTest, CurrentObjectShowsTheLatestTextAtMostOncePerFrame) {
  host.SetCurrentObject("a.mp3");
  host.SetCurrentObject("b.mp3");
  host.Yield();
  EXPECT_TRUE(shown.empty());  // too soon for events
  fake_now += 10ms;
  host.Yield();
  EXPECT_EQ(shown, std::vector<QString>{"b.mp3"});
  host.SetCurrentObject("c.mp3");
  host.SetCurrentObject("\xD0\x81\xD0\xB6.mp3");  // "Ёж.mp3"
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
  host.SetCurrentObject("bad\xFF.mp3");
  host.YieldNow();
  EXPECT_EQ(shown.back(), QStringLiteral("bad\uFFFD.mp3"));
}

TEST_F(WindowHostTest, MessageBoxShowsThePendingObjectFirst) {
  host.SetCurrentObject("last.mp3");
  EXPECT_EQ(host.MessageBox("text", 4, "Vellorin"), 6);
  EXPECT_EQ(shown, std::vector<QString>{"last.mp3"});
  EXPECT_EQ(boxes, std::vector<QString>{"text"});
}

TEST_F(WindowHostTest, PointerIsTheWindowsHourglassOrDefault) {
  host.SetPointer(engine::kPointerHourglass);
  EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
  host.SetPointer(engine::kPointerDefault);
  EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace vellorin::ui
