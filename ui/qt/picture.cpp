/*
 * Paints an icon over the widget's whole area and lets mouse events pass to what lies behind it.
 */
#include "ui/qt/picture.h"

#include <QPainter>

#include "ui/qt/resources.h"

namespace vellorin::ui {

Picture::Picture(const QString& icon_file, QWidget* parent) : QWidget(parent) {
  // Comes before the icon is loaded, because callers may name it by a resource path.
  InitResources();
  icon_ = QIcon(icon_file);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Picture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  icon_.paint(&painter, rect());
}

}  // namespace vellorin::ui
