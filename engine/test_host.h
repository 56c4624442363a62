// A Host for tests: records everything the engine shows and answers message
// boxes from a script.
#pragma once

#include <deque>
#include <string_view>
#include <string>
#include <vector>

#include "engine/host.h"

namespace vellorin::engine {

// path with each "/" replaced by the platform's separator, so expectations
// read the same on every platform.
std::string Native(std::string_view path);
std::vector<std::string> Native(const std::vector<std::string>& paths);

class TestHost : public Host {
 public:
  struct Message {
    std::string text;
    int flags = 0;
    std::string caption;
    bool operator==(const Message&) const = default;
  };

  // Answers for the next message boxes, in order; kAnswerOk when none is left.
  std::deque<int> answers;

  std::vector<Message> messages;
  std::vector<std::string> objects;  // every current-object text
  std::vector<std::string> statuses;
  std::vector<int> pointers;
  int yields = 0;
  // Everything shown, in order, as "box:", "status:", "object:", "pointer:", "yield".
  std::vector<std::string> log;

  int MessageBox(const std::string& text, int flags, const std::string& caption) override;
  void Yield() override;
  void SetStatus(const std::string& text) override;
  void SetCurrentObject(std::string_view native) override;
  void SetPointer(int pointer) override;
};

}  // namespace vellorin::engine
