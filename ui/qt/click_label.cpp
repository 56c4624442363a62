/*
 * Emits clicked() when the left button is released inside the label; a release outside it emits
 * nothing.
 */
#include "ui/qt/click_label.h"

#include <QMouseEvent>

namespace vellorin::ui {

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

}  // namespace vellorin::ui
