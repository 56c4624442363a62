/*
 * Builds each message from fixed UTF-8 text and the caller's values and returns it; showing it is
 * left to the caller. Paths and error descriptions are inserted as they come, and numbers are
 * written without digit grouping.
 */
#include "engine/messages.h"

#include "platform/app_info.h"

namespace vellorin::engine {

Message ReplaceQuestion(std::string_view path) {
  return {"Файл индекса \"" + std::string(path) + "\" уже существует, перезаписать?",
          platform::kAppTitle, BoxStyle::kQuestion};
}

// Number 5 with description "x" reads "Error: 5 - x".
Message FolderFailure(const platform::Error& error) {
  return {"Error: " + std::to_string(error.number) + " - " + error.description,
          kFolderFailureCaption, BoxStyle::kCritical};
}

Message FileFailure(const platform::Error& error) {
  return {"Ошибка работы с файлом индекса: " + error.description, platform::kAppTitle,
          BoxStyle::kCritical};
}

// The text has two lines; name_shortened adds a third, whose CR LF comes with it.
Message Summary(std::int32_t files, std::int32_t folders, std::string_view path,
                bool name_shortened) {
  return {"Создание индекса завершено, обработано " + std::to_string(files) + " файлов и " +
              std::to_string(folders) + " папок.\r\nДанные записаны в файл " + std::string(path) +
              (name_shortened ? "\r\nИмя файла сокращено до допустимой длины." : ""),
          platform::kAppTitle, BoxStyle::kInformation};
}

Message NoRunThread() {
  return {"Не удалось начать создание индекса: системе не хватает ресурсов для нового потока.",
          platform::kAppTitle, BoxStyle::kCritical};
}

}  // namespace vellorin::engine
