// Feeds arbitrary texts to ExpandParameters, the entry lines and
// ReplaceBadChars.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/entry_fields.h"
#include "engine/parse.h"
#include "engine/template.h"

namespace {

// Gives the same time at each call, so a failing input fails again when replayed.
class FixedClock : public vellorin::platform::Clock {
 public:
  vellorin::platform::LocalTime Now() override { return {2005, 3, 5, 9, 7, 3}; }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellorin::engine;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string folder = split == std::string::npos ? "/music/Rock" : input.substr(0, split);
  std::string text = split == std::string::npos ? input : input.substr(split + 1);

  FixedClock clock;
  IndexState state;
  state.total_size = static_cast<std::int64_t>(size) * 1000003;
  state.file_count = static_cast<std::int32_t>(size);
  const ParamContext ctx{folder, size % 2 ? IndexMode::kFoldersOnly : IndexMode::kFilesByMask,
                         &state, &clock, ","};

  const std::string original = text;
  const std::string expanded = ExpandParameters(text, ctx);
  Check(expanded == text);
  // Only "%" starts a parameter: a text without one comes back unchanged.
  if (original.find('%') == std::string::npos) Check(expanded == original);
  // Every "%0" of the input survives expansion.
  std::size_t codes_in = 0, codes_out = 0;
  for (std::size_t p = original.find("%0"); p != std::string::npos; p = original.find("%0", p + 2))
    ++codes_in;
  for (std::size_t p = expanded.find("%0"); p != std::string::npos; p = expanded.find("%0", p + 2))
    ++codes_out;
  Check(codes_out >= codes_in || folder.find("%") != std::string::npos);

  // An entry line: without fields it splits exactly at the expansion's
  // "%0"s, as lines did before fields existed; every entry is one line.
  const TemplateLine model(original);
  const EntryLine line = model.Expand(ctx);
  Check(line.texts.size() == line.slots.size() + 1);
  if (!model.UsesFields()) {
    std::string joined = line.texts[0];
    for (std::size_t i = 1; i < line.texts.size(); ++i) joined += "%0" + line.texts[i];
    Check(joined == expanded);
  }
  std::string out;
  FieldBuffers buffers;
  AppendEntry(out, line, ListedEntry{"a/", "b;\"c.d", false, 7, 1000000000}, ctx, buffers);
  Check(out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0);

  std::string name = expanded;
  std::string replacement = "_";
  ReplaceBadChars(name, replacement);
  // A cleaned name can never hold a folder separator.
  Check(name.find('/') == std::string::npos && name.find('\\') == std::string::npos);
  for (const char bad : std::string("\\/:*?<|")) Check(name.find(bad) == std::string::npos);
  return 0;
}
