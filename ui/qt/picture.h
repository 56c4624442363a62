// A decorative picture: an icon drawn to fill the control, sharp at any size
// and screen scale.
#pragma once

#include <QIcon>
#include <QWidget>

namespace vellorin::ui {

class Picture : public QWidget {
  Q_OBJECT

 public:
  Picture(const QString& icon_file, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QIcon icon_;
};

}  // namespace vellorin::ui
