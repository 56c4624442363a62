// The real file services with a hook before each folder read, for the tools
// and tests that must act at a given moment of a walk (draw the running
// window, close it, slow the walk down).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace vellorin::ui {

class HookedFileSystem final : public platform::FileSystem {
 public:
  // before_read runs on the walking thread (or a read-ahead worker) with
  // the folder about to be read; it may block.
  explicit HookedFileSystem(std::function<void(const std::string& dir)> before_read)
      : before_read_(std::move(before_read)) {}

  platform::FolderRead ReadFolder(const std::string& dir, const std::string* mask,
                                  const std::stop_token& stop) override {
    before_read_(dir);
    return real_.ReadFolder(dir, mask, stop);
  }
  platform::Attributes GetAttributes(const std::string& path) override {
    return real_.GetAttributes(path);
  }
  platform::Length GetLength(const std::string& path) override { return real_.GetLength(path); }
  bool CanOpenForReading(const std::string& path) override { return real_.CanOpenForReading(path); }
  std::unique_ptr<platform::OutputFile> OpenForOutput(const std::string& path,
                                                      platform::Error* error) override {
    return real_.OpenForOutput(path, error);
  }
  std::unique_ptr<platform::ScratchFile> OpenScratch(const std::string& folder,
                                                     platform::Error* error) override {
    return real_.OpenScratch(folder, error);
  }

 private:
  std::function<void(const std::string&)> before_read_;
  platform::FileSystem& real_ = platform::RealFileSystem();
};

}  // namespace vellorin::ui
