// Thunar keeps all custom actions in one XML file: ours is merged in token by
// token, so every other action, comment and declaration stays as it was.
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <set>

#include "shell/menu_mirrors.h"

namespace vellorin::shell {

namespace {

constexpr char kUniqueId[] = "vellorin-index";

// The positions (in document order, from 0) of the <action> elements under
// the root that carry our unique-id; false when the text is not an actions file.
bool FindOurActions(const QString& text, std::set<int>* ours) {
  QXmlStreamReader reader(text);
  int depth = 0, action = -1;
  bool in_action = false;
  QString element, unique_id;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement:
        ++depth;
        if (depth == 1 && reader.name() != QLatin1String("actions")) return false;
        if (depth == 2 && reader.name() == QLatin1String("action")) {
          ++action;
          in_action = true;
          unique_id.clear();
        }
        if (depth == 3) element = reader.name().toString();
        break;
      case QXmlStreamReader::Characters:
        if (in_action && depth == 3 && element == QLatin1String("unique-id")) unique_id += reader.text();
        break;
      case QXmlStreamReader::EndElement:
        if (depth == 2 && in_action) {
          if (unique_id.trimmed() == QLatin1String(kUniqueId)) ours->insert(action);
          in_action = false;
        }
        if (depth == 3) element.clear();
        --depth;
        break;
      default:
        break;
    }
  }
  return !reader.hasError();
}

void WriteAction(QXmlStreamWriter& writer, const ThunarAction& ours) {
  const auto field = [&writer](const char* name, const std::string& value) {
    writer.writeCharacters(QStringLiteral("\n\t\t"));
    writer.writeTextElement(QLatin1String(name), QString::fromStdString(value));
  };
  writer.writeCharacters(QStringLiteral("\t"));
  writer.writeStartElement(QStringLiteral("action"));
  field("icon", ours.icon);
  field("name", ours.name);
  field("submenu", "");
  field("unique-id", kUniqueId);
  field("command", ours.command);
  field("description", ours.name);
  field("range", "1-1");
  field("patterns", "*");
  writer.writeCharacters(QStringLiteral("\n\t\t"));
  writer.writeEmptyElement(QStringLiteral("directories"));
  writer.writeCharacters(QStringLiteral("\n\t"));
  writer.writeEndElement();
  writer.writeCharacters(QStringLiteral("\n"));
}

}  // namespace

std::optional<std::string> MergeThunarActions(const std::string& existing, const std::optional<ThunarAction>& ours,
                                              bool* changed) {
  const QString text = QString::fromStdString(existing);
  std::set<int> found;
  if (!FindOurActions(text, &found)) return std::nullopt;
  *changed = ours.has_value() || !found.empty();

  QString merged;
  QXmlStreamWriter writer(&merged);
  QXmlStreamReader reader(text);
  int depth = 0, action = -1, skip_depth = 0;
  bool drop_blank = false;  // the line break after a removed action goes with it
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (depth == 2 && reader.name() == QLatin1String("action") && found.count(++action)) skip_depth = depth;
    }
    if (token == QXmlStreamReader::EndElement) {
      if (depth == 1 && ours) WriteAction(writer, *ours);
      --depth;
    }
    if (skip_depth) {
      if (token == QXmlStreamReader::EndElement && depth < skip_depth) {
        skip_depth = 0;
        drop_blank = true;
      }
      continue;
    }
    if (drop_blank && token == QXmlStreamReader::Characters && reader.isWhitespace()) {
      drop_blank = false;
      continue;
    }
    drop_blank = false;
    writer.writeCurrentToken(reader);
  }
  if (reader.hasError()) return std::nullopt;
  if (!merged.endsWith(QLatin1Char('\n'))) merged += QLatin1Char('\n');
  return merged.toStdString();
}

}  // namespace vellorin::shell
