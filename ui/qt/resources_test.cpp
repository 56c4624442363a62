#include "ui/qt/resources.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace vellorin::ui {
namespace {

// Drawn at 16 pixels, each picture leaves some pixels that are not clear.
bool Draws(const QIcon& icon) {
  const QImage image = icon.pixmap(16, 16).toImage();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) != 0) return true;
    }
  }
  return false;
}

TEST(Resources, EveryPictureIsCompiledInAndDraws) {
  EXPECT_TRUE(Draws(ProgramIcon()));
  for (const char* name : {"folder", "subfolders", "file", "template", "menu", "author"}) {
    EXPECT_TRUE(Draws(QIcon(QStringLiteral(":/vellorin/icons/%1.svg").arg(QLatin1String(name)))))
        << name;
  }
}

}  // namespace
}  // namespace vellorin::ui
