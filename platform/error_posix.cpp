/*
 * Describes errno values in Russian by scanning a fixed table, and gives access to errno for
 * callers whose library reports only that something failed. Clearing, the failing call and the
 * read must follow in that order on one thread, since errno is per thread and a success does not
 * reset it.
 */
#include <cerrno>
#include <iterator>

#include "platform/error.h"

namespace vellorin::platform {

namespace {

struct Description {
  int code;
  const char* text;
};

// A table rather than a switch: several names share one value on some
// systems (EAGAIN and EWOULDBLOCK, ENOTSUP and EOPNOTSUPP); the first entry wins.
constexpr Description kDescriptions[] = {
    {kErrorOverflow, "Переполнение"},
    {kErrorOutOfMemory, "Недостаточно памяти"},
    {kErrorNotRegularFile, "Это не обычный файл"},
    {EPERM, "Операция не разрешена"},
    {ENOENT, "Файл или папка не найдены"},
    {EINTR, "Операция прервана"},
    {EIO, "Ошибка ввода-вывода"},
    {ENXIO, "Устройство или адрес не найдены"},
    {EBADF, "Неверный дескриптор файла"},
    {EAGAIN, "Ресурс временно недоступен"},
    {ENOMEM, "Недостаточно памяти"},
    {EACCES, "Отказано в доступе"},
    {EBUSY, "Устройство или ресурс заняты"},
    {EEXIST, "Файл уже существует"},
    {EXDEV, "Перемещение между устройствами невозможно"},
    {ENODEV, "Устройство не найдено"},
    {ENOTDIR, "Это не папка"},
    {EISDIR, "Это папка"},
    {EINVAL, "Недопустимый аргумент"},
    {ENFILE, "Слишком много открытых файлов в системе"},
    {EMFILE, "Слишком много открытых файлов"},
    {ETXTBSY, "Файл занят"},
    {EFBIG, "Файл слишком велик"},
    {ENOSPC, "Недостаточно места на диске"},
    {EROFS, "Файловая система доступна только для чтения"},
    {EMLINK, "Слишком много ссылок"},
    {EPIPE, "Обрыв канала"},
    {ENAMETOOLONG, "Слишком длинное имя файла"},
    {ENOTEMPTY, "Папка не пуста"},
    {ELOOP, "Слишком много уровней символических ссылок"},
    {EOVERFLOW, "Значение слишком велико"},
    {ENOTSUP, "Операция не поддерживается"},
    {EOPNOTSUPP, "Операция не поддерживается"},
    {ESTALE, "Устаревший дескриптор файла"},
    {EDQUOT, "Превышена дисковая квота"},
};

}  // namespace

// 0 gives an empty Error, which ok() treats as success. A code absent from the table still yields
// a text with its number, so no failure comes back without a description.
Error ErrorFromCode(int code) {
  if (code == 0) return Error{};
  for (const Description& d : kDescriptions) {
    if (d.code == code) return Error{code, d.text};
  }
  return Error{code, "Системная ошибка " + std::to_string(code)};
}

// Read it before anything else that may set errno, even a cleanup call.
int LastErrorCode() { return errno; }

void ClearLastErrorCode() { errno = 0; }

// EPIPE reaches the caller as a code only while SIGPIPE is ignored, blocked or handled; by default
// the signal ends the process first.
bool IsReaderGone(int code) { return code == EPIPE; }

}  // namespace vellorin::platform
