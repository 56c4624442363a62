// Places a window's controls from the design's twips, scaled by one factor per
// window so that every caption fits in the user's font.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace vellorin::ui {

// A rectangle of the design, in twips (15 to a pixel at 96 dpi), relative to
// the parent's client area.
struct Twips {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

inline constexpr double kTwipsPerPixel = 15.0;

// The pixel rectangle of r at the given factor (1.0 = the design at 96 dpi).
// Edges are rounded, not sizes, so controls that touch in the design touch on
// screen.
QRect ToPixels(const Twips& r, double factor);
QSize ToPixels(int width_twips, int height_twips, double factor);

struct Placement {
  QWidget* widget = nullptr;
  Twips rect;
};

// The design of one window: its client area and every control in it.
struct WindowLayout {
  int client_width = 0;   // twips
  int client_height = 0;  // twips
  std::vector<Placement> controls;
};

// The smallest factor >= 1, in steps of 1/100, at which every control's text
// fits (see TextFits). The widgets are left placed at that factor.
double FitFactor(const WindowLayout& layout);

// Places every control at factor and fixes the window's client size.
void ApplyLayout(QWidget& window, const WindowLayout& layout, double factor);

}  // namespace vellorin::ui
