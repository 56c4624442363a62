// Windows error numbers (GetLastError) with their Russian descriptions.
//
// The common ones come from our own table: a system without the Russian
// message resources (or Wine) would otherwise describe them in English.
#include <windows.h>

#include "platform/error.h"
#include "platform/wide_text_win.h"

namespace vellorin::platform {

namespace {

struct Description {
  int code;
  const char* text;
};

// Searched from the top before the system is asked. The last three codes are the engine's own, not
// GetLastError numbers.
constexpr Description kDescriptions[] = {
    {ERROR_FILE_NOT_FOUND, "Не удается найти указанный файл."},
    {ERROR_PATH_NOT_FOUND, "Системе не удается найти указанный путь."},
    {ERROR_TOO_MANY_OPEN_FILES, "Системе не удается открыть файл."},
    {ERROR_ACCESS_DENIED, "Отказано в доступе."},
    {ERROR_INVALID_HANDLE, "Неверный дескриптор."},
    {ERROR_NOT_ENOUGH_MEMORY, "Недостаточно памяти для обработки команды."},
    {ERROR_OUTOFMEMORY, "Недостаточно памяти для завершения операции."},
    {ERROR_INVALID_DRIVE, "Системе не удается найти указанный диск."},
    {ERROR_WRITE_PROTECT, "Носитель защищен от записи."},
    {ERROR_NOT_READY, "Устройство не готово."},
    {ERROR_CRC, "Ошибка в данных (CRC)."},
    {ERROR_SHARING_VIOLATION,
     "Процесс не может получить доступ к файлу, так как этот файл занят другим процессом."},
    {ERROR_LOCK_VIOLATION,
     "Процесс не может получить доступ к файлу, так как часть этого файла заблокирована другим "
     "процессом."},
    {ERROR_HANDLE_DISK_FULL, "Диск заполнен."},
    {ERROR_BROKEN_PIPE, "Канал был закрыт."},
    {ERROR_NO_DATA, "Идет закрытие канала."},
    {ERROR_BAD_NETPATH, "Не найден сетевой путь."},
    {ERROR_NETNAME_DELETED, "Указанное сетевое имя более недоступно."},
    {ERROR_BAD_NET_NAME, "Не найдено сетевое имя."},
    {ERROR_FILE_EXISTS, "Файл существует."},
    {ERROR_INVALID_PARAMETER, "Параметр задан неверно."},
    {ERROR_DISK_FULL, "Недостаточно места на диске."},
    {ERROR_INVALID_NAME, "Синтаксическая ошибка в имени файла, имени папки или метке тома."},
    {ERROR_DIR_NOT_EMPTY, "Папка не пуста."},
    {ERROR_BAD_PATHNAME, "Указан недопустимый путь."},
    {ERROR_ALREADY_EXISTS, "Невозможно создать файл, так как он уже существует."},
    {ERROR_FILENAME_EXCED_RANGE, "Имя файла или его расширение имеет недопустимую длину."},
    {ERROR_DIRECTORY, "Неверно задано имя папки."},
    {ERROR_IO_DEVICE, "Запрос не был выполнен из-за ошибки ввода/вывода на устройстве."},
    {ERROR_FILE_CORRUPT, "Файл или папка повреждены. Чтение невозможно."},
    {ERROR_CANT_ACCESS_FILE, "Нет доступа к файлу."},
    {ERROR_CANT_RESOLVE_FILENAME, "Не удается разрешить имя файла."},
    {kErrorOverflow, "Переполнение"},
    {kErrorOutOfMemory, "Недостаточно памяти"},
    {kErrorNotRegularFile, "Это не обычный файл"},
};

// The system's own Russian text, where it has one.
std::string SystemDescription(int code) {
  wchar_t* buffer = nullptr;
  // ALLOCATE_BUFFER makes the call store a pointer to memory it allocates, hence the address of
  // buffer passed as if it were the text. IGNORE_INSERTS leaves placeholders such as %1 alone,
  // since no arguments are supplied.
  const DWORD len = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT),
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // A system without a Russian message for the code ends here, and the empty result sends
  // ErrorFromCode to its numbered text.
  if (len == 0 || buffer == nullptr) return {};
  std::wstring text(buffer, len);
  // The text was copied above, so the buffer can be released, with LocalFree as ALLOCATE_BUFFER
  // requires.
  LocalFree(buffer);
  // System messages usually end in a line break, which would split the line a caller puts the text
  // in.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.pop_back();
  return Narrow(text);
}

}  // namespace

// 0 is success and gets no text. Other codes try the table, then the system's Russian message,
// then a text with the number, so a failure always has a description.
Error ErrorFromCode(int code) {
  if (code == 0) return {};
  for (const Description& d : kDescriptions) {
    if (d.code == code) return Error{code, d.text};
  }
  std::string text = SystemDescription(code);
  // For 2763306, with no system message, this gives "Системная ошибка 2763306.".
  if (text.empty()) text = "Системная ошибка " + std::to_string(code) + ".";
  return Error{code, std::move(text)};
}

// To be read straight after the failed call, as later API calls may overwrite the value. A number
// above 0x7FFFFFFF turns negative here; the cast back to DWORD in SystemDescription restores it.
int LastErrorCode() { return static_cast<int>(GetLastError()); }

// Many calls leave the value alone when they succeed, so an old failure would otherwise pass for a
// new one.
void ClearLastErrorCode() { SetLastError(0); }

// A pipe whose reader closed it: ERROR_NO_DATA while it closes,
// ERROR_BROKEN_PIPE once it is closed.
bool IsReaderGone(int code) { return code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE; }

}  // namespace vellorin::platform
