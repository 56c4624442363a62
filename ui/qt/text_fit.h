// Whether a control's text shows in full in its present size and font.
#pragma once

class QString;
class QWidget;

namespace vellorin::ui {

// True when the widget's text (caption, title, item texts, design text of a
// one-line field) fits the area its style leaves for it, in width and, for
// one-line texts, in height; a word-wrapped label must hold all its lines.
// Widgets without a text of their own fit.
bool TextFits(const QWidget& widget);

// True unless the widget is a one-line field or a combo box whose own text
// (a combo box's current text, not its list) is wider than its field.
bool WholeTextShows(const QWidget& widget);

// text with a word joiner (U+2060) at every place where Qt's line breaking
// would wrap it other than after a blank, so that it wraps at blanks only
// ("%{path|csv};%{size}" stays whole). Shows the same; copied text holds the
// joiners.
QString WithBreaksAtBlanksOnly(const QString& text);

}  // namespace vellorin::ui
