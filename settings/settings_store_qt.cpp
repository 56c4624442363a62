// The settings store on Qt's QSettings in INI form. Every write (or set of
// writes) is flushed at once and its status checked, so a refused write
// reaches the caller instead of being lost silently at exit.
#include <QFile>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/app_info.h"
#include "settings/ini_store.h"
#include "settings/settings.h"

namespace vellorin::settings {

namespace {

class IniStore : public Store {
 public:
  explicit IniStore(std::function<std::unique_ptr<QSettings>()> open)
      : open_(std::move(open)), settings_(open_()) {}

  std::optional<std::string> Read(const std::string& key) override {
    const QVariant value = settings_->value(QString::fromUtf8(key));
    // Anything but a text (a damaged or hand-edited line) counts as not stored.
    if (!value.isValid() || !value.canConvert<QString>()) return std::nullopt;
    return value.toString().toStdString();
  }

  bool Write(const std::string& key, const std::string& value) override {
    return WriteAll({{key, value}});
  }

  bool WriteAll(const std::vector<std::pair<std::string, std::string>>& entries) override {
    for (const auto& [key, value] : entries) {
      settings_->setValue(QString::fromUtf8(key), QString::fromUtf8(value));
    }
    settings_->sync();
    switch (settings_->status()) {
      case QSettings::NoError:
        return true;
      case QSettings::AccessError:
        return false;
      case QSettings::FormatError:
        // Once a damaged file was seen, QSettings keeps reporting that and
        // hides a refused write. It has rewritten the file in good form if it
        // could: read it afresh and see whether the values are there.
        settings_ = open_();
        if (settings_->status() != QSettings::NoError) return false;
        for (const auto& [key, value] : entries) {
          if (settings_->value(QString::fromUtf8(key)) != QVariant(QString::fromUtf8(value))) {
            return false;
          }
        }
        return true;
    }
    return false;
  }

  bool Sync() override {
    settings_->sync();
    if (settings_->status() != QSettings::FormatError)
      return settings_->status() == QSettings::NoError;
    // A damaged file is not a refusal: only a failed write is.
    settings_ = open_();
    return settings_->status() != QSettings::AccessError;
  }

 private:
  std::function<std::unique_ptr<QSettings>()> open_;
  std::unique_ptr<QSettings> settings_;
};

}  // namespace

std::unique_ptr<Store> OpenIniStore(const std::string& path) {
  const QString file = QFile::decodeName(QByteArray::fromStdString(path));
  return std::make_unique<IniStore>(
      [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); });
}

Store& UserStore() {
  static IniStore store([] {
    const QString title = QString::fromLatin1(platform::kAppTitle);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, title, title);
  });
  return store;
}

bool StoreIsAvailable() { return true; }

}  // namespace vellorin::settings
