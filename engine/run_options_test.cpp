#include "engine/run_options.h"

#include <gtest/gtest.h>

namespace vellorin::engine {
namespace {

// The file pass and its compiled mask come with the mode; folder times only
// when folders are listed and the template shows a date or a time (a file's
// time comes with its length).
TEST(MakeRunOptionsTest, MaskAndFolderTimesFollowTheModeAndTemplate) {
  struct Case {
    IndexMode mode;
    const char* templ;
    bool file_pass;
    bool folder_times;
  } cases[] = {
      {IndexMode::kFilesByMask, "%0", true, false},
      {IndexMode::kFilesByMask, "%{name} %{date} %{time}", true, false},
      {IndexMode::kFoldersOnly, "%0\r\n%9", false, false},
      {IndexMode::kFoldersOnly, "%{name}|%{size}", false, false},
      {IndexMode::kFoldersOnly, "%{name}|%{date}", false, true},
      {IndexMode::kFoldersOnly, "%9\r\n%{time|csv}", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    RunInputs inputs;
    inputs.mode = c.mode;
    inputs.mask = "*.mp3; *.ogg";
    inputs.template_text = c.templ;
    const RunOptions options = MakeRunOptions(inputs);
    ASSERT_EQ(options.mask.has_value(), c.file_pass);
    if (options.mask) {
      EXPECT_TRUE(options.mask->Matches("a.ogg"));
      EXPECT_FALSE(options.mask->Matches("a.txt"));
    }
    EXPECT_EQ(options.folder_times, c.folder_times);
  }
}

}  // namespace
}  // namespace vellorin::engine
