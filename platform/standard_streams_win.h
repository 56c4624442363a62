// The buffers behind AttachStandardStreams (platform/terminal.h) on Windows,
// for its tests.
#pragma once

#include <memory>
#include <streambuf>

namespace vellorin::platform {

// What an output handle is: a file (or a pipe), a console that takes the
// terminal sequences, or one that refuses them.
enum class OutputKind { kFile, kConsole, kConsoleWithoutSequences };

// An output buffer for handle: WriteConsoleW when it is a console, else the
// ANSI code page through WriteFile. On a console it also turns on the
// terminal sequences that the progress line uses to redraw itself; where
// the console refuses them, the line's erasing ("\x1b[K") is done with the
// console functions.
std::unique_ptr<std::streambuf> MakeOutputBuffer(void* handle);

// The same for a handle of the kind given, without asking the console.
std::unique_ptr<std::streambuf> MakeOutputBuffer(void* handle, OutputKind kind);

// An input buffer for handle: ReadConsoleW, as UTF-8, when it is a console;
// null otherwise (the bytes are read as they come).
std::unique_ptr<std::streambuf> MakeConsoleInputBuffer(void* handle);

}  // namespace vellorin::platform
