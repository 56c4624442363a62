// The reference the tag benchmark holds Vellorin against: every regular file
// below TREE opened once with TagLib's own file reader, on N threads, and
// "PATH|artist|title|length" printed for each in path order (length as m:ss,
// h:mm:ss from an hour; empty without audio properties).
//
//   vellorin-taglib-ref [-j N] TREE
//
// N defaults to the number of CPUs. Each thread takes the next file of the
// list; the main thread prints the lines once all are done.
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Length(int seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  }
  return text;
}

std::string Line(const std::string& path) {
  const TagLib::FileRef ref(path.c_str(), true, TagLib::AudioProperties::Average);
  std::string line = path + "|";
  if (ref.isNull()) return line + "||";
  if (const TagLib::Tag* tag = ref.tag()) {
    line += tag->artist().to8Bit(true) + "|" + tag->title().to8Bit(true) + "|";
  } else {
    line += "||";
  }
  if (const TagLib::AudioProperties* properties = ref.audioProperties())
    line += Length(properties->lengthInSeconds());
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  int arg = 1;
  if (argc > 3 && std::string(argv[1]) == "-j") {
    threads = static_cast<unsigned>(std::max(1, std::atoi(argv[2])));
    arg = 3;
  }
  if (argc != arg + 1) {
    std::fprintf(stderr, "usage: vellorin-taglib-ref [-j N] TREE\n");
    return 2;
  }
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[arg])) {
    if (entry.is_regular_file()) paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> lines(paths.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) lines[i] = Line(paths[i]);
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  return 0;
}
