// Small helpers the two windows build their controls with.
#pragma once

#include <QLabel>
#include <QString>
#include <utility>

namespace vellorin::ui {

// A new control of type W in parent, named as the window's design names it.
template <class W, class... Args>
W* Make(QWidget* parent, const char* name, Args&&... args) {
  W* w = new W(std::forward<Args>(args)..., parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// A plain-text label; one whose design height (twips) holds more than one
// line wraps at word ends.
inline QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int height_twips) {
  constexpr int kTwoLineHeight = 375;
  QLabel* label = Make<QLabel>(parent, name, text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(height_twips >= kTwoLineHeight);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace vellorin::ui
