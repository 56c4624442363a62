/*
 * Turns each call the engine makes on its host into a plain record that a test can compare
 * afterwards. Questions, failures and the summary become messages through Show, while status,
 * object and refresh calls go straight to Log. Log is the one place that requests the stop, so a
 * call that bypasses it, such as ReadingFolder, cannot trigger one.
 */
#include "engine/test_host.h"

#include <chrono>

#include "platform/file_system.h"

namespace vellorin::engine {

void PrintTo(IndexMode mode, std::ostream* os) {
  *os << (mode == IndexMode::kFoldersOnly ? "folders only" : "files by mask");
}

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

platform::LocalTime FixedClock::Local(std::int64_t unix_seconds) {
  using namespace std::chrono;
  const sys_seconds t{seconds(unix_seconds)};
  // Floor rounds down, not towards zero, so times before 1970 still split into a valid day and
  // time: -1 gives day -1 with 86399 seconds left, which is 31.12.1969 23:59:59.
  const sys_days day = floor<days>(t);
  const year_month_day date{day};
  const hh_mm_ss time{t - day};
  return {int(date.year()),          int(unsigned(date.month())), int(unsigned(date.day())),
          int(time.hours().count()), int(time.minutes().count()), int(time.seconds().count())};
}

void TestHost::Log(std::string entry) {
  log.push_back(std::move(entry));
  // The entry that reaches the limit is itself kept.
  if (log.size() >= stop_at_log_size) stop.request_stop();
}

void TestHost::Show(Message message) {
  // The log entry copies the text first, because the move below takes it.
  Log("box:" + message.text);
  messages.push_back(std::move(message));
}

bool TestHost::AskReplace(std::string_view path) {
  Show(ReplaceQuestion(path));
  if (answers.empty()) return true;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

void TestHost::FolderFailed(std::string_view folder, const platform::Error& error) {
  failed_folders.emplace_back(folder);
  Show(FolderFailure(error));
}

void TestHost::FileFailed(std::string_view, const platform::Error& error) {
  Show(FileFailure(error));
}

void TestHost::StatusChanged(RunStatus status) {
  statuses.push_back(status);
  Log(status == RunStatus::kSaving ? std::string("status:") + kSavingStatus
                                   : std::string("status:") + kDoneStatus);
}

void TestHost::CurrentObject(std::string_view object) {
  objects.emplace_back(object);
  Log("object:" + std::string(object));
}

void TestHost::ReadingFolder(std::string_view folder) { read_folders.emplace_back(folder); }

void TestHost::RefreshDisplay() {
  ++refreshes;
  Log("refresh");
}

void TestHost::Summary(std::int32_t files, std::int32_t folders, std::string_view path,
                       bool name_shortened) {
  // Qualified because the member of the same name hides the free function here.
  Show(engine::Summary(files, folders, path, name_shortened));
}

}  // namespace vellorin::engine
