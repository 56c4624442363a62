/*
 * Checks the Qt window view against the design tables and then together with the real window
 * logic. The first group of tests builds a view straight from a design, puts a recorder in the
 * place of the logic, drives the widgets with clicks and keys, and compares what was recorded or
 * what the widgets now hold. The last two tests let `MainWindow` create its own views, so layout,
 * texts and a whole run are seen as the program has them. Tests that use the keyboard activate the
 * window first, because keys are sent to the application's focus widget.
 */
#include "ui/qt/qt_window_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "ui/field_text_cases.h"
#include "ui/qt/click_label.h"
#include "ui/main_window.h"
#include "ui/options_window.h"
#include "ui/qt/picture.h"
#include "ui/qt/text_fit.h"
#include "ui/qt/ui_test_support.h"

namespace vellorin::ui::testing {
namespace {

namespace fs = std::filesystem;

// Records what a window's controls report.
struct RecordedEvents : WindowEvents {
  // Keeps the order and the repeats, so comparing the whole list also catches a click reported
  // twice or one that should not have come.
  void OnClick(ControlId control) override { clicks.push_back(control); }
  // Only counts. Since nothing here hides the window, a window still visible after a close request
  // shows that the view leaves that decision to the logic.
  void OnClose() override { ++closes; }
  std::vector<ControlId> clicks;
  int closes = 0;
};

// All views made in one test report to the same `events`, so a list that stays empty speaks for
// the main and the options window alike. Ids are indexes into a design's own table, so read a
// recorded id together with the window that was clicked.
class QtViewTest : public QtWindowTest {
 protected:
  // The view keeps a reference to `events`, which as a fixture member outlives the views held by a
  // test body. A view with an owner becomes its Qt child, so declare it after the owner: it is
  // then destroyed first, and the owner's destructor finds no child left to delete a second time.
  std::unique_ptr<QtWindowView> Make(const WindowDesign& design, QtWindowView* owner = nullptr) {
    auto view = std::make_unique<QtWindowView>(design, events, recorded.Services(), owner);
    LayOut(design, *view);
    return view;
  }
  // Searches the whole widget tree below the window. The result is null both when the name is
  // missing and when the widget is of another class, so a test that dereferences it relies on the
  // name and the class being right.
  template <class W>
  static W* Find(QWidget& window, const char* name) {
    return window.findChild<W*>(QString::fromLatin1(name));
  }
  // A failed assertion leaves only this helper, not the test that called it. The wait matters
  // because `QApplication::focusWidget()` is null until one of the program's windows is active.
  static void ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Presses Tab `steps` times and notes where the focus lands each time. The starting control is
  // not noted, so with as many steps as there are stops the last name is the starting one, which
  // proves that the order closes into a ring.
  static QStringList TabOrder(int steps) {
    QStringList order;
    for (int i = 0; i < steps; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order << QApplication::focusWidget()->objectName();
    }
    return order;
  }
  RecordedEvents events;
};

// The widget class each kind of control is built as.
bool IsOfKind(const QWidget* w, ControlKind kind) {
  // There is no default branch, so compilers that check switches can warn when a new kind is added
  // without a case here.
  switch (kind) {
    case ControlKind::kPicture:
      return qobject_cast<const Picture*>(w) != nullptr;
    case ControlKind::kLabel:
      return qobject_cast<const QLabel*>(w) != nullptr;
    case ControlKind::kLink:
      return qobject_cast<const ClickLabel*>(w) != nullptr;
    case ControlKind::kEdit:
    case ControlKind::kReadOnlyEdit:
      // Both one-line kinds are the same widget class and differ in the read-only flag alone. The
      // cast on the second half is reached only after the class has been confirmed.
      return qobject_cast<const QLineEdit*>(w) != nullptr &&
             static_cast<const QLineEdit*>(w)->isReadOnly() == (kind == ControlKind::kReadOnlyEdit);
    case ControlKind::kMultiLineEdit:
      return qobject_cast<const QPlainTextEdit*>(w) != nullptr;
    case ControlKind::kComboBox:
      return qobject_cast<const QComboBox*>(w) != nullptr;
    case ControlKind::kButton:
      return qobject_cast<const QPushButton*>(w) != nullptr;
    case ControlKind::kOptionButton:
      return qobject_cast<const QRadioButton*>(w) != nullptr;
    case ControlKind::kCheckBox:
      return qobject_cast<const QCheckBox*>(w) != nullptr;
    case ControlKind::kSeparator:
      return qobject_cast<const QFrame*>(w) != nullptr;
    case ControlKind::kGroupBox:
      return qobject_cast<const QGroupBox*>(w) != nullptr;
  }
  return false;
}

TEST_F(QtViewTest, ControlsAreBuiltFromTheLayoutTable) {
  struct Case {
    const WindowDesign* design;
    const char* first_focus;
    QStringList tab_order;
  };
  // Each order starts after `first_focus` and ends on it: seven Tab presses from txtDir lead back
  // to txtDir, six from txtFile back to txtFile.
  const Case cases[] = {
      {&MainWindowDesign(),
       "txtDir",
       {"cmbMask", "chkSubfolder", "cmdCancel", "cmdOptions", "optIdx0", "cmdBrowse", "txtDir"}},
      {&OptionsWindowDesign(),
       "txtFile",
       {"cmdDel", "cmdAdd", "txtMenuName", "txtTmpl", "chkAsk", "txtFile"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.design->object_name);
    const auto view = Make(*c.design);
    EXPECT_EQ(view->objectName(), c.design->object_name);
    EXPECT_EQ(view->windowTitle().toStdString(), c.design->caption);
    for (std::size_t i = 0; i < c.design->controls.size(); ++i) {
      const ControlDesign& d = c.design->controls[i];
      QWidget* w = Find<QWidget>(*view, d.object_name);
      ASSERT_NE(w, nullptr) << d.object_name;
      // A control's position in the design table is its id, so the widget found by name must be
      // the very one stored at that index.
      EXPECT_EQ(w, view->Control(static_cast<ControlId>(i)));
      EXPECT_TRUE(IsOfKind(w, d.kind)) << d.object_name;
      // The window has not been shown yet, so `isVisible()` would be false for every control.
      // `isHidden()` tells whether the control itself was hidden.
      EXPECT_EQ(w->isHidden(), !d.visible) << d.object_name;
      EXPECT_EQ(w->isEnabled(), d.enabled) << d.object_name;
      if (d.kind != ControlKind::kMultiLineEdit && d.kind != ControlKind::kComboBox) {
        EXPECT_EQ(view->Text(static_cast<ControlId>(i)), d.caption) << d.object_name;
      }
      if (d.parent != kNoParent) {
        EXPECT_EQ(w->parentWidget(), view->Control(d.parent));
      }
      if (auto* push = qobject_cast<QPushButton*>(w)) {
        // Checked on every push button, so a second default button would fail as surely as a
        // missing one.
        EXPECT_EQ(push->isDefault(), d.role == ControlRole::kDefault) << d.object_name;
      }
    }
    // Fixed size, close box only.
    EXPECT_EQ(view->minimumSize(), view->maximumSize());
    EXPECT_FALSE(view->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The focus is set before the window is shown; Qt remembers it and gives it to the control
    // once the window becomes active.
    view->SetFocus(c.design->kind == WindowKind::kMain ? ControlId{kFolderEdit}
                                                       : ControlId{kFileEdit});
    ShowActive(*view);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.first_focus);
    // cmdOK is skipped while disabled; the option group is one stop.
    EXPECT_EQ(TabOrder(static_cast<int>(c.tab_order.size())), c.tab_order);
  }
}

TEST_F(QtViewTest, TheFieldsBehaveAsTheDesignSays) {
  const auto main = Make(MainWindowDesign());
  auto* folder = Find<QLineEdit>(*main, "txtDir");
  // The folder field is painted in the window's button colour instead of the usual white of an
  // input field.
  EXPECT_EQ(folder->palette().color(QPalette::Base), main->palette().color(QPalette::Button));
  auto* mask = Find<QComboBox>(*main, "cmbMask");
  EXPECT_TRUE(mask->isEditable());
  // Without a completer, Qt does not extend a typed mask to a similar entry of the list.
  EXPECT_EQ(mask->completer(), nullptr);
  const auto options = Make(OptionsWindowDesign(), main.get());
  auto* menu_name = Find<QLineEdit>(*options, "txtMenuName");
  menu_name->clear();
  menu_name->setFocus();
  // The field takes 127 characters: of the 130 typed, the last 3 are dropped. It is cleared first
  // because text already there would count towards the limit.
  QTest::keyClicks(menu_name, QString(130, QChar(u'x')));
  EXPECT_EQ(menu_name->text(), QString(127, QChar(u'x')));
  auto* link = Find<ClickLabel>(*options, "lblURL");
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(options->parentWidget(), main.get());
}

TEST_F(QtViewTest, ClicksEscapeAndTheCloseBoxReachTheLogic) {
  const auto main = Make(MainWindowDesign());
  ShowActive(*main);
  Find<QPushButton>(*main, "cmdBrowse")->click();
  QTest::mouseClick(Find<QRadioButton>(*main, "optIdx1"), Qt::LeftButton);
  Find<QCheckBox>(*main, "chkSubfolder")->click();
  // The field does not use Esc itself, so the key travels up to the dialog, whose `reject()`
  // clicks the cancel control.
  QTest::keyClick(Find<QLineEdit>(*main, "txtDir"), Qt::Key_Escape);
  QTest::keyClick(Find<QLineEdit>(*main, "txtDir"), Qt::Key_Return);  // OK is disabled
  // Five actions give four entries, because Return finds the default button disabled. Esc arrives
  // as an ordinary click on the cancel button.
  EXPECT_EQ(events.clicks, (std::vector<ControlId>{kBrowseButton, kFoldersOption, kRecursiveCheck,
                                                   kCancelButton}));
  EXPECT_EQ(main->GetCheck(kFoldersOption), Check::kChecked);
  // Choosing one option clears the other without any call from the logic.
  EXPECT_EQ(main->GetCheck(kFilesOption), Check::kUnchecked);
  // Esc while the cancel button is hidden clicks nothing.
  events.clicks.clear();
  main->SetVisible(kCancelButton, false);
  QTest::keyClick(Find<QLineEdit>(*main, "txtDir"), Qt::Key_Escape);
  EXPECT_TRUE(events.clicks.empty());
  // The close box asks the logic, which leaves the window as it is here.
  main->close();
  EXPECT_EQ(events.closes, 1);
  EXPECT_TRUE(main->isVisible());

  const auto options = Make(OptionsWindowDesign(), main.get());
  ShowActive(*options);
  // The options window has nothing for Esc to click, so the key neither reports a click nor
  // reaches the main window's cancel button.
  QTest::keyClick(Find<QLineEdit>(*options, "txtFile"), Qt::Key_Escape);
  QTest::keyClick(Find<QLineEdit>(*options, "txtFile"), Qt::Key_Return);  // no default button
  EXPECT_TRUE(events.clicks.empty());
  QTest::mouseClick(Find<ClickLabel>(*options, "lblURL"), Qt::LeftButton);
  EXPECT_EQ(events.clicks, std::vector<ControlId>{kAddressLink});
}

TEST_F(QtViewTest, StateReachesTheControls) {
  const auto main = Make(MainWindowDesign());
  main->SetText(kFolderEdit, "/музыка/😀/x");
  // Counted in code points, the slash, six letters, slash and emoji make 9. The emoji takes two
  // UTF-16 units, so Qt's own position is 10.
  main->SetCaret(kFolderEdit, 9);  // after the emoji: code points, not UTF-16 units
  EXPECT_EQ(Find<QLineEdit>(*main, "txtDir")->cursorPosition(), 10);
  main->SetItems(kMaskCombo, {"*.ogg", "*.MP3"});
  main->SelectItem(kMaskCombo, 1);
  EXPECT_EQ(main->Text(kMaskCombo), "*.MP3");
  EXPECT_EQ(main->Items(kMaskCombo), (std::vector<std::string>{"*.ogg", "*.MP3"}));
  main->SetEnabled(kOkButton, true);
  EXPECT_TRUE(Find<QPushButton>(*main, "cmdOK")->isEnabled());
  main->SetTitle("/музыка - Vellorin");
  EXPECT_EQ(main->windowTitle(), "/музыка - Vellorin");
  main->SetBusy(true);
  EXPECT_EQ(main->cursor().shape(), Qt::WaitCursor);
  main->SetBusy(false);
  EXPECT_EQ(main->cursor().shape(), Qt::ArrowCursor);

  const auto options = Make(OptionsWindowDesign(), main.get());
  // Lines are CR LF both ways; the editor's own are LF.
  options->SetText(kTemplateEdit, "a\r\nb\r\n");
  EXPECT_EQ(Find<QPlainTextEdit>(*options, "txtTmpl")->toPlainText(), "a\nb\n");
  EXPECT_EQ(options->Text(kTemplateEdit), "a\r\nb\r\n");
  // Text set by the program does not count as an edit; only the typed "z" below turns the flag on.
  EXPECT_FALSE(options->TextEdited(kTemplateEdit));
  Find<QPlainTextEdit>(*options, "txtTmpl")->setFocus();
  QTest::keyClicks(Find<QPlainTextEdit>(*options, "txtTmpl"), "z");
  EXPECT_TRUE(options->TextEdited(kTemplateEdit));
  options->SetCheck(kAskCheck, Check::kGrayed);
  EXPECT_EQ(Find<QCheckBox>(*options, "chkAsk")->checkState(), Qt::PartiallyChecked);
  // In Qt's three-state cycle a click moves a partly checked box on to checked.
  Find<QCheckBox>(*options, "chkAsk")->click();
  EXPECT_EQ(options->GetCheck(kAskCheck), Check::kChecked);
  // Setting a plain state takes the third state away again, so the user's clicks can no longer
  // reach the grayed one.
  options->SetCheck(kAskCheck, Check::kChecked);
  EXPECT_FALSE(Find<QCheckBox>(*options, "chkAsk")->isTristate());
}

// Resting the pointer on a field whose text is cut shows the whole text as
// a tooltip; a text that shows in full gets none.
TEST_F(QtViewTest, AFieldsWholeTextIsItsTooltipWhileItShowsCut) {
  const auto main = Make(MainWindowDesign());
  ShowActive(*main);
  for (const FieldTextCase& c : FieldTextCases("/", '/')) {
    SCOPED_TRACE(c.text);
    main->SetText(c.control, c.text);
    QWidget* field = main->Control(c.control);
    // The pointer is over a combo box's own line edit, which has no tooltip.
    if (auto* combo = qobject_cast<QComboBox*>(field)) field = combo->lineEdit();
    const QPoint at = field->rect().center();
    // The help event is sent directly instead of waiting for the pointer to rest. It still passes
    // through the view's event filter, which is what supplies the tooltip.
    QHelpEvent rest(QEvent::ToolTip, at, field->mapToGlobal(at));
    QApplication::sendEvent(field, &rest);
    if (c.cut) {
      EXPECT_EQ(QToolTip::text(), QString::fromStdString(c.text));
    } else {
      // Compared with this case's text and not with an empty one, so a tip still showing from an
      // earlier case does no harm.
      EXPECT_NE(QToolTip::text(), QString::fromStdString(c.text));
    }
  }
  QToolTip::hideText();
}

TEST_F(QtViewTest, PostedTasksRunFromTheEventLoopInOrderFromAnyThread) {
  auto main = Make(MainWindowDesign());
  std::vector<int> ran;
  main->Post([&] { ran.push_back(1); });
  // The thread is joined before going on, so the second task is surely queued after the first and
  // the expected order is fixed.
  std::thread([&] { main->Post([&] { ran.push_back(2); }); }).join();
  EXPECT_TRUE(ran.empty());  // never from inside the call
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  // Queued when the window goes: dropped.
  main->Post([&] { ran.push_back(3); });
  // Destroys the view while its third task is still queued. The task must not run afterwards,
  // since it could refer to a window that is gone.
  main.reset();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(QtViewTest, AWindowLargerThanTheScreenScrollsAndShowsTheFocusedControl) {
  const auto options = Make(OptionsWindowDesign());
  const double factor = FitFactor(OptionsWindowDesign(), *options);
  WindowPlacement placement = PlacementAt(OptionsWindowDesign(), factor, {400, 300});
  options->Place(placement);
  // The window may exceed the given area by one scroll bar's thickness each way. With a 16-pixel
  // bar, the limits are 416 by 316.
  EXPECT_LE(options->width(), 400 + options->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  EXPECT_LE(options->height(), 300 + options->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  auto* scroll = options->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  options->SetFocus(kFileEdit);
  ShowActive(*options);
  EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
  // cmdDel lies in the lower half of the window: Tab to it scrolls it in.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "cmdDel");
  QWidget* remove = Find<QWidget>(*options, "cmdDel");
  // The button's rectangle in viewport coordinates, where a negative top would mean that it is
  // scrolled out above.
  const QRect shown(remove->mapTo(scroll->viewport(), QPoint(0, 0)), remove->size());
  EXPECT_GE(shown.top(), 0);
  EXPECT_LE(shown.bottom(), scroll->viewport()->height());
  // Shows that the button came into view by scrolling and was not simply visible from the start.
  EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
}

// Every control of a window whose text does not fit, by name.
QStringList CutOff(const QWidget& window) {
  // Collects names instead of stopping at the first misfit, so a failure lists them all, as in
  // "cmdOK/QPushButton". The search also covers widgets that Qt creates inside others.
  QStringList cut;
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    if (!TextFits(*w)) cut << w->objectName() + "/" + w->metaObject()->className();
  }
  return cut;
}

TEST_F(QtWindowTest, EveryTextFitsItsControlInEveryFont) {
  const QFont saved = QApplication::font();
  struct Case {
    const char* family;
    double points;
  };
  // The entry without a family keeps the application's own font.
  const Case fonts[] = {{nullptr, 0},         {"DejaVu Sans", 8},      {"DejaVu Sans", 12},
                        {"DejaVu Serif", 10}, {"DejaVu Sans Mono", 9}, {"DejaVu Sans", 20}};
  for (const Case& f : fonts) {
    QFont font = saved;
    if (f.family) {
      font = QFont(QString::fromLatin1(f.family));
      font.setPointSizeF(f.points);
    }
    SCOPED_TRACE(font.toString().toStdString());
    // Set before the windows are made, so that both are built and laid out in this font.
    QApplication::setFont(font);
    MainWindow main(context, qt_views);
    main.Load("");
    auto& main_view = static_cast<QtWindowView&>(main.View());
    auto& options_view = static_cast<QtWindowView&>(main.Options().View());
    EXPECT_GE(main.LayoutFactor(), 1.0);
    EXPECT_EQ(CutOff(main_view), QStringList());
    EXPECT_EQ(CutOff(options_view), QStringList());
    // The texts the run puts on the status line fit too.
    for (const char* status :
         {"Производится индексирование папки, ждите...", "Сохранение данных в файл, ждите...",
          "Создание индекса завершено"}) {
      main_view.SetText(kStatusLabel, status);
      EXPECT_TRUE(TextFits(*main_view.Control(kStatusLabel))) << status;
    }
    // The current-object line takes the width of its text, within the window.
    for (const std::string& object :
         {std::string("a.mp3"), std::string("Песни/Ёж.mp3"), std::string(300, 'w')}) {
      main.ShowCurrentObject(object);
      QWidget* label = main_view.Control(kObjectLabel);
      EXPECT_TRUE(TextFits(*label));
      EXPECT_TRUE(QRect(QPoint(0, 0), main_view.Control(kObjectLabel)->parentWidget()->size())
                      .contains(label->geometry()));
      // The 300-letter name may be shortened to fit, so only short names must come back unchanged.
      // The size is in UTF-8 bytes: the Cyrillic path has 12 characters but 10 + 1 + 4 + 4 = 19
      // bytes, just under the limit.
      if (object.size() < 20) {
        EXPECT_EQ(main_view.Text(kObjectLabel), object);
      }
    }
  }
  // The font belongs to the whole application and would otherwise carry over into the tests that
  // follow.
  QApplication::setFont(saved);
}

// The window logic and the Qt view together, as the program runs them.
TEST_F(QtWindowTest, ARunFromOkShowsItsBoxesOverTheWindowAndEndsTheEventLoop) {
  const std::string folder = MakeFolder("music");
  MakeFile("music/a.mp3");
  MakeFile("music/sub/c.mp3");
  MainWindow window(context, qt_views);
  window.Load(folder);
  auto& view = static_cast<QtWindowView&>(window.View());
  recorded.picked = folder;
  window.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  auto* field = static_cast<QLineEdit*>(view.Control(kFolderEdit));
  EXPECT_EQ(QApplication::focusWidget(), field);
  EXPECT_FALSE(field->hasSelectedText());
  EXPECT_EQ(field->cursorPosition(), field->text().size());
  // The picker opens at the folder shown; afterwards OK has the focus, so
  // Enter starts the run.
  static_cast<QPushButton*>(view.Control(kBrowseButton))->click();
  EXPECT_EQ(recorded.picker_start, folder);
  EXPECT_EQ(QApplication::focusWidget(), view.Control(kOkButton));
  // Starts as true, and `owner` as null, so the checks below fail if the box callback never runs.
  bool field_selected = true;
  QWidget* owner = nullptr;
  recorded.on_box = [&](const ShownBox& box) {
    field_selected = field->hasSelectedText();
    owner = box.owner;
  };
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // The key press only starts the run; the rest of it happens while the event loop turns in the
  // timed wait below.
  EXPECT_TRUE(window.Running());
  EXPECT_TRUE(view.Control(kStatusLabel)->isVisible());
  QTRY_COMPARE_WITH_TIMEOUT(recorded.quits, 1, 10000);
  // Must stop the test on failure, because the next line reads the first box.
  ASSERT_EQ(recorded.boxes.size(), 1u);
  EXPECT_EQ(recorded.boxes[0].message.icon, MessageIcon::kInformation);
  EXPECT_EQ(owner, &view);
  EXPECT_FALSE(field_selected);
  EXPECT_FALSE(view.isVisible());
  EXPECT_TRUE(fs::exists(fs::path(folder) / "(index) music.txt"));
}

}  // namespace
}  // namespace vellorin::ui::testing
