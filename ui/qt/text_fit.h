// Whether a control's text shows in full in its present size and font.
#pragma once

class QWidget;

namespace vellorin::ui {

// True when the widget's text (caption, title, item texts, design text of a
// one-line field) fits the area its style leaves for it, in width and, for
// one-line texts, in height; a word-wrapped label must hold all its lines.
// Widgets without a text of their own fit.
bool TextFits(const QWidget& widget);

}  // namespace vellorin::ui
