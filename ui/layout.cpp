/*
 * Turns a design in twips into pixel geometry and searches for the scale at which its texts fit.
 * FitFactor() places the controls at one factor after another and measures them there, so it moves
 * the widgets as it goes; ApplyLayout() then also fixes the window's size.
 */
#include "ui/layout.h"

#include <QWidget>
#include <cmath>

#include "ui/text_fit.h"

namespace vellorin::ui {

namespace {

int Px(int twips, double factor) {
  return static_cast<int>(std::lround(twips * factor / kTwipsPerPixel));
}

void PlaceControls(const WindowLayout& layout, double factor) {
  for (const Placement& p : layout.controls) p.widget->setGeometry(ToPixels(p.rect, factor));
}

bool AllFit(const WindowLayout& layout) {
  for (const Placement& p : layout.controls) {
    if (!TextFits(*p.widget)) return false;
  }
  return true;
}

// Far beyond any desktop font; a layout that still does not fit stops here
// rather than growing without end.
constexpr int kMaxFactorPercent = 500;

}  // namespace

QRect ToPixels(const Twips& r, double factor) {
  const int left = Px(r.left, factor);
  const int top = Px(r.top, factor);
  // The size is the distance between rounded edges: 7 twips at offset 7 run from 0.47 to 0.93 px,
  // so from 0 to 1.
  return QRect(left, top, Px(r.left + r.width, factor) - left, Px(r.top + r.height, factor) - top);
}

QSize ToPixels(int width_twips, int height_twips, double factor) {
  return QSize(Px(width_twips, factor), Px(height_twips, factor));
}

double FitFactor(const WindowLayout& layout) {
  for (int percent = 100; percent < kMaxFactorPercent; ++percent) {
    const double factor = percent / 100.0;
    PlaceControls(layout, factor);
    if (AllFit(layout)) return factor;
  }
  // The limit is applied without measuring, so text may still be cut off here.
  const double factor = kMaxFactorPercent / 100.0;
  PlaceControls(layout, factor);
  return factor;
}

void ApplyLayout(QWidget& window, const WindowLayout& layout, double factor) {
  PlaceControls(layout, factor);
  window.setFixedSize(ToPixels(layout.client_width, layout.client_height, factor));
}

}  // namespace vellorin::ui
