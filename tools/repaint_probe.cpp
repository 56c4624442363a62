// How long a window takes to repaint after an expose, sampled while it works:
//   vellorin-repaint-probe WINDOW_ID X Y WIDTH HEIGHT SECONDS
// Takes the picture of the rectangle (window coordinates) as the window shows
// it now, then, every 20 ms for SECONDS or until the window is gone: covers
// the rectangle with a window of its own filled with one colour, uncovers it
// (the X server then sends the window an expose; without a backing store the
// area keeps the cover's colour until the window draws it), and reads the
// area back until it shows the first picture again. Prints one line per
// sample, "<ms since start> <repaint ms>", and the largest at the end; a
// sample that did not repaint within 2 s counts as 2000 ms. Pick a rectangle
// whose picture stays the same while the window works (an icon).
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The rectangle's pixels, or empty when the window is gone.
std::vector<std::uint8_t> Picture(xcb_connection_t* c, xcb_window_t w, int x, int y, int width,
                                  int height) {
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, std::int16_t(x), std::int16_t(y),
                    std::uint16_t(width), std::uint16_t(height), ~0u),
      nullptr);
  std::vector<std::uint8_t> pixels;
  if (reply != nullptr) {
    const std::uint8_t* data = xcb_get_image_data(reply);
    pixels.assign(data, data + xcb_get_image_data_length(reply));
    std::free(reply);
  }
  return pixels;
}

void Sync(xcb_connection_t* c) {
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s WINDOW_ID X Y WIDTH HEIGHT SECONDS\n", argv[0]);
    return 2;
  }
  const auto target = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  const int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
  const double seconds = std::atof(argv[6]);
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number; ++i) xcb_screen_next(&screens);
  const xcb_screen_t* screen = screens.data;

  const std::vector<std::uint8_t> reference = Picture(c, target, x, y, width, height);
  if (reference.empty()) {
    std::fprintf(stderr, "%s: cannot read window %s\n", argv[0], argv[1]);
    return 1;
  }
  // Where the rectangle is on the screen.
  xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, target, screen->root, std::int16_t(x), std::int16_t(y)),
      nullptr);
  if (at == nullptr) return 1;
  const std::int16_t root_x = at->dst_x, root_y = at->dst_y;
  std::free(at);

  // The cover: unmanaged, magenta.
  const xcb_window_t cover = xcb_generate_id(c);
  const std::uint32_t values[] = {0xff00ffu, 1u};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, screen->root, root_x, root_y,
                    std::uint16_t(width), std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);

  const Clock::time_point start = Clock::now();
  double worst = 0;
  int samples = 0;
  while (Ms(Clock::now() - start) < seconds * 1000) {
    xcb_map_window(c, cover);
    Sync(c);
    xcb_unmap_window(c, cover);
    Sync(c);
    const Clock::time_point uncovered = Clock::now();
    double repaint = -1;
    bool gone = false;
    while (repaint < 0) {
      const std::vector<std::uint8_t> now = Picture(c, target, x, y, width, height);
      const double waited = Ms(Clock::now() - uncovered);
      if (now.empty()) {
        gone = true;
        break;
      }
      if (now == reference) {
        repaint = waited;
      } else if (waited >= 2000) {
        repaint = 2000;
      }
    }
    if (gone) break;
    ++samples;
    worst = std::max(worst, repaint);
    std::printf("%.1f %.2f\n", Ms(uncovered - start), repaint);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::printf("samples %d, largest %.2f ms\n", samples, worst);
  xcb_disconnect(c);
  return 0;
}
