// The wording of every message the index run shows, in one place, so the
// window and the command line say exactly the same thing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace vellorin::engine {

// How a message is put to the user in a message box.
enum class BoxStyle {
  kQuestion,     // Yes and No, question icon, No the default button
  kCritical,     // OK, stop icon
  kInformation,  // OK, information icon
};

struct Message {
  std::string text;  // UTF-8, lines separated by CR LF
  std::string caption;
  BoxStyle style = BoxStyle::kInformation;
  bool operator==(const Message&) const = default;
};

// The caption of a folder failure; every other message has the program's title.
inline constexpr char kFolderFailureCaption[] = "Unexpected Error";

// The texts below take paths already converted for display (UTF-8).
Message ReplaceQuestion(std::string_view path);
Message FolderFailure(const platform::Error& error);
Message FileFailure(const platform::Error& error);
// name_shortened: the file's name was cut to the length the folder takes.
Message Summary(std::int32_t files, std::int32_t folders, std::string_view path,
                bool name_shortened);
// The window's run could not get a thread of its own (a process limit, no
// memory): nothing was indexed.
Message NoRunThread();

// The status line while the index file is written, and once the run is done.
inline constexpr char kSavingStatus[] = "Сохранение данных в файл, ждите...";
inline constexpr char kDoneStatus[] = "Создание индекса завершено";

}  // namespace vellorin::engine
