// A Host for tests: records everything the engine shows and answers the
// questions from a script.
#pragma once

#include <cstdint>
#include <deque>
#include <ostream>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host.h"
#include "engine/indexer.h"
#include "engine/messages.h"
#include "platform/clock.h"

namespace vellorin::engine {

// path with each "/" replaced by the platform's separator, so expectations
// read the same on every platform.
std::string Native(std::string_view path);
std::vector<std::string> Native(const std::vector<std::string>& paths);

// "files by mask" or "folders only", for test case names and failures.
void PrintTo(IndexMode mode, std::ostream* os);

// Now() is 05.03.2005 09:07:03; file times are taken as UTC, so that tests
// do not depend on the machine's time zone.
class FixedClock : public platform::Clock {
 public:
  platform::LocalTime Now() override { return {2005, 3, 5, 9, 7, 3}; }
  platform::LocalTime Local(std::int64_t unix_seconds) override;
};

// Keeps the entries as the walk gives them, prefix and name joined.
struct EntryRecorder : EntrySink {
  void Entry(const ListedEntry& entry) override {
    entries.push_back(std::string(entry.prefix) + std::string(entry.name));
  }
  std::vector<std::string> entries;
};

class TestHost : public Host {
 public:
  // Answers for the next questions, in order; Yes when none is left.
  std::deque<bool> answers;

  // Every question and report as the window would show it (paths as they are).
  std::vector<Message> messages;
  std::vector<std::string> failed_folders;  // FolderFailed's folders, in order
  std::vector<std::string> objects;         // every current-object text
  std::vector<std::string> read_folders;    // ReadingFolder's folders, in order (not logged)
  std::vector<RunStatus> statuses;
  int refreshes = 0;
  // Everything shown, in order, as "box:", "status:", "object:", "refresh".
  std::vector<std::string> log;

  // Asked to stop once the log holds this many entries, as a closed window
  // would from another thread.
  std::stop_source stop;
  std::size_t stop_at_log_size = SIZE_MAX;

  bool AskReplace(std::string_view path) override;
  void FolderFailed(std::string_view folder, const platform::Error& error) override;
  void FileFailed(std::string_view path, const platform::Error& error) override;
  void StatusChanged(RunStatus status) override;
  void CurrentObject(std::string_view object) override;
  void ReadingFolder(std::string_view folder) override;
  void RefreshDisplay() override;
  void Summary(std::int32_t files, std::int32_t folders, std::string_view path,
               bool name_shortened) override;

 private:
  void Show(Message message);
  void Log(std::string entry);
};

}  // namespace vellorin::engine
