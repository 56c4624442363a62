#include "engine/test_host.h"

#include "platform/file_system.h"

namespace vellorin::engine {

std::string Native(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '/') c = platform::PathSeparator();
  }
  return out;
}

std::vector<std::string> Native(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const auto& path : paths) out.push_back(Native(path));
  return out;
}

int TestHost::MessageBox(const std::string& text, int flags, const std::string& caption) {
  messages.push_back({text, flags, caption});
  log.push_back("box:" + text);
  if (answers.empty()) return kAnswerOk;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

void TestHost::Yield() {
  ++yields;
  log.push_back("yield");
}

void TestHost::SetStatus(const std::string& text) {
  statuses.push_back(text);
  log.push_back("status:" + text);
}

void TestHost::SetCurrentObject(std::string_view native) {
  objects.emplace_back(native);
  log.push_back("object:" + std::string(native));
}

void TestHost::SetPointer(int pointer) {
  pointers.push_back(pointer);
  log.push_back("pointer:" + std::to_string(pointer));
}

}  // namespace vellorin::engine
