/*
 * Checks the errno lookup from both sides: known codes give their exact Russian text or at least
 * not the generic one, zero gives success, and an unknown code keeps its number.
 */
#include <cerrno>

#include <gtest/gtest.h>

#include "platform/error.h"

namespace vellorin::platform {
namespace {

TEST(ErrorFromCodeTest, CommonCodesHaveRussianDescriptions) {
  struct Case {
    int code;
    const char* description;
  };
  for (const Case& c :
       {Case{ENOENT, "Файл или папка не найдены"}, Case{EACCES, "Отказано в доступе"},
        Case{ENOSPC, "Недостаточно места на диске"}, Case{kErrorOverflow, "Переполнение"},
        Case{kErrorOutOfMemory, "Недостаточно памяти"}}) {
    const Error error = ErrorFromCode(c.code);
    EXPECT_EQ(error.number, c.code);
    EXPECT_EQ(error.description, c.description);
  }
  // The rest of the usual file-system failures have texts of their own.
  const std::string generic_start = ErrorFromCode(4242).description.substr(0, 10);
  for (int code :
       {EISDIR, ENOTDIR, EROFS, ELOOP, ENAMETOOLONG, EMFILE, EIO, EEXIST, EPERM, EDQUOT, EFBIG}) {
    // Ten bytes are five Cyrillic letters in UTF-8, enough to tell the generic text from a table
    // entry without repeating each wording here.
    const std::string description = ErrorFromCode(code).description;
    EXPECT_FALSE(description.empty()) << code;
    EXPECT_NE(description.substr(0, 10), generic_start) << code;
  }
}

TEST(ErrorFromCodeTest, ZeroIsSuccessAndUnknownCodesCarryTheirNumber) {
  EXPECT_TRUE(ErrorFromCode(0).ok());
  // The conversion to bool means failure, the opposite of ok(), so success tests false.
  EXPECT_FALSE(ErrorFromCode(0));
  const Error unknown = ErrorFromCode(4242);
  EXPECT_TRUE(unknown);
  EXPECT_EQ(unknown.number, 4242);
  EXPECT_NE(unknown.description.find("4242"), std::string::npos);
}

}  // namespace
}  // namespace vellorin::platform
