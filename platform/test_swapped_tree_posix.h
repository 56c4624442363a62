// A tree whose names are swapped while it is walked, as in a folder that
// others may write to: a plain folder and links to where a walk must not go
// trade places over and over. For the tests of the walk's link rules.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/test_tree_posix.h"

namespace vellorin::platform::testing {

// Swaps pairs of names of one folder, one pair after the other, with
// renameat2's exchange (each swap whole, as a reader sees it), until stopped
// or after a bound of swaps.
class NameSwapper {
 public:
  static constexpr int kMostSwaps = 2'000'000;

  NameSwapper(const std::string& folder, std::vector<std::pair<std::string, std::string>> pairs)
      : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), pairs_(std::move(pairs)) {}
  ~NameSwapper() {
    Stop();
    if (fd_ >= 0) close(fd_);
  }
  NameSwapper(const NameSwapper&) = delete;
  NameSwapper& operator=(const NameSwapper&) = delete;

  // Whether this file system swaps names: one swap there and back.
  bool Works() const {
    const auto& [a, b] = pairs_.front();
    return fd_ >= 0 && Swap(a, b) && Swap(a, b);
  }
  void Start() {
    thread_ = std::jthread([this](std::stop_token stop) {
      for (int i = 0; i < kMostSwaps && !stop.stop_requested(); ++i) {
        const auto& [a, b] = pairs_[static_cast<std::size_t>(i) % pairs_.size()];
        if (Swap(a, b)) swaps_.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  void Stop() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
  }
  int swaps() const { return swaps_.load(std::memory_order_relaxed); }

 private:
  bool Swap(const std::string& a, const std::string& b) const {
    return renameat2(fd_, a.c_str(), fd_, b.c_str(), RENAME_EXCHANGE) == 0;
  }

  int fd_;
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::atomic<int> swaps_{0};
  std::jthread thread_;  // last: stopped and joined before the rest goes
};

// A folder on another file system than the tree's with files of its own,
// removed when done: made in /dev/shm where that is another file system,
// else /proc. Empty when neither is.
class ForeignFolder {
 public:
  explicit ForeignFolder(const std::string& beside) {
    struct stat here {};
    struct stat there {};
    if (stat(beside.c_str(), &here) != 0) return;
    std::string pattern = "/dev/shm/vellorin-far.XXXXXX";
    if (stat("/dev/shm", &there) == 0 && there.st_dev != here.st_dev && mkdtemp(pattern.data())) {
      made_ = pattern;
      path_ = pattern;
      mkdir((path_ + "/etc").c_str(), 0755);
      for (const char* file : {"/far.mp3", "/etc/far.mp3"}) {
        close(open((path_ + file).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
      }
    } else if (stat("/proc", &there) == 0 && there.st_dev != here.st_dev) {
      path_ = "/proc";
    }
  }
  ~ForeignFolder() {
    if (!made_.empty()) RemoveTree(made_);
  }
  ForeignFolder(const ForeignFolder&) = delete;
  ForeignFolder& operator=(const ForeignFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string made_;
};

// Where the swapped names lie: ten folders down, so that a subfolder opened
// by its path has a long way to go, through names that may change.
inline constexpr char kSwappedFolder[] = "l1/l2/l3/l4/l5/l6/l7/l8/l9/l10/";

// Makes the tree in tree: top.mp3 and okdir/ok.mp3 at the top; in
// kSwappedFolder "sub" (a plain folder, sub/inner.mp3 and
// sub/etc/mine.mp3), "swap" and "far" (links to target) and "near" (a link
// to okdir). A swapper of SwappedPairs() then trades "sub" with "swap" and
// "near" with "far". Fails the test when the tree cannot be made.
inline void MakeSwappedTree(const TempTree& tree, const std::string& target) {
  const std::string shared = kSwappedFolder;
  std::string made;
  for (std::size_t at = 0; at < shared.size(); at = made.size()) {
    made = shared.substr(0, shared.find('/', at) + 1);
    ASSERT_EQ(mkdir(tree.Path(made).c_str(), 0755), 0) << made;
  }
  for (const std::string& dir : {std::string("okdir"), shared + "sub", shared + "sub/etc"}) {
    ASSERT_EQ(mkdir(tree.Path(dir).c_str(), 0755), 0) << dir;
  }
  for (const std::string& file : {std::string("top.mp3"), std::string("okdir/ok.mp3"),
                                  shared + "sub/inner.mp3", shared + "sub/etc/mine.mp3"}) {
    tree.Write(file, "x");
  }
  ASSERT_EQ(symlink(target.c_str(), tree.Path(shared + "swap").c_str()), 0);
  ASSERT_EQ(symlink(target.c_str(), tree.Path(shared + "far").c_str()), 0);
  ASSERT_EQ(symlink(tree.Path("okdir").c_str(), tree.Path(shared + "near").c_str()), 0);
}

inline std::vector<std::pair<std::string, std::string>> SwappedPairs() {
  return {{"sub", "swap"}, {"near", "far"}};
}

// Every file of the swapped tree, under each name it may be reached by:
// nothing else may be indexed.
inline std::set<std::string> SwappedTreeFiles() {
  const std::string shared = kSwappedFolder;
  std::set<std::string> files{"top.mp3", "okdir/ok.mp3"};
  for (const char* name : {"sub/", "swap/"}) {
    files.insert(shared + name + "inner.mp3");
    files.insert(shared + name + "etc/mine.mp3");
  }
  for (const char* name : {"near/", "far/"}) files.insert(shared + name + "ok.mp3");
  return files;
}

}  // namespace vellorin::platform::testing
