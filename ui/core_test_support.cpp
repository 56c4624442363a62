#include "ui/core_test_support.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "settings/settings.h"

namespace vellorin::ui::testing {

namespace fs = std::filesystem;

// The search goes on after the inserted text, so a replacement that contains from is not replaced
// again: "a" to "aa" turns "aba" into "aabaa". from must not be empty.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The callbacks hold this, so the FakeMenu must outlive the entry and stay where it is. create_ok,
// remove_ok and caption are read at the call, so a test may change them later.
MenuEntry FakeMenu::Entry() {
  return MenuEntry{
      .create =
          [this](const std::string& c) {
            created.push_back(c);
            return create_ok;
          },
      .remove =
          [this] {
            ++removes;
            return remove_ok;
          },
      .update_command =
          [this] {
            ++command_updates;
            return true;
          },
      .caption = [this] { return caption; },
  };
}

void WindowCoreTest::SetUp() {
  root =
      fs::temp_directory_path() / ("vellorin-core-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(root);
  fs::create_directories(root);
  context.store = &store;
  context.fs = &platform::RealFileSystem();
  context.clock = &platform::SystemClock();
  context.menu = menu.Entry();
}

void WindowCoreTest::TearDown() { fs::remove_all(root); }

namespace {

// The program's paths are UTF-8 everywhere; std::filesystem takes a plain
// string in the ANSI code page on Windows, so names go through char8_t.
fs::path FromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

std::string WindowCoreTest::Path(const std::string& relative) const {
  const std::u8string path = (root / FromUtf8(relative)).make_preferred().u8string();
  return std::string(path.begin(), path.end());
}

std::string WindowCoreTest::MakeFolder(const std::string& relative) {
  fs::create_directories(root / FromUtf8(relative));
  return Path(relative);
}

std::string WindowCoreTest::MakeFile(const std::string& relative, const std::string& content) {
  const fs::path path = root / FromUtf8(relative);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return Path(relative);
}

std::string WindowCoreTest::Stored(const std::string& key) {
  const auto it = store.values.find(settings::SectionKey(key));
  return it == store.values.end() ? "<none>" : it->second;
}

void WindowCoreTest::Store(const std::string& key, const std::string& value) {
  store.values[settings::SectionKey(key)] = value;
}

}  // namespace vellorin::ui::testing
