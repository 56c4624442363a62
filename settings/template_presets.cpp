#include "settings/template_presets.h"

#include "platform/encoding.h"
#include "settings/settings.h"

namespace vellorin::settings {

namespace {

std::string CsvTable() {
  return "Имя;Папка;Размер;Дата\r\n"
         "%{name|csv};%{dir|csv};%{size};%{date}";
}

std::string WebPage() {
  // A "%" in the page would start a parameter: the style has none. Names
  // keep every blank and line break (pre-wrap, their CR and LF written as
  // references by |html) and break anywhere rather than widen the page; the
  // numbers and times never break.
  return "<!DOCTYPE html>\r\n"
         "<html lang=\"ru\">\r\n"
         "<head>\r\n"
         "<meta charset=\"" +
         platform::SystemEncodingName() +
         "\">\r\n"
         "<title>Индекс для \"%{1|html}\"</title>\r\n"
         "<style>body{font-family:sans-serif}h1{font-size:1.5em}"
         "h1,td{white-space:pre-wrap;overflow-wrap:anywhere}"
         "table{border-collapse:collapse}"
         "td,th{border:1px solid #999;padding:2px 6px;text-align:left;vertical-align:top}"
         "td.n{text-align:right}td.n,td.t{white-space:nowrap}</style>\r\n"
         "</head>\r\n"
         "<body>\r\n"
         "<h1>Индекс для \"%{1|html}\"</h1>\r\n"
         "<table>\r\n"
         "<tr><th>Имя</th><th>Папка</th><th>Размер</th><th>Байт</th><th>Дата</th>"
         "<th>Время</th></tr>\r\n"
         "<tr><td>%{name|html}</td><td>%{dir|html}</td><td class=\"n\">%{size|human}</td>"
         "<td class=\"n\">%{size}</td><td class=\"t\">%{date}</td><td class=\"t\">%{time}</td>"
         "</tr>\r\n"
         "</table>\r\n"
         "<p>Количество: %9, общий размер: %{8|human} (%8)</p>\r\n"
         "<p>Индекс создан %2.%3.%5 в %7</p>\r\n"
         "</body>\r\n"
         "</html>";
}

std::string Markdown() {
  return "# Индекс для \"%1\"\r\n"
         "\r\n"
         "| Имя | Папка | Размер | Дата |\r\n"
         "|---|---|--:|---|\r\n"
         "| %{name} | %{dir} | %{size} | %{date} |\r\n"
         "\r\n"
         "Общий размер: %8, количество: %9";
}

}  // namespace

std::vector<TemplatePreset> TemplatePresets() {
  return {{"Стандартный", DefaultTemplate(), ".txt"},
          {"Таблица CSV", CsvTable(), ".csv"},
          {"Страница HTML", WebPage(), ".html"},
          {"Markdown", Markdown(), ".md"}};
}

std::string WithExtension(std::string_view pattern, std::string_view extension) {
  const std::size_t name_start = pattern.find_last_of("/\\") + 1;  // npos + 1 is 0
  const std::size_t dot = pattern.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot > name_start;
  std::string out(has_extension ? pattern.substr(0, dot) : pattern);
  out += extension;
  return out;
}

}  // namespace vellorin::settings
