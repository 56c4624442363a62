#include "settings/template_presets.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "settings/settings.h"

namespace vellorin::settings {
namespace {

TEST(TemplatePresetsTest, DefaultFirstAndEachWithItsExtension) {
  const std::vector<TemplatePreset> presets = TemplatePresets();
  ASSERT_EQ(presets.size(), 4u);
  EXPECT_EQ(presets[0].text, DefaultTemplate());
  std::vector<std::string> names, extensions;
  for (const TemplatePreset& p : presets) {
    names.push_back(p.name);
    extensions.push_back(p.extension);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"Стандартный", "Таблица CSV", "Страница HTML", "Markdown"}));
  EXPECT_EQ(extensions, (std::vector<std::string>{".txt", ".csv", ".html", ".md"}));
  EXPECT_NE(presets[2].text.find("<meta charset=\"" + platform::SystemEncodingName() + "\">"),
            std::string::npos);
}

TEST(TemplatePresetsTest, WithExtensionReplacesTheLastNamesExtension) {
  const struct {
    std::string pattern, expected;
  } cases[] = {{"(index) %1.txt", "(index) %1.csv"},
               {"(index) %1", "(index) %1.csv"},
               {"a.b.txt", "a.b.csv"},
               {".hidden", ".hidden.csv"},
               {"dir.x/name", "dir.x/name.csv"},
               {"dir.x\\name", "dir.x\\name.csv"},
               {"", ".csv"},
               {"(index) %2.%3", "(index) %2.%3.csv"},
               {"%1.%{name}", "%1.%{name}.csv"},
               {"%2.%3.txt", "%2.%3.csv"}};
  for (const auto& c : cases) EXPECT_EQ(WithExtension(c.pattern, ".csv"), c.expected) << c.pattern;
}

}  // namespace
}  // namespace vellorin::settings
