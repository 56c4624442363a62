// What the window logic's tests share: a recorded context-menu entry, a
// memory store, a fake view factory and a folder of their own per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/memory_store.h"
#include "ui/fake_view.h"
#include "ui/program_context.h"

namespace vellorin::ui::testing {

// text with every from replaced by to.
std::string Replace(std::string text, const std::string& from, const std::string& to);
std::string ReadFile(const std::filesystem::path& path);

// The context-menu entry, recorded.
struct FakeMenu {
  bool create_ok = true;
  bool remove_ok = true;
  std::string caption;
  int command_updates = 0;
  std::vector<std::string> created;
  int removes = 0;

  MenuEntry Entry();
};

class WindowCoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // root/relative, UTF-8, in the system's separators; MakeFolder and MakeFile
  // make it and return it.
  std::string Path(const std::string& relative) const;
  std::string MakeFolder(const std::string& relative);
  std::string MakeFile(const std::string& relative, const std::string& content = "");
  // The stored text of key in the program's section, "<none>" when none.
  std::string Stored(const std::string& key);
  void Store(const std::string& key, const std::string& value);

  std::filesystem::path root;
  FakeViews views;
  FakeMenu menu;
  settings::MemoryStore store;
  ProgramContext context;
};

}  // namespace vellorin::ui::testing
