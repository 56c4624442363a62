/*
 * Checks the POSIX answers of app_info.h against the system itself: the program's path against
 * /proc/self/exe, the command line text against joined argv lists, and absolute paths against the
 * current folder. The fixture moves the process into a fresh folder for each test and back
 * afterwards, so relative paths have a known base.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app_info.h"
#include "platform/test_tree_posix.h"

namespace vellorin::platform {
namespace {

TEST(AppInfoTest, TheRunningProgramFile) {
  const std::string path = ExecutablePath();
  ASSERT_FALSE(path.empty());
  ASSERT_EQ(path.front(), '/');
  struct stat program, self;
  ASSERT_EQ(stat(path.c_str(), &program), 0);
  ASSERT_EQ(stat("/proc/self/exe", &self), 0);
  EXPECT_EQ(program.st_ino, self.st_ino);
  // Matches only if AppFolder ends in its separator and the test binary is named platform_tests.
  EXPECT_EQ(AppFolder() + "platform_tests", path);
  EXPECT_EQ(ExecutableBaseName(), "platform_tests");
}

TEST(AppInfoTest, CommandLineJoinsTheArgumentsAfterTheProgram) {
  struct Case {
    std::vector<std::string> argv;
    std::string text;
  };
  for (const Case& c : {Case{{"prog"}, ""}, Case{{"prog", "/music"}, "/music"},
                        Case{{"prog", "-r", "My Music", "\xFF"}, "-r My Music \xFF"}}) {
    // The pointers borrow from c.argv, which outlives the call. No null pointer closes this list,
    // so argc alone has to bound the reading.
    std::vector<char*> argv;
    for (const auto& arg : c.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    EXPECT_EQ(CommandLineText(int(argv.size()), argv.data()), c.text);
  }
}

class MakeAbsoluteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.ok());
    ASSERT_EQ(mkdir(tree_.Path("work").c_str(), 0755), 0);
    char saved[4096];
    ASSERT_TRUE(getcwd(saved, sizeof saved));
    saved_ = saved;
    ASSERT_EQ(chdir(tree_.Path("work").c_str()), 0);
    // Read back rather than taken from tree_: getcwd gives the path with symbolic links resolved,
    // which may differ from the one passed to chdir.
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    cwd_ = cwd;
  }
  void TearDown() override { ASSERT_EQ(chdir(saved_.c_str()), 0); }

  testing::TempTree tree_;
  std::string saved_, cwd_;
};

TEST_F(MakeAbsoluteTest, AgainstTheWorkingFolderAndNormalisedLexically) {
  const std::string parent = cwd_.substr(0, cwd_.rfind('/'));
  struct Case {
    std::string path;
    std::string absolute;
  };
  // An empty path stays empty, and ".." at the root is dropped, so "/a/../../b" gives "/b". The
  // folder x in "../work/x/.." is never created, yet the path still resolves, because only the
  // text is examined.
  for (const Case& c :
       {Case{"", ""}, Case{"/", "/"}, Case{"//", "/"}, Case{"/a/b/", "/a/b"}, Case{"/a//b", "/a/b"},
        Case{"/a/./b/../c", "/a/c"}, Case{"/..", "/"}, Case{"/a/../../b", "/b"},
        Case{"/x\xFF/y", "/x\xFF/y"}, Case{".", cwd_}, Case{"./", cwd_}, Case{"rel", cwd_ + "/rel"},
        Case{"a//b/.", cwd_ + "/a/b"}, Case{"..", parent}, Case{"../work/x/..", cwd_}}) {
    EXPECT_EQ(MakeAbsolute(c.path), c.absolute) << '"' << c.path << '"';
  }
}

}  // namespace
}  // namespace vellorin::platform
