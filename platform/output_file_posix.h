// The POSIX output file behind FileSystem::OpenForOutput.
#pragma once

#include <memory>
#include <string>

#include "platform/error.h"
#include "platform/file_system.h"

namespace vellorin::platform {

// See FileSystem::OpenForOutput.
std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path, Error* error);

}  // namespace vellorin::platform
