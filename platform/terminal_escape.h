// Names shown on a terminal without their control characters acting there:
// a folder named with an escape sequence must not retitle the window or
// move the cursor.
#pragma once

#include <string>
#include <string_view>

namespace vellorin::platform {

// text (UTF-8, as NativeToDisplay gives it) with every control character
// (C0, DEL and the C1 range U+0080..U+009F) written as a backslash escape, as
// `ls -b` shows them: \a \b \t \n \v \f \r by letter, the others as the
// octal values of their bytes ("\033", "\302\233"). A byte that does not
// start a well-formed character is written in octal too. Everything else,
// whatever its script, is kept; a backslash stays as it is, so that Windows
// paths read as they are.
std::string EscapeControlCharacters(std::string_view text);

}  // namespace vellorin::platform
