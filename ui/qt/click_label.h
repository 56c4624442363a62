// A label that reports a click of the left mouse button.
#pragma once

#include <QLabel>

namespace vellorin::ui {

class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace vellorin::ui
