/*
 * Decides whether a widget's text fits the room that its style leaves for it. `TextFits` picks a
 * check by widget class; each check asks the current style for the text area and compares it with
 * font metrics, so the answer follows font, style and size. `WholeTextShows` shares the field
 * geometry but asks the narrower question of whether the present text is cut.
 * `WithBreaksAtBlanksOnly` prepares text for word wrapping. The functions keep no state and change
 * no widget.
 */
#include "ui/qt/text_fit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextBoundaryFinder>
#include <climits>

namespace vellorin::ui {

namespace {

// QLineEdit keeps 2 px beside and 1 px above and below its text inside the
// area its style gives it (the same inside an editable combo box).
constexpr int kLineEditHorizontalMargin = 2;
constexpr int kLineEditVerticalMargin = 1;

// flags: Qt::TextShowMnemonic where "&" marks a shortcut (buttons), 0 where
// it shows as itself (labels without a buddy).
bool LineFits(const QFontMetrics& fm, const QString& text, const QRect& area, int flags) {
  // The height test uses the font's full line height, not the ink of this text, so the result does
  // not depend on which letters occur.
  return fm.size(flags, text).width() <= area.width() && fm.height() <= area.height();
}

bool LabelFits(const QLabel& label) {
  if (label.text().isEmpty()) return true;
  const QFontMetrics fm(label.font());
  const QRect area = label.contentsRect();
  if (!label.wordWrap())
    return LineFits(fm, label.text(), area, label.buddy() ? Qt::TextShowMnemonic : 0);
  // The height offered is practically unlimited, so the wrapped text is measured in full; half of
  // `INT_MAX` leaves room for sums on the coordinates. The width is still compared below, because
  // a single word longer than the line cannot be wrapped.
  const QRect needed = fm.boundingRect(QRect(0, 0, area.width(), INT_MAX / 2),
                                       int(label.alignment()) | Qt::TextWordWrap, label.text());
  return needed.width() <= area.width() && needed.height() <= area.height();
}

// `contents` names the part of the button that holds the text, which for check boxes and radio
// buttons leaves out the indicator.
bool ButtonFits(const QAbstractButton& button, QStyle::SubElement contents) {
  if (button.text().isEmpty()) return true;
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  const QRect area = button.style()->subElementRect(contents, &option, &button);
  return LineFits(QFontMetrics(button.font()), button.text(), area, Qt::TextShowMnemonic);
}

bool GroupBoxFits(const QGroupBox& box) {
  if (box.title().isEmpty()) return true;
  QStyleOptionGroupBox option;
  option.initFrom(&box);
  option.text = box.title();
  option.lineWidth = 1;
  option.textAlignment = box.alignment();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  const QRect label =
      box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
  // The style sizes the title's rectangle from the text itself; what can
  // fail is the room the frame leaves for it.
  const QFontMetrics fm(box.font());
  return label.left() >= 0 && label.left() + fm.horizontalAdvance(box.title()) <= box.width() &&
         fm.height() <= label.height() && label.bottom() < box.height();
}

// Turns an area of 100 by 20 into 96 by 18, since each margin counts on both sides.
QRect InsideLineEdit(const QRect& area) {
  return area.adjusted(kLineEditHorizontalMargin, kLineEditVerticalMargin,
                       -kLineEditHorizontalMargin, -kLineEditVerticalMargin);
}

bool LineEditFits(const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  // A field without a frame gets width 0, so the style does not take off space for a border that
  // is not drawn.
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
  const QRect area =
      InsideLineEdit(edit.style()
                         ->subElementRect(QStyle::SE_LineEditContents, &option, &edit)
                         .marginsRemoved(edit.textMargins()));
  const QFontMetrics fm(edit.font());
  return fm.horizontalAdvance(edit.text()) <= area.width() && fm.height() <= area.height();
}

// Where a combo box shows its text.
QRect ComboBoxTextArea(const QComboBox& combo) {
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.editable = combo.isEditable();
  option.frame = combo.hasFrame();
  return InsideLineEdit(combo.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, &combo));
}

// Stricter than the current text alone: every entry of the list must fit too, as any of them may
// be selected later.
bool ComboBoxFits(const QComboBox& combo) {
  const QRect area = ComboBoxTextArea(combo);
  const QFontMetrics fm(combo.font());
  if (fm.height() > area.height() || fm.horizontalAdvance(combo.currentText()) > area.width()) {
    return false;
  }
  for (int i = 0; i < combo.count(); ++i) {
    if (fm.horizontalAdvance(combo.itemText(i)) > area.width()) return false;
  }
  return true;
}

}  // namespace

// Widgets of other classes, multi-line editors among them, count as fitting.
bool TextFits(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return LabelFits(*label);
  if (const auto* check = qobject_cast<const QCheckBox*>(&widget)) {
    return ButtonFits(*check, QStyle::SE_CheckBoxContents);
  }
  if (const auto* radio = qobject_cast<const QRadioButton*>(&widget)) {
    return ButtonFits(*radio, QStyle::SE_RadioButtonContents);
  }
  if (const auto* push = qobject_cast<const QPushButton*>(&widget)) {
    return ButtonFits(*push, QStyle::SE_PushButtonContents);
  }
  if (const auto* box = qobject_cast<const QGroupBox*>(&widget)) return GroupBoxFits(*box);
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) return LineEditFits(*edit);
  if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) return ComboBoxFits(*combo);
  return true;
}

// For a combo box only the current text and its width matter here, so a long entry elsewhere in
// the list does not make the shown text count as cut.
bool WholeTextShows(const QWidget& widget) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) return LineEditFits(*edit);
  if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
    return QFontMetrics(combo->font()).horizontalAdvance(combo->currentText()) <=
           ComboBoxTextArea(*combo).width();
  }
  return true;
}

// Glues each possible line break that does not follow a blank. In "ab-cd ef" breaks are possible
// at 3 and 6: the one after the hyphen gets a joiner, the one after the blank stays.
QString WithBreaksAtBlanksOnly(const QString& text) {
  QString joined;
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  qsizetype from = 0;
  // Ends at the text's end or at the finder's -1. As `at` is above 0, the character before it can
  // be read.
  for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size();
       at = breaks.toNextBoundary()) {
    joined += text.mid(from, at - from);
    // U+2060, the word joiner, has no width and forbids a break where it stands. The result is
    // therefore longer than the input and meant for display, not for comparing.
    if (!text[at - 1].isSpace()) joined += QChar(0x2060);
    from = at;
  }
  return joined + text.mid(from);
}

}  // namespace vellorin::ui
