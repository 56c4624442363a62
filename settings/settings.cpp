/*
 * Turns the program's settings into texts in a Store and back. Keys pass through SectionKey, which
 * puts the running version in front, so another major or minor version sees none of these values.
 * Loading replaces what is missing with a default, and saving goes through WriteAll, so a store
 * can flush a group of values once.
 */
#include "settings/settings.h"

#include <cctype>

#include "platform/app_info.h"
#include "vellorin_build_config.h"

namespace vellorin::settings {

const char kDefaultFilePattern[] = "(index) %1.txt";

namespace {

constexpr int kMaskSlotsRead = 5;            // Mask0..Mask4
constexpr std::int16_t kMaskListLooked = 5;  // list entries looked at by the save

std::string MaskKey(int n) { return "Mask" + std::to_string(n); }

// The check box state a stored AskOverwrite text gives: a whole number 0, 1
// or 2 with optional blanks around it and an optional sign; otherwise 0.
int AskStateFromText(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t");
  std::size_t end = text.find_last_not_of(" \t");
  if (begin == std::string::npos) return 0;
  std::string number = text.substr(begin, end - begin + 1);
  std::size_t digits = (number[0] == '+' || number[0] == '-') ? 1 : 0;
  if (digits == number.size()) return 0;
  long value = 0;
  for (std::size_t i = digits; i < number.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(number[i]))) return 0;
    value = value * 10 + (number[i] - '0');
    // Leaving at the first value above 2 also keeps a long row of digits from overflowing; leading
    // zeros still pass, so "002" gives 2.
    if (value > 2) return 0;
  }
  // The sign was skipped above, so "-1" would otherwise count as 1; "-0" remains 0.
  if (number[0] == '-' && value != 0) return 0;
  return static_cast<int>(value);
}

}  // namespace

bool Store::WriteAll(const std::vector<std::pair<std::string, std::string>>& entries) {
  bool ok = true;
  // Write stands before "&& ok" so that it still runs after an earlier refusal.
  for (const auto& [key, value] : entries) ok = Write(key, value) && ok;
  return ok;
}

std::string SectionKey(const std::string& key) {
  return std::to_string(platform::kVersionMajor) + "." + std::to_string(platform::kVersionMinor) +
         "/" + key;
}

std::string GetAppSetting(Store& store, const std::string& key, const std::string& default_value) {
  std::optional<std::string> value = store.Read(SectionKey(key));
  return value ? *value : default_value;
}

bool SaveAppSetting(Store& store, const std::string& key, const std::string& value) {
  return store.Write(SectionKey(key), value);
}

std::int16_t MinInt(std::int16_t a, std::int16_t b) { return a < b ? a : b; }

std::string DefaultTemplate() {
  const std::string version =
      std::to_string(platform::kVersionMajor) + "." + std::to_string(platform::kVersionMinor);
  return std::string("Индекс для \"%1\":\r\n") + "%0\r\n" + "Общий размер: %8, Количество: %9\r\n" +
         std::string(49, '_') + "\r\n" + "Индекс создан %2.%3.%5 @ %7\r\n" + platform::kAppTitle +
         " " + version + " by " + kMakerName + ", " + kMakerUrl + "\r\n";
}

IndexOptions DefaultIndexOptions() {
  return IndexOptions{kDefaultFilePattern, 0, DefaultTemplate()};
}

IndexOptions LoadIndexOptions(Store& store, const IndexOptions& current) {
  IndexOptions options;
  options.file = GetAppSetting(store, "File", current.file);
  // The current state applies only when nothing is stored; a stored text that is empty or
  // malformed gives 0 instead.
  options.ask = AskStateFromText(GetAppSetting(store, "AskOverwrite", std::to_string(current.ask)));
  options.templ = GetAppSetting(store, "Template", current.templ);
  return options;
}

bool SaveIndexOptions(Store& store, const IndexOptions& options) {
  return store.WriteAll({{SectionKey("File"), options.file},
                         {SectionKey("AskOverwrite"), std::to_string(options.ask)},
                         {SectionKey("Template"), options.templ}});
}

std::vector<std::string> LoadMaskHistory(Store& store) {
  std::vector<std::string> masks;
  for (int n = 0; n < kMaskSlotsRead; ++n) {
    std::string mask = GetAppSetting(store, MaskKey(n), "");
    // An empty text and a missing key look the same here, and either ends the list even if later
    // slots are filled.
    if (mask.empty()) break;
    masks.push_back(mask);
  }
  return masks;
}

bool SaveMaskHistory(Store& store, const std::string& text, const std::vector<std::string>& list) {
  std::vector<std::pair<std::string, std::string>> masks = {{SectionKey(MaskKey(0)), text}};
  // Capped so that the size fits 16 bits. An empty list makes last -1 and the loop does not run.
  const auto entries = static_cast<std::int16_t>(list.size() < 32767 ? list.size() : 32767);
  const std::int16_t last = MinInt(static_cast<std::int16_t>(entries - 1), kMaskListLooked - 1);
  for (std::int16_t i = 0; i <= last; ++i) {
    if (list[i] == text) continue;
    // The slot number is the count gathered so far, so a skipped duplicate leaves no gap: text "b"
    // with the list a, b, c gives Mask0=b, Mask1=a, Mask2=c.
    masks.emplace_back(SectionKey(MaskKey(int(masks.size()))), list[i]);
  }
  return store.WriteAll(masks);
}

}  // namespace vellorin::settings
