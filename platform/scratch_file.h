// Scratch files for data too large to hold in memory, made wherever the
// program may make one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace vellorin::platform {

// A scratch file in memory, holding up to limit bytes: the last resort. A
// write past the limit, or one for which memory runs out, fails with
// kErrorOutOfMemory.
std::unique_ptr<ScratchFile> MemoryScratch(std::size_t limit = SIZE_MAX);

// The scratch file disk, going on in memory from the first write that fails
// there (a full temporary folder): what it holds so far is moved into a
// MemoryScratch(limit). A write fails only when that move or the memory
// fails too, with the disk's error.
std::unique_ptr<ScratchFile> SpillingToMemory(std::unique_ptr<ScratchFile> disk, std::size_t limit);

// How much a scratch file may hold in memory: a quarter of the machine's
// memory, so that the index itself, which a rewrite in place also holds in
// memory, has room beside it.
std::size_t MemoryScratchLimit();

// A scratch file where the program may make one: in folder when it takes one
// ("" passes over it), else in TemporaryFolder(), else in memory; one on disk
// goes on in memory when the disk fails it. Never null.
std::unique_ptr<ScratchFile> OpenScratchWherever(FileSystem& fs, const std::string& folder);

}  // namespace vellorin::platform
