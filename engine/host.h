// What the engine needs from whoever shows its messages and progress: the
// window, the command-line front end, or a test.
#pragma once

#include <string>
#include <string_view>

namespace vellorin::engine {

// Message box flags, as the run and the walker combine them.
inline constexpr int kMbOk = 0;
inline constexpr int kMbYesNo = 4;
inline constexpr int kMbCritical = 16;
inline constexpr int kMbQuestion = 32;
inline constexpr int kMbExclamation = 48;
inline constexpr int kMbInformation = 64;
inline constexpr int kMbDefaultButton2 = 256;

// Message box answers.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// Mouse pointers.
inline constexpr int kPointerDefault = 0;
inline constexpr int kPointerHourglass = 11;

class Host {
 public:
  virtual ~Host() = default;

  // Shows a message (UTF-8, lines separated by CR LF) and returns the button
  // pressed (kAnswer*).
  virtual int MessageBox(const std::string& text, int flags, const std::string& caption) = 0;

  // Lets the display catch up. Called after every entry of a walk, so it must
  // be cheap: repaint at the screen's pace, not on every call. May end the
  // program (the user closed the window).
  virtual void Yield() = 0;

  // The status line (UTF-8).
  virtual void SetStatus(const std::string& text) = 0;

  // The current-object line. The text is native bytes (a path or a name as
  // the file system holds it); the host converts it when it displays it and
  // must not keep the view beyond the call.
  virtual void SetCurrentObject(std::string_view native) = 0;

  virtual void SetPointer(int pointer) = 0;
};

}  // namespace vellorin::engine
