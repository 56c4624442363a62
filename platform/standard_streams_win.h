// The buffers behind AttachStandardStreams (platform/terminal.h) on Windows,
// for its tests.
#pragma once

#include <memory>
#include <streambuf>

namespace vellorin::platform {

// An output buffer for handle: WriteConsoleW when it is a console, else the
// ANSI code page through WriteFile. On a console it also turns on the
// terminal sequences that the progress line uses to redraw itself.
std::unique_ptr<std::streambuf> MakeOutputBuffer(void* handle);

// An input buffer for handle: ReadConsoleW, as UTF-8, when it is a console;
// null otherwise (the bytes are read as they come).
std::unique_ptr<std::streambuf> MakeConsoleInputBuffer(void* handle);

}  // namespace vellorin::platform
