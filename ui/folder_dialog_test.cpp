/*
 * Checks, without opening a dialog, that LocalFolderOf turns local file addresses into paths and
 * the other addresses listed into an empty string.
 */
#include "ui/folder_dialog.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace vellorin::ui {
namespace {

TEST(LocalFolderOf, GivesTheLocalPathOrNothing) {
  const std::pair<QUrl, QString> cases[] = {
      {QUrl::fromLocalFile("/home/user/Музыка"), "/home/user/Музыка"},
      {QUrl::fromLocalFile("/"), "/"},
      {QUrl(), ""},                            // cancelled
      {QUrl("smb://server/share/music"), ""},  // no local path
      {QUrl("trash:///"), ""},
  };
  for (const auto& [url, path] : cases) {
    // The address is printed because the rows share this one check.
    EXPECT_EQ(LocalFolderOf(url), path) << url.toString().toStdString();
  }
}

}  // namespace
}  // namespace vellorin::ui
