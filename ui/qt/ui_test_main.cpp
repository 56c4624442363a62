// main() of the window tests: Qt's offscreen platform, a UTF-8 locale, and the
// user's configuration and data folders in a temporary folder, so nothing of
// the real user's is read or written. A death test's child process finds the
// parent's folder through the environment and uses the same one.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>
#include <memory>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::unique_ptr<QTemporaryDir> home;
  if (!qEnvironmentVariableIsSet("VELLORIN_UI_TEST_HOME")) {
    home = std::make_unique<QTemporaryDir>();
    qputenv("VELLORIN_UI_TEST_HOME", QFile::encodeName(home->path()));
  }
  const QString root = qEnvironmentVariable("VELLORIN_UI_TEST_HOME");
  QDir().mkpath(root + QStringLiteral("/config"));
  QDir().mkpath(root + QStringLiteral("/data"));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root));
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  return RUN_ALL_TESTS();
}
