// The settings store on Qt's QSettings in INI form. Every write (or set of
// writes) is flushed at once and its status checked, so a refused write
// reaches the caller instead of being lost silently at exit.
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/app_info.h"
#include "platform/regular_file.h"
#include "platform/xdg_dirs_posix.h"
#include "settings/ini_store.h"
#include "settings/settings.h"

namespace vellorin::settings {

namespace {

std::string_view Trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// The text after "key=" in [group] of an INI file as it stands, without the
// blanks around it; nullopt when the file has no such line.
std::optional<std::string> RawIniValue(std::string_view text, std::string_view group,
                                       std::string_view key) {
  std::string_view current;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trimmed(line);
    if (line.empty()) continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      current = close == std::string_view::npos ? std::string_view() : line.substr(1, close - 1);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (current == group && equals != std::string_view::npos &&
        Trimmed(line.substr(0, equals)) == key) {
      return std::string(Trimmed(line.substr(equals + 1)));
    }
  }
  return std::nullopt;
}

class IniStore : public Store {
 public:
  // path: the INI file (native bytes).
  explicit IniStore(std::string path) : path_(std::move(path)) { Open(); }

  std::optional<std::string> Read(const std::string& key) override {
    if (!settings_) return std::nullopt;
    const QVariant value = settings_->value(QString::fromUtf8(key));
    // QSettings takes an unquoted value with a comma (File=a, b, as a hand
    // may write it) for a list of texts. It is meant as the text it holds.
    if (value.typeId() == QMetaType::QStringList) return ListValueAsText(key);
    // Anything else but a text (a damaged line) counts as not stored.
    if (!value.isValid() || !value.canConvert<QString>()) return std::nullopt;
    return value.toString().toStdString();
  }

  bool Write(const std::string& key, const std::string& value) override {
    return WriteAll({{key, value}});
  }

  bool WriteAll(const std::vector<std::pair<std::string, std::string>>& entries) override {
    if (!settings_) return false;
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
        Open();
        if (!settings_ || settings_->status() != QSettings::NoError) return false;
        for (const auto& [key, value] : entries) {
          if (settings_->value(QString::fromUtf8(key)) != QVariant(QString::fromUtf8(value))) {
            return false;
          }
        }
        return true;
    }
    return false;
  }

  bool Remove(const std::string& key) override {
    if (!settings_) return false;
    settings_->remove(QString::fromUtf8(key));
    // Sync reads a damaged file afresh: whether the key is gone is asked then.
    return Sync() && settings_ && !settings_->contains(QString::fromUtf8(key));
  }

  bool Sync() override {
    if (!settings_) return false;
    settings_->sync();
    if (settings_->status() != QSettings::FormatError)
      return settings_->status() == QSettings::NoError;
    // A damaged file is not a refusal: only a failed write is.
    Open();
    return settings_ && settings_->status() != QSettings::AccessError;
  }

  std::string Location() const override { return path_; }
  bool TooLargeToRead() const override { return too_large_; }

 private:
  // QSettings opens whatever stands at the path and would wait for ever on a
  // FIFO there: only a regular file of at most kMaxOwnFileSize, or a missing
  // name, is given to it. With anything else the store keeps nothing: reads find
  // nothing, writes fail.
  void Open() {
    settings_.reset();
    too_large_ = false;
    const platform::PathKind kind = platform::KindOfPath(path_);
    if (kind != platform::PathKind::kRegular && kind != platform::PathKind::kMissing) return;
    const QString path = QFile::decodeName(QByteArray::fromStdString(path_));
    // QSettings reads the whole file at once, and does not survive running
    // out of memory while it does.
    if (kind == platform::PathKind::kRegular &&
        QFileInfo(path).size() > qint64(platform::kMaxOwnFileSize)) {
      too_large_ = true;
      return;
    }
    settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
  }

  std::optional<std::string> ListValueAsText(const std::string& key) const {
    const std::size_t slash = key.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    std::string text;
    if (platform::ReadRegularFile(path_, &text)) return std::nullopt;
    return RawIniValue(text, std::string_view(key).substr(0, slash),
                       std::string_view(key).substr(slash + 1));
  }

  const std::string path_;
  std::unique_ptr<QSettings> settings_;
  bool too_large_ = false;
};

}  // namespace

std::unique_ptr<Store> OpenIniStore(const std::string& path) {
  return std::make_unique<IniStore>(path);
}

Store& UserStore() {
  static IniStore store(platform::ConfigHome() + "/" + platform::kAppTitle + "/" +
                        platform::kAppTitle + ".ini");
  return store;
}

bool StoreIsAvailable() { return true; }

}  // namespace vellorin::settings
