// A folder's path held as its own name and a reference to the folder it lies
// in, which every folder below shares: a tree of any depth holds each name
// once, not once per folder below it, and letting go of a deep chain takes no
// stack. The whole path is put together only when asked for, at a cost that
// grows with the depth.
//
// Copies share the same names; a path and its copies may be used and let go
// on any threads at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellorin::platform {

class FolderPath {
 public:
  FolderPath() = default;  // none: empty()
  // The root of a chain: its whole path, ending in the separator.
  explicit FolderPath(std::string_view root);
  // The subfolder name (no separator) of parent, which is not empty().
  FolderPath(const FolderPath& parent, std::string_view name);
  FolderPath(const FolderPath& other);
  FolderPath(FolderPath&& other) noexcept;
  FolderPath& operator=(FolderPath other) noexcept;
  ~FolderPath();

  bool empty() const { return node_ == nullptr; }
  // Its own name followed by the separator; for the root its whole path.
  // NUL-terminated.
  const std::string& Name() const;
  // The length of the whole path.
  std::size_t size() const;
  // The whole path, ending in the separator.
  std::string Path() const;

 private:
  struct Node;
  explicit FolderPath(Node* node) : node_(node) {}
  // Drops one reference to node, and to the folders above each node that
  // goes, one after another.
  static void Release(Node* node);

  Node* node_ = nullptr;
};

}  // namespace vellorin::platform
