// The POSIX output file behind FileSystem::OpenForOutput.
#pragma once

#include <memory>
#include <string>

#include "platform/error.h"
#include "platform/file_system.h"

namespace vellorin::platform {

// See FileSystem::OpenForOutput.
std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path, Error* error);

// For tests: every output file opened afterwards uses a named temporary, as
// on the file systems that have no unnamed files.
void UseNamedTemporariesOnly(bool only);

}  // namespace vellorin::platform
