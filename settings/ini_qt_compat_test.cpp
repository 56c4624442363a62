// The settings file as the earlier, Qt-based versions of the program wrote
// and read it (QSettings in INI form): what either writes, the other reads
// back equal, and for texts the file's bytes are the same.
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/test_dir_posix.h"
#include "settings/ini_store.h"
#include "settings/settings.h"

namespace vellorin::settings {
namespace {

using namespace std::string_literals;
using platform::testing::ReadText;
using platform::testing::TestDir;
using platform::testing::WriteText;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Values a user, a template or a hand may put into the options, under the
// keys the program uses (and one outside any section).
Entries HostileEntries() {
  const std::string texts[] = {
      "Индекс для \"%1\":\r\n%0\r\nОбщий размер: %8, Количество: %9\r\n" + std::string(49, '_'),
      "back\\slash \\n not a break \\\\ \\x41",
      "\"quoted\" and 'single'",
      "line\nbreaks\r\nand\rreturns\n",
      "  leading and trailing blanks  ",
      "\ttabs\t",
      "a, b, c",
      "a;b ; c",
      "key=value = more",
      "[1.0]\n[General]",
      "",
      " ",
      ",",
      "\"",
      "@Variant(\\0\\0\\0\\x7f)",
      "@Invalid()",
      "@String(x)",
      "@",
      "%1 %U0416 %20",
      "#hash ;semi",
      "\x01\x02"
      "0a\x1f"
      "F\x7f",
      "Ёж 🦔 日本 — «кавычки»",
      "nul\0"
      "inside"s,
      std::string(100000, 'x') + "é" + std::string(100000, ';'),
  };
  Entries entries;
  int n = 0;
  for (const std::string& text : texts) {
    entries.emplace_back("1.0/Key" + std::to_string(n++), text);
  }
  entries.insert(entries.end(), {{"1.0/File", "(index) %1.txt"},
                                 {"1.0/AskOverwrite", "1"},
                                 {"1.0/Mask0", "*.mp3;*.flac"},
                                 {"ContextMenu/Caption", "Создать \"Индекс\", да"},
                                 {"Outside", "no section"},
                                 {"Раздел с пробелом/Ключ=;", "odd names"}});
  return entries;
}

QString Q(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string FromQ(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

void WriteWithQt(const std::string& path, const Entries& entries) {
  QSettings settings(Q(path), QSettings::IniFormat);
  for (const auto& [key, value] : entries) settings.setValue(Q(key), Q(value));
  settings.sync();
  ASSERT_EQ(settings.status(), QSettings::NoError);
}

std::optional<std::string> ReadWithQt(const std::string& path, const std::string& key) {
  QSettings settings(Q(path), QSettings::IniFormat);
  const QVariant value = settings.value(Q(key));
  if (!value.isValid()) return std::nullopt;
  return FromQ(value.toString());
}

TEST(IniQtCompatTest, WhatQtWroteReadsBackEqual) {
  TestDir dir;
  const std::string path = dir / "qt.ini";
  const Entries entries = HostileEntries();
  WriteWithQt(path, entries);
  auto store = OpenIniStore(path);
  for (const auto& [key, value] : entries) EXPECT_EQ(store->Read(key), value) << key;
}

TEST(IniQtCompatTest, WhatTheStoreWroteQtReadsBackEqualFromTheSameBytes) {
  TestDir dir;
  const Entries entries = HostileEntries();
  // Half one at a time, half at once, into a folder that does not exist yet.
  const std::string ours = dir / "ours/Vellorin.ini";
  {
    auto store = OpenIniStore(ours);
    const std::size_t half = entries.size() / 2;
    for (std::size_t i = 0; i < half; ++i) {
      ASSERT_TRUE(store->Write(entries[i].first, entries[i].second)) << entries[i].first;
    }
    ASSERT_TRUE(store->WriteAll(Entries(entries.begin() + long(half), entries.end())));
  }
  for (const auto& [key, value] : entries) EXPECT_EQ(ReadWithQt(ours, key), value) << key;
  const std::string qt = dir / "qt.ini";
  WriteWithQt(qt, entries);
  EXPECT_EQ(ReadText(ours), ReadText(qt));
}

// A file another version changed by hand, or with values the program never
// writes: rewriting one key leaves what the others mean as it was.
TEST(IniQtCompatTest, ARewriteKeepsWhatOtherValuesMean) {
  TestDir dir;
  const std::string path = dir / "Vellorin.ini";
  WriteText(path,
            "; kept by hand\n"
            "[1.0]\n"
            "File = a, b\n"
            "Mask1=@Rect(1 2 3 4)\n"
            "Mask2=@ByteArray(bytes)\n"
            "Mask3=\"  spaced \" \n"
            "Template=one\\\n"
            " two\n"
            "[Other]\n"
            "List=x, \"y, z\"\n");
  const std::string keys[] = {"1.0/File",  "1.0/Mask1",    "1.0/Mask2",
                              "1.0/Mask3", "1.0/Template", "Other/List"};
  std::vector<QVariant> before;
  {
    QSettings settings(Q(path), QSettings::IniFormat);
    for (const std::string& key : keys) before.push_back(settings.value(Q(key)));
  }
  ASSERT_TRUE(OpenIniStore(path)->Write("1.0/Mask0", "*.avi"));
  QSettings settings(Q(dir / "Vellorin.ini"), QSettings::IniFormat);
  settings.sync();
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_EQ(settings.value(Q(keys[i])), before[i]) << keys[i];
  }
  EXPECT_EQ(settings.value("1.0/Mask0").toString(), "*.avi");
}

}  // namespace
}  // namespace vellorin::settings
