// Thunar keeps all custom actions in one XML file. The parser only finds
// where our action stands; the text itself is cut and spliced, so every
// other action, comment, blank and declaration stays exactly as it was.
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <map>
#include <set>
#include <vector>

#include "shell/menu_mirrors.h"

namespace vellorin::shell {

namespace {

constexpr char kUniqueId[] = "vellorin-index";

struct Span {
  qsizetype begin = 0, end = 0;
};

// Where things stand in an actions file, in characters of its text.
struct Layout {
  std::vector<Span> ours;         // our <action> elements
  qsizetype root_end = -1;        // where "</actions>" starts
  bool root_self_closed = false;  // "<actions/>": root_end is where "/>" starts
};

// The reader's offsets point just past the token read (and past the "<" of
// the next one after text), so a tag's start is found back from its end.
bool FindLayout(const QString& text, Layout* layout) {
  QXmlStreamReader reader(text);
  int depth = 0;
  qsizetype root_start_end = -1;  // just past the root's start tag
  Span action;
  bool in_action = false;
  QString element, unique_id;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    const qsizetype after = reader.characterOffset();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (depth == 1) {
        if (reader.name() != QLatin1String("actions")) return false;
        root_start_end = after;
      }
      if (depth == 2 && reader.name() == QLatin1String("action")) {
        in_action = true;
        action.begin = text.lastIndexOf(QLatin1Char('<'), after - 1);
        unique_id.clear();
        if (action.begin < 0 || !text.mid(action.begin).startsWith(QLatin1String("<action")))
          return false;
      }
      if (depth == 3) element = reader.name().toString();
    } else if (token == QXmlStreamReader::Characters) {
      if (in_action && depth == 3 && element == QLatin1String("unique-id"))
        unique_id += reader.text();
    } else if (token == QXmlStreamReader::EndElement) {
      if (depth == 2 && in_action) {
        action.end = after;
        if (unique_id.trimmed() == QLatin1String(kUniqueId)) layout->ours.push_back(action);
        in_action = false;
      }
      if (depth == 1) {
        layout->root_self_closed = after == root_start_end;
        layout->root_end =
            layout->root_self_closed ? after - 2 : text.lastIndexOf(QLatin1Char('<'), after - 1);
        const QLatin1String expected(layout->root_self_closed ? "/>" : "</actions");
        if (layout->root_end < 0 || !text.mid(layout->root_end).startsWith(expected)) return false;
      }
      if (depth == 3) element.clear();
      --depth;
    }
  }
  return !reader.hasError() && layout->root_end >= 0;
}

// span widened to whole lines when nothing else stands on them.
Span WholeLines(const QString& text, Span span) {
  qsizetype begin = span.begin;
  while (begin > 0 && (text[begin - 1] == QLatin1Char(' ') || text[begin - 1] == QLatin1Char('\t')))
    --begin;
  qsizetype end = span.end;
  while (end < text.size() && (text[end] == QLatin1Char(' ') || text[end] == QLatin1Char('\t')))
    ++end;
  const bool line_start = begin == 0 || text[begin - 1] == QLatin1Char('\n');
  if (line_start && end < text.size() && text[end] == QLatin1Char('\n'))
    return Span{begin, end + 1};
  return span;
}

// An action as Thunar shows and runs it.
struct ActionFields {
  std::map<QString, QString> fields;      // non-empty texts and the flags, by element
  QString name, description;              // the untranslated ones
  std::set<QString> names, descriptions;  // these and every translation
};

// The fields that hold a text (the others are flags such as <directories/>).
bool IsTextField(const QString& element) {
  for (const char* text_field : {"icon", "patterns", "range", "command", "submenu"})
    if (element == QLatin1String(text_field)) return true;
  return false;
}

// The actions of text other than ours, in order; nullopt when text cannot be
// parsed.
std::optional<std::vector<ActionFields>> OtherActions(const std::string& text) {
  QXmlStreamReader reader(QString::fromStdString(text));
  std::vector<ActionFields> actions;
  ActionFields action;
  QString unique_id;
  int depth = 0;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (depth == 1 && reader.name() != QLatin1String("actions")) return std::nullopt;
      if (depth == 2) {
        action = ActionFields{};
        unique_id.clear();
      }
      if (depth != 3) continue;
      const QString element = reader.name().toString();
      const bool translated = reader.attributes().hasAttribute(QLatin1String("xml:lang"));
      const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
      --depth;  // readElementText has read the end tag
      const bool is_name = element == QLatin1String("name");
      if (is_name || element == QLatin1String("description")) {
        (is_name ? action.names : action.descriptions).insert(value);
        if (!translated) (is_name ? action.name : action.description) = value;
      } else if (element == QLatin1String("unique-id")) {
        unique_id = value.trimmed();
      } else if (!translated && (!value.isEmpty() || !IsTextField(element))) {
        action.fields[element] = value;  // an empty text field is as good as none
      }
    } else if (token == QXmlStreamReader::EndElement) {
      if (depth == 2 && unique_id != QLatin1String(kUniqueId)) {
        action.names.insert(action.name);
        action.descriptions.insert(action.description);
        actions.push_back(action);
      }
      --depth;
    }
  }
  if (reader.hasError()) return std::nullopt;
  return actions;
}

QString ActionText(const ThunarAction& ours) {
  QString out;
  QXmlStreamWriter writer(&out);
  const auto field = [&writer](const char* name, const std::string& value) {
    writer.writeCharacters(QStringLiteral("\n\t"));
    writer.writeTextElement(QLatin1String(name), QString::fromStdString(value));
  };
  writer.writeStartElement(QStringLiteral("action"));
  field("icon", ours.icon);
  field("name", ours.name);
  field("submenu", "");
  field("unique-id", kUniqueId);
  field("command", ours.command);
  field("description", ours.description);
  field("range", "1-1");
  field("patterns", "*");
  writer.writeCharacters(QStringLiteral("\n\t"));
  writer.writeEmptyElement(QStringLiteral("directories"));
  writer.writeCharacters(QStringLiteral("\n"));
  writer.writeEndElement();
  return out + QLatin1Char('\n');
}

}  // namespace

bool HasOnlySeedActions(const std::string& seed, const std::string& current) {
  const std::optional<std::vector<ActionFields>> from = OtherActions(seed);
  const std::optional<std::vector<ActionFields>> now = OtherActions(current);
  if (!from || !now || from->size() != now->size()) return false;
  for (std::size_t i = 0; i < from->size(); ++i) {
    const ActionFields &a = (*from)[i], &b = (*now)[i];
    if (a.fields != b.fields || !a.names.count(b.name) || !a.descriptions.count(b.description))
      return false;
  }
  return true;
}

std::optional<std::string> MergeThunarActions(const std::string& existing,
                                              const std::optional<ThunarAction>& ours,
                                              bool* changed) {
  QString text = QString::fromStdString(existing);
  if (text.toStdString() != existing) return std::nullopt;  // not UTF-8: not ours to rewrite
  Layout layout;
  if (!FindLayout(text, &layout)) return std::nullopt;
  *changed = ours.has_value() || !layout.ours.empty();

  qsizetype insert_at = layout.root_end;
  QString insert;
  if (ours) {
    insert = ActionText(*ours);
    if (layout.root_self_closed) {
      insert = QStringLiteral(">\n") + insert + QStringLiteral("</actions");
      text.remove(insert_at, 1);  // the "/" of "/>"
    } else if (insert_at > 0 && text[insert_at - 1] != QLatin1Char('\n')) {
      insert.prepend(QLatin1Char('\n'));
    }
  }
  // From the back, so that earlier offsets stay valid.
  bool inserted = false;
  for (auto span = layout.ours.rbegin(); span != layout.ours.rend(); ++span) {
    if (!inserted && span->begin < insert_at) {
      text.insert(insert_at, insert);
      inserted = true;
    }
    const Span lines = WholeLines(text, *span);
    text.remove(lines.begin, lines.end - lines.begin);
  }
  if (!inserted) text.insert(insert_at, insert);
  return text.toStdString();
}

}  // namespace vellorin::shell
