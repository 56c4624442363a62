/*
 * Keeps a path as a chain of counted nodes, each pointing up to its parent. A copy or a subfolder
 * adds one reference; Release drops one and climbs on in a loop while nodes go. After construction
 * only the counts change, so threads can share nodes without a lock.
 */
#include "platform/folder_path.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/file_system.h"

namespace vellorin::platform {

struct FolderPath::Node {
  std::atomic<std::uint32_t> refs{1};
  Node* up = nullptr;  // holds one reference to it
  std::size_t size = 0;
  std::string name;
};

FolderPath::FolderPath(std::string_view root) : node_(new Node) {
  node_->name.assign(root);
  node_->size = root.size();
}

FolderPath::FolderPath(const FolderPath& parent, std::string_view name) : node_(new Node) {
  node_->name.reserve(name.size() + 1);
  node_->name.assign(name);
  node_->name += PathSeparator();
  node_->up = parent.node_;
  // Relaxed is enough: the caller's own reference already keeps the parent alive.
  parent.node_->refs.fetch_add(1, std::memory_order_relaxed);
  node_->size = parent.node_->size + node_->name.size();
}

FolderPath::FolderPath(const FolderPath& other) : node_(other.node_) {
  if (node_) node_->refs.fetch_add(1, std::memory_order_relaxed);
}

FolderPath::FolderPath(FolderPath&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}

// other is a copy, and the swap leaves the old node to its destructor.
FolderPath& FolderPath::operator=(FolderPath other) noexcept {
  std::swap(node_, other.node_);
  return *this;
}

FolderPath::~FolderPath() { Release(node_); }

void FolderPath::Release(Node* node) {
  // The last reference's release pairs with every earlier one, so that the
  // thread that frees a node sees all that others did with it.
  while (node && node->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    Node* const up = node->up;
    delete node;
    node = up;
  }
}

const std::string& FolderPath::Name() const { return node_->name; }

std::size_t FolderPath::size() const { return node_->size; }

std::string FolderPath::Path() const {
  std::string path(node_->size, '\0');
  std::size_t end = path.size();
  // Fills from the end: with "C:\" and "a\", 5 bytes in all, "a\" goes to offset 3, then "C:\" to
  // 0.
  for (const Node* node = node_; node; node = node->up) {
    end -= node->name.size();
    std::memcpy(path.data() + end, node->name.data(), node->name.size());
  }
  return path;
}

}  // namespace vellorin::platform
