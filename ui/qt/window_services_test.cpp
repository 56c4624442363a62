/*
 * Checks that MakeMessageBox builds the QMessageBox a Message describes, and that AnswerOf reads
 * the clicked button back as an Answer. No box is shown or run: the tests read the built box's
 * properties, lay its text out with QTextLayout, or click its buttons in code.
 */
#include "ui/qt/window_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/options_window.h"

namespace vellorin::ui {
namespace {

using Button = QMessageBox::StandardButton;

TEST(MessageBox, IconButtonsDefaultAndCaptionAsTheMessageSays) {
  struct Case {
    Message message;
    const char* shown_caption;
    QMessageBox::Icon icon;
    std::vector<Button> buttons;
    Button default_button;
  };
  // The last row names default button 1, which is No in the order Yes, No; the rows that name none
  // expect the first button. The row with an empty caption expects the program's title.
  const Case cases[] = {
      {{"a\r\nb", "Unexpected Error", MessageIcon::kCritical},
       "Unexpected Error",
       QMessageBox::Critical,
       {QMessageBox::Ok},
       QMessageBox::Ok},
      {{"a\r\nb", "Vellorin", MessageIcon::kExclamation},
       "Vellorin",
       QMessageBox::Warning,
       {QMessageBox::Ok},
       QMessageBox::Ok},
      {{"a\r\nb", "", MessageIcon::kInformation},
       "Vellorin",
       QMessageBox::Information,
       {QMessageBox::Ok},
       QMessageBox::Ok},
      {{"a\r\nb", "Vellorin", MessageIcon::kNone, MessageButtons::kYesNo},
       "Vellorin",
       QMessageBox::NoIcon,
       {QMessageBox::Yes, QMessageBox::No},
       QMessageBox::Yes},
      {{"a\r\nb", "Vellorin", MessageIcon::kQuestion, MessageButtons::kYesNo, 1},
       "Vellorin",
       QMessageBox::Question,
       {QMessageBox::Yes, QMessageBox::No},
       QMessageBox::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown_caption);
    const auto box = MakeMessageBox(nullptr, c.message);
    EXPECT_EQ(box->icon(), c.icon);
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8(c.shown_caption));
    EXPECT_EQ(box->text(), "a\nb");
    std::vector<Button> buttons;
    for (QAbstractButton* b : box->buttons()) buttons.push_back(box->standardButton(b));
    // The order in which buttons() lists them isn't under test, so both lists are sorted before
    // they are compared.
    std::sort(buttons.begin(), buttons.end());
    std::vector<Button> expected = c.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(box->standardButton(box->defaultButton()), c.default_button);
  }
}

// The fields help, laid out by Qt's line breaking at widths from a few words
// to the whole line, wraps at blanks only ("%" and "|" keep their words), and
// shows the same text; a box without blanks_only is left as Qt wraps it.
TEST(MessageBox, ABlanksOnlyTextWrapsAtBlanksAtEveryWidth) {
  const auto box =
      MakeMessageBox(nullptr, {.text = kFieldsHelp, .caption = "Vellorin", .blanks_only = true});
  // remove() edits in place, so it works on a copy; the box keeps its joiners for the layout
  // below.
  QString shown = box->text();
  EXPECT_EQ(shown.remove(QChar(0x2060)),
            QString::fromUtf8(kFieldsHelp).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  const QFontMetrics metrics(box->font());
  // QTextLayout lays out a single paragraph, so the text is split at its line breaks first.
  for (const QString& paragraph : box->text().split(QLatin1Char('\n'))) {
    // Starts at the width of one word and grows in steps of 9 pixels, so the wraps fall at many
    // different places.
    for (int width = metrics.horizontalAdvance(QLatin1String("Например:")); width < 900;
         width += 9) {
      QTextLayout layout(paragraph, box->font());
      QTextOption option;
      option.setWrapMode(QTextOption::WordWrap);
      layout.setTextOption(option);
      layout.beginLayout();
      // Each line needs its width before the next is created, as that decides where the next one
      // starts. An invalid line means the text is used up.
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
      layout.endLayout();
      // The last line ends with the paragraph, not at a wrap, so it is left out.
      for (int i = 0; i + 1 < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // The length includes the blank the wrap follows: a line that starts at 10 and is 7 long
        // has end 17, and paragraph[16] must be that blank.
        const qsizetype end = line.textStart() + line.textLength();
        ASSERT_TRUE(paragraph[end - 1].isSpace())
            << "width " << width << ": " << paragraph.left(end).toStdString() << "|";
      }
    }
  }
  EXPECT_FALSE(MakeMessageBox(nullptr, {.text = "50%{x}|y", .caption = "Vellorin"})
                   ->text()
                   .contains(QChar(0x2060)));
}

TEST(MessageBox, AnswerIsTheButtonPressed) {
  const std::pair<Button, Answer> cases[] = {{QMessageBox::Yes, Answer::kYes},
                                             {QMessageBox::No, Answer::kNo}};
  // The default button is No, so the Yes case shows that the click decides and not the default.
  const Message question{"?", "Vellorin", MessageIcon::kQuestion, MessageButtons::kYesNo, 1};
  for (const auto& [button, answer] : cases) {
    const auto box = MakeMessageBox(nullptr, question);
    // click() records the clicked button even though the box was never shown, so no event loop is
    // needed.
    box->button(button)->click();
    EXPECT_EQ(AnswerOf(*box), answer);
  }
  const auto ok = MakeMessageBox(nullptr, {"!", "Vellorin", MessageIcon::kInformation});
  ok->button(QMessageBox::Ok)->click();
  EXPECT_EQ(AnswerOf(*ok), Answer::kOk);
  // Closed without a button: not a Yes.
  EXPECT_EQ(AnswerOf(*MakeMessageBox(nullptr, question)), Answer::kNo);
}

}  // namespace
}  // namespace vellorin::ui
