// Asks an X11 window to close, as a window manager's close box does (a
// WM_DELETE_WINDOW message), for the end-to-end test, which runs without a
// window manager:
//   vellorin-close-window WINDOW_ID [PID [LIMIT_MS]]
// With PID, then waits until that process has ended (exited, or a zombie) and
// prints the milliseconds from the message to the end; fails when it has not
// ended within LIMIT_MS (default 5000).
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// False once the process is gone or only its exit status is left.
bool Alive(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // "pid (name) S ...": the name may hold blanks and parentheses.
  const std::size_t end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z' &&
         line[end + 2] != 'X';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s WINDOW_ID [PID [LIMIT_MS]]\n", argv[0]);
    return 2;
  }
  const xcb_window_t window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
  const xcb_atom_t delete_window = Atom(connection, "WM_DELETE_WINDOW");
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = protocols;
  event.data.data32[0] = delete_window;
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  const auto sent = std::chrono::steady_clock::now();
  // A round trip: the server has handled the message before this ends.
  xcb_get_input_focus_reply_t* focus =
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
  const bool delivered = focus != nullptr;
  std::free(focus);
  xcb_disconnect(connection);
  if (!delivered) return 1;
  if (argc < 3) return 0;

  const std::string pid = argv[2];
  const std::chrono::milliseconds limit(argc > 3 ? std::atol(argv[3]) : 5000);
  while (Alive(pid)) {
    if (std::chrono::steady_clock::now() - sent > limit) {
      std::fprintf(stderr, "%s: process %s still runs %lld ms after the close\n", argv[0],
                   pid.c_str(), static_cast<long long>(limit.count()));
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const auto elapsed = std::chrono::steady_clock::now() - sent;
  std::printf("%lld\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  return 0;
}
