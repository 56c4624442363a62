// The real file services with hooks before each folder read and each write
// of the index file, for the tools and tests that must act at a given moment
// of a run (draw the running window, close it, slow the walk down).
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "platform/file_system.h"

namespace vellorin::ui {

class HookedFileSystem final : public platform::FileSystem {
 public:
  // before_read runs on the walking thread (or a read-ahead worker) with
  // the folder about to be read and the read's stop token (the run's),
  // before_write on the run's thread before each write to the index file;
  // either may block, and may be empty.
  explicit HookedFileSystem(
      std::function<void(const std::string& dir, const std::stop_token& stop)> before_read,
      std::function<void()> before_write = {})
      : before_read_(std::move(before_read)), before_write_(std::move(before_write)) {}

  platform::FolderRead ReadFolder(const std::string& dir, const platform::MaskList* mask,
                                  const std::stop_token& stop) override {
    if (before_read_) before_read_(dir, stop);
    return real_.ReadFolder(dir, mask, stop);
  }
  std::vector<platform::DirId> EnclosingFolders(const std::string& dir) override {
    return real_.EnclosingFolders(dir);
  }
  platform::Attributes GetAttributes(const std::string& path) override {
    return real_.GetAttributes(path);
  }
  bool CanOpenForReading(const std::string& path) override { return real_.CanOpenForReading(path); }
  std::unique_ptr<platform::OutputFile> OpenForOutput(const std::string& path,
                                                      platform::Error* error) override {
    std::unique_ptr<platform::OutputFile> file = real_.OpenForOutput(path, error);
    if (!file || !before_write_) return file;
    return std::make_unique<HookedOutput>(std::move(file), before_write_);
  }
  std::unique_ptr<platform::ScratchFile> OpenScratch(const std::string& folder,
                                                     platform::Error* error) override {
    return real_.OpenScratch(folder, error);
  }
  std::size_t NameLimit(const std::string& folder) override { return real_.NameLimit(folder); }

 private:
  class HookedOutput final : public platform::OutputFile {
   public:
    HookedOutput(std::unique_ptr<platform::OutputFile> file, std::function<void()>& hook)
        : file_(std::move(file)), hook_(hook) {}
    platform::Error Write(std::string_view bytes) override {
      hook_();
      return file_->Write(bytes);
    }
    platform::Error Commit() override { return file_->Commit(); }

   private:
    std::unique_ptr<platform::OutputFile> file_;
    std::function<void()>& hook_;
  };

  std::function<void(const std::string&, const std::stop_token&)> before_read_;
  std::function<void()> before_write_;
  platform::FileSystem& real_ = platform::RealFileSystem();
};

}  // namespace vellorin::ui
