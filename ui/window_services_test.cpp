/*
 * Checks both directions of the message box translation without running a modal loop: flags to
 * icon, caption, buttons and default, and a clicked button to its answer code. The boxes come from
 * MakeMessageBox with no owner and are inspected or clicked in code, so nothing waits for a user.
 */
#include "ui/window_services.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace vellorin::ui {
namespace {

using Button = QMessageBox::StandardButton;

TEST(MessageBox, FlagsGiveIconButtonsAndDefault) {
  struct Case {
    int flags;
    const char* caption;
    const char* shown_caption;
    QMessageBox::Icon icon;
    std::vector<Button> buttons;
    Button default_button;
  };
  // The cases without kMbYesNo leave the low bits at 0, which selects the lone OK. The last two
  // differ in icon and default: adding kMbDefaultButton2 moves the default from Yes to No.
  const Case cases[] = {
      {kMbCritical,
       "Unexpected Error",
       "Unexpected Error",
       QMessageBox::Critical,
       {QMessageBox::Ok},
       QMessageBox::Ok},
      {kMbExclamation,
       "Vellorin",
       "Vellorin",
       QMessageBox::Warning,
       {QMessageBox::Ok},
       QMessageBox::Ok},
      {kMbInformation,
       "",
       "Vellorin",
       QMessageBox::Information,
       {QMessageBox::Ok},
       QMessageBox::Ok},
      {kMbYesNo,
       "Vellorin",
       "Vellorin",
       QMessageBox::NoIcon,
       {QMessageBox::Yes, QMessageBox::No},
       QMessageBox::Yes},
      {kMbYesNo | kMbQuestion | kMbDefaultButton2,
       "Vellorin",
       "Vellorin",
       QMessageBox::Question,
       {QMessageBox::Yes, QMessageBox::No},
       QMessageBox::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The CR LF in the text must come out as a single LF, whatever the flags.
    const auto box = MakeMessageBox(nullptr, "a\r\nb", c.flags, QString::fromUtf8(c.caption));
    EXPECT_EQ(box->icon(), c.icon);
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8(c.shown_caption));
    EXPECT_EQ(box->text(), "a\nb");
    std::vector<Button> buttons;
    for (QAbstractButton* b : box->buttons()) buttons.push_back(box->standardButton(b));
    // Both lists are sorted because buttons() need not return them in the order they were added;
    // only the set of buttons is compared.
    std::sort(buttons.begin(), buttons.end());
    std::vector<Button> expected = c.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(box->standardButton(box->defaultButton()), c.default_button);
  }
}

TEST(MessageBox, AnswerIsTheButtonPressed) {
  const std::pair<Button, int> cases[] = {{QMessageBox::Yes, kAnswerYes},
                                          {QMessageBox::No, kAnswerNo}};
  for (const auto& [button, answer] : cases) {
    const auto box = MakeMessageBox(nullptr, "?", kMbYesNo, "Vellorin");
    // A click in code records the clicked button just as a user's would, so AnswerOf works without
    // exec.
    box->button(button)->click();
    EXPECT_EQ(AnswerOf(*box), answer);
  }
  // Covers the OK-only set, whose answer must differ from the kAnswerNo fallback.
  const auto ok = MakeMessageBox(nullptr, "!", kMbInformation, "Vellorin");
  ok->button(QMessageBox::Ok)->click();
  EXPECT_EQ(AnswerOf(*ok), kAnswerOk);
}

}  // namespace
}  // namespace vellorin::ui
