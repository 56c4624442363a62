// Scratch files for data too large to hold in memory, made wherever the
// program may make one.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace vellorin::platform {

// A scratch file in memory, holding everything written: the last resort.
// A write for which memory runs out fails with kErrorOutOfMemory.
std::unique_ptr<ScratchFile> MemoryScratch();

// A scratch file where the program may make one: in folder when it takes one
// ("" passes over it), else in TemporaryFolder(), else in memory. Never null.
std::unique_ptr<ScratchFile> OpenScratchWherever(FileSystem& fs, const std::string& folder);

}  // namespace vellorin::platform
