#include "engine/filtered_parameter.h"

#include <gtest/gtest.h>

#include "engine/template.h"
#include "engine/test_host.h"
#include "platform/encoding.h"
#include "platform/test_printing.h"

namespace vellorin::engine {
namespace {

// The folder "<Rock & "Live"> 50%0" holding 1 572 864 bytes in 42 files:
// the file-name pattern and a template line expand braced parameters alike,
// and a template line holding only them is no entry line.
TEST(BracedParameterTest, ExpandsInTheFileNameAndOnTemplateLines) {
  const struct {
    std::string text, expected;  // UTF-8
    IndexMode mode = IndexMode::kFilesByMask;
  } cases[] = {
      {"%{1}", "<Rock & \"Live\"> 50%0"},
      {"<h1>%{1|html}</h1>", "<h1>&lt;Rock &amp; &quot;Live&quot;&gt; 50%0</h1>"},
      {"\"%{1|json}\"", "\"<Rock & \\\"Live\\\"> 50%0\""},
      {"%{1|csv};", "\"<Rock & \"\"Live\"\"> 50%0\";"},
      {"%{8|human} (%{8})", "1,5 МБ (1 572 864 байт)"},
      {"%{8|human}, %{9}", "н/д, 7", IndexMode::kFoldersOnly},
      {"%{2}.%{3}.%{5} %{7|html}", "05.03.2005 09:07:03"},
      // What is no braced parameter stays as written, step by step as
      // without braces.
      {"%{0} %{1|xml} %{1|human} %{9|human} %{12} %{1|} %{1",
       "%{0} %{1|xml} %{1|human} %{9|human} %{12} %{1|} %{1"},
      {"%%{1}", "%%{1}"},
      {"%{%9}", "%{42}"},
  };
  FixedClock clock;
  IndexState state;
  state.total_size = 1572864;
  state.file_count = 42;
  state.folder_count = 7;
  const std::string folder = Native("/music/<Rock & \"Live\"> 50%0");
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::testing::Escaped(c.text));
    const ParamContext ctx{folder, c.mode, &state, &clock, " "};
    const std::string text = platform::ToSystemEncoding(c.text);
    const std::string expected = platform::ToSystemEncoding(c.expected);
    std::string name = text;
    EXPECT_EQ(ExpandParameters(name, ctx), expected);
    const EntryLine line = TemplateLine(text).Expand(ctx);
    EXPECT_FALSE(line.IsEntryLine());
    EXPECT_EQ(line.texts, std::vector<std::string>{expected});
  }
}

TEST(BracedParameterTest, ReadsTheRunStateFromTwoToNine) {
  const std::pair<const char*, bool> cases[] = {
      {"%{1|html}", false}, {"%{8|human}", true}, {"%{9}", true},
      {"%{2|json}", true},  {"%{8|xml}", false},  {"%%{8}", false},
  };
  for (const auto& [text, reads] : cases)
    EXPECT_EQ(TemplateLine(text).ReadsRunState(), reads) << text;
}

}  // namespace
}  // namespace vellorin::engine
