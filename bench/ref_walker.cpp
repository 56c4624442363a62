// The reference the benchmark holds vellorin-cli against: the work of
// `vellorin-cli -r -q -m MASK TREE` with the default template's entries and
// totals, done by a plain walker: each folder listed in one pass of
// getdents64 into one buffer, its names sorted and written out.
//
//   vellorin-ref-walker MASK TREE
//
// writes "TREE/(reference) NAME.txt" (NAME the tree folder's name): the line
// `Индекс для "NAME":`, every file below TREE that matches MASK as a path
// relative to TREE, in the CLI's order (a folder's files, then its subfolders
// one after another, names in the listing order of platform/name_order.h),
// then `Общий размер: BYTES байт, Количество: COUNT`. Lines end in CR LF. It
// is written to a temporary beside it, made durable and renamed into place,
// as the CLI commits its index.
//
// On more than one usable CPU it starts one thread per CPU, which share the
// work folder by folder: each takes a folder from one shared stack, lists it
// into a text of its own and puts its subfolders on the stack (the first on
// top, so that the work goes depth first, about in the order of the output),
// while the main thread writes the folders' texts out in order as they are
// done. On one CPU, or where the root has no subfolders, the main thread
// walks everything. Links are followed
// without a loop check: the benchmark's trees hold none. The temporary is
// made once the root has been listed, so that it is not listed itself.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/cpu_count.h"
#include "platform/mask.h"
#include "platform/name_order.h"

namespace {

using vellorin::platform::MaskMatcher;

struct Found {
  std::string text;  // the entries' lines
  std::uint64_t bytes = 0;
  std::uint64_t count = 0;
};

// A folder's subfolders, their names in one block of text.
struct Folders {
  std::string text;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;  // offset, length; sorted
  std::string_view Name(std::size_t i) const {
    return std::string_view(text).substr(spans[i].first, spans[i].second);
  }
};

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

struct File {
  std::uint32_t offset, length;
  std::int64_t size;
};

// Lists the open folder fd: adds its matching files to *found in order, and
// returns its subfolders in order. The records are read straight into one
// buffer, the names gathered in one text.
Folders List(int fd, const std::string& prefix, const MaskMatcher& mask, Found* found) {
  constexpr std::size_t kBuffer = 32 * 1024;
  thread_local const std::unique_ptr<char[]> records(new char[kBuffer]);
  thread_local std::vector<File> files;
  thread_local std::string file_text;
  files.clear();
  file_text.clear();
  Folders folders;
  struct stat st;
  for (ssize_t got; (got = getdents64(fd, records.get(), kBuffer)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(records.get() + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (IsDotOrDotDot(name)) continue;
      const std::string_view view(name);
      bool folder = entry->d_type == DT_DIR;
      bool have_stat = false;
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        have_stat = fstatat(fd, name, &st, 0) == 0;
        folder = have_stat && S_ISDIR(st.st_mode);
      }
      if (folder) {
        folders.spans.emplace_back(folders.text.size(), view.size());
        folders.text += view;
      } else if (mask.Matches(view)) {
        if (!have_stat && fstatat(fd, name, &st, 0) != 0) st.st_size = 0;
        files.push_back(File{static_cast<std::uint32_t>(file_text.size()),
                             static_cast<std::uint32_t>(view.size()), st.st_size});
        file_text += view;
      }
    }
  }
  const auto file_name = [](const File& f) {
    return std::string_view(file_text).substr(f.offset, f.length);
  };
  std::sort(files.begin(), files.end(), [&](const File& a, const File& b) {
    return vellorin::platform::NameLess(file_name(a), file_name(b));
  });
  for (const File& file : files) {
    found->text += prefix;
    found->text += file_name(file);
    found->text += "\r\n";
    found->bytes += static_cast<std::uint64_t>(file.size);
    ++found->count;
  }
  const auto span_name = [&](const std::pair<std::uint32_t, std::uint32_t>& span) {
    return std::string_view(folders.text).substr(span.first, span.second);
  };
  std::sort(folders.spans.begin(), folders.spans.end(), [&](const auto& a, const auto& b) {
    return vellorin::platform::NameLess(span_name(a), span_name(b));
  });
  return folders;
}

// Walks the folder `name` of parent_fd, whose path below the root is prefix
// (ending in "/"), and everything below it.
void WalkFolder(int parent_fd, const std::string& name, std::string& prefix,
                const MaskMatcher& mask, Found* found) {
  const int fd = openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const Folders folders = List(fd, prefix, mask, found);
  std::string child;
  for (std::size_t i = 0; i < folders.spans.size(); ++i) {
    const std::size_t kept = prefix.size();
    child.assign(folders.Name(i));
    prefix += child;
    prefix += '/';
    WalkFolder(fd, child, prefix, mask, found);
    prefix.resize(kept);
  }
  close(fd);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A folder of the walk: listed by a worker, then written and freed by the
// main thread.
struct Node {
  std::string prefix;  // below the root, ending in "/"
  Found found;
  std::vector<std::unique_ptr<Node>> children;  // its subfolders, in order
  bool done = false;                            // listed (under the mutex)
};

// The folders waiting to be listed, shared by the workers.
class Work {
 public:
  Work(int root_fd, const MaskMatcher& mask) : root_fd_(root_fd), mask_(mask) {}

  // Queues folders, the last of them on top.
  void Add(const std::vector<std::unique_ptr<Node>>& nodes) {
    std::lock_guard lock(mutex_);
    for (const auto& node : nodes) stack_.push_back(node.get());
    pending_ += nodes.size();
  }

  // A worker: lists folders until none is left.
  void Run() {
    for (Node* node; (node = Next());) {
      const int fd = openat(root_fd_, node->prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      std::vector<std::unique_ptr<Node>> children;
      if (fd >= 0) {
        const Folders folders = List(fd, node->prefix, mask_, &node->found);
        close(fd);
        for (std::size_t i = 0; i < folders.spans.size(); ++i) {
          auto child = std::make_unique<Node>();
          child->prefix = node->prefix;
          child->prefix += folders.Name(i);
          child->prefix += '/';
          children.push_back(std::move(child));
        }
      }
      {
        std::lock_guard lock(mutex_);
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
          stack_.push_back(child->get());
        }
        pending_ += children.size() - 1;
        node->children = std::move(children);
        node->done = true;
      }
      changed_.notify_all();
    }
  }

  // The main thread: waits until node is listed.
  void Await(const Node& node) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return node.done; });
  }

 private:
  Node* Next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !stack_.empty() || pending_ == 0; });
    if (stack_.empty()) return nullptr;
    Node* node = stack_.back();
    stack_.pop_back();
    return node;
  }

  const int root_fd_;
  const MaskMatcher& mask_;
  std::mutex mutex_;
  std::condition_variable changed_;  // a folder was queued or listed, or the work ended
  std::vector<Node*> stack_;
  std::size_t pending_ = 0;  // queued or being listed
};

// Walks the root's subfolders on workers sharing every folder, and writes
// their entries in order; adds their totals to *totals.
bool WalkShared(int root_fd, const Folders& folders, const MaskMatcher& mask, unsigned workers,
                int out_fd, Found* totals) {
  std::vector<std::unique_ptr<Node>> order;  // to be written, the next at the back
  for (std::size_t i = folders.spans.size(); i-- > 0;) {
    auto node = std::make_unique<Node>();
    node->prefix = std::string(folders.Name(i)) + '/';
    order.push_back(std::move(node));
  }
  Work work(root_fd, mask);
  work.Add(order);
  std::vector<std::jthread> threads;
  for (unsigned w = 0; w < workers; ++w) threads.emplace_back([&] { work.Run(); });
  bool ok = true;
  while (!order.empty()) {
    std::unique_ptr<Node> node = std::move(order.back());
    order.pop_back();
    work.Await(*node);
    ok = ok && WriteAll(out_fd, node->found.text);
    totals->bytes += node->found.bytes;
    totals->count += node->found.count;
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      order.push_back(std::move(*child));
    }
  }
  return ok;
}

// Walks the root's subfolders one after another on this thread.
bool WalkAlone(int root_fd, const Folders& folders, const MaskMatcher& mask, int out_fd,
               Found* totals) {
  bool ok = true;
  for (std::size_t i = 0; i < folders.spans.size(); ++i) {
    const std::string name(folders.Name(i));
    std::string prefix = name + '/';
    Found found;
    WalkFolder(root_fd, name, prefix, mask, &found);
    ok = ok && WriteAll(out_fd, found.text);
    totals->bytes += found.bytes;
    totals->count += found.count;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vellorin-ref-walker MASK TREE\n");
    return 2;
  }
  const MaskMatcher mask(argv[1]);
  std::string root = argv[2];
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  const std::string label = root.substr(root.rfind('/') + 1);
  const std::string target = root + "/(reference) " + label + ".txt";
  const std::string temporary = root + "/.reference-" + std::to_string(getpid());

  const int root_fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_fd < 0) {
    std::perror(root.c_str());
    return 1;
  }
  Found top;
  top.text = "Индекс для \"" + label + "\":\r\n";
  const Folders folders = List(root_fd, "", mask, &top);
  const int out_fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out_fd < 0) {
    std::perror(temporary.c_str());
    return 1;
  }
  bool ok = WriteAll(out_fd, top.text);
  const unsigned cpus = vellorin::platform::UsableCpuCount();
  // Threads only where there are folders to share.
  ok = ok &&
       (cpus > 1 && !folders.spans.empty() ? WalkShared(root_fd, folders, mask, cpus, out_fd, &top)
                                           : WalkAlone(root_fd, folders, mask, out_fd, &top));
  const std::string totals = "Общий размер: " + std::to_string(top.bytes) +
                             " байт, Количество: " + std::to_string(top.count) + "\r\n";
  ok = ok && WriteAll(out_fd, totals) && fsync(out_fd) == 0;
  ok = close(out_fd) == 0 && ok && rename(temporary.c_str(), target.c_str()) == 0;
  close(root_fd);
  if (!ok) {
    std::perror(target.c_str());
    unlink(temporary.c_str());
    return 1;
  }
  return 0;
}
