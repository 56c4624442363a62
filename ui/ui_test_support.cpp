#include "ui/ui_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <fstream>
#include <sstream>

namespace vellorin::ui::testing {

void WindowTest::SetUp() {
  ASSERT_TRUE(dir.isValid() && home.isValid());
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
  context.store = &store;
  context.fs = &platform::RealFileSystem();
  context.services.message_box = [this](QWidget* owner, const QString& text, int flags,
                                        const QString& caption) {
    messages.push_back({owner, text, flags, caption});
    if (on_message) on_message(messages.back());
    if (answers.empty()) return kAnswerOk;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  };
  context.services.browse_for_folder = [this](QWidget*, const QString& prompt) {
    picker_prompt = prompt;
    return picked_folder;
  };
  context.services.open_url = [this](const QUrl& url) { opened_urls.push_back(url.toString()); };
  context.services.end_program = [this] { ++ends; };
}

std::string WindowTest::Path(const std::string& relative) const {
  return QFile::encodeName(dir.path()).toStdString() + "/" + relative;
}

std::string WindowTest::MakeFolder(const std::string& relative) {
  const std::string path = Path(relative);
  QDir().mkpath(QFile::decodeName(path.c_str()));
  return path;
}

std::string WindowTest::MakeFile(const std::string& relative, const std::string& content) {
  const std::string path = Path(relative);
  QDir().mkpath(QFileInfo(QFile::decodeName(path.c_str())).path());
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string WindowTest::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace vellorin::ui::testing
