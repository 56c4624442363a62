#include "ui/options_window.h"

#include <algorithm>

#include "platform/app_info.h"
#include "settings/template_presets.h"
#include "ui/text_elide.h"
#include "ui/window_design.h"

namespace vellorin::ui {

namespace {

// Any stored number other than 1 or 2 shows as unchecked, and AskOf then saves it as 0.
Check CheckOf(int ask) {
  switch (ask) {
    case 1:
      return Check::kChecked;
    case 2:
      return Check::kGrayed;
    default:
      return Check::kUnchecked;
  }
}

int AskOf(Check check) {
  switch (check) {
    case Check::kChecked:
      return 1;
    case Check::kGrayed:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

const char kFieldsHelp[] =
    "В строках, которые повторяются для каждого файла или папки (с %0 или с полем), "
    "можно использовать поля записи:\r\n"
    "%{name} - имя файла или папки\r\n"
    "%{dir} - папка, в которой он лежит, относительно индексируемой\r\n"
    "%{ext} - расширение имени без точки\r\n"
    "%{path} - путь, как в %0\r\n"
    "%{size} - размер файла в байтах\r\n"
    "%{date} - дата изменения, ДД.ММ.ГГГГ\r\n"
    "%{time} - время изменения, ЧЧ:ММ:СС\r\n"
    "\r\n"
    "Фильтр после черты готовит значение для формата: |html (веб-страница), "
    "|csv (таблица, разделитель \";\"), |json. Например: %{path|csv};%{size}\r\n"
    "|human - размер для человека: %{size|human} даёт 512 байт, 1,5 МБ\r\n"
    "\r\n"
    "Параметр в скобках берёт фильтр так же: %{1|html} - имя папки для веб-страницы, "
    "%{8|human} - общий размер\r\n"
    "\r\n"
    "Несколько масок разделяются знаком \";\": *.mp3;*.flac";

// The length is counted in code points. An empty result tells Load to leave the design's text in
// the field.
std::string CaptionForField(const std::string& caption) {
  return CountCodePoints(caption) <= kMenuNameMaxLength ? caption : std::string();
}

OptionsWindow::OptionsWindow(ProgramContext& context, ViewFactory& views, WindowView& owner)
    : context_(context), owner_(owner) {
  view_ = views.MakeView(OptionsWindowDesign(), *this, &owner);
  factor_ = LayOut(OptionsWindowDesign(), *view_);
  // Must be set before Load, which passes the current fields as the defaults for values not in the
  // store.
  SetTemplate(settings::DefaultTemplate());
  view_->SetFocus(kFileEdit);
}

void OptionsWindow::SetTemplate(const std::string& text) {
  loaded_template_ = text;
  view_->SetText(kTemplateEdit, text);
}

settings::IndexOptions OptionsWindow::Fields() const {
  settings::IndexOptions options;
  options.file = view_->Text(kFileEdit);
  options.ask = AskOf(view_->GetCheck(kAskCheck));
  // A toolkit's editor may fold lone CRs and LFs into its own line breaks; an
  // untouched template keeps the stored text exactly.
  options.templ = view_->TextEdited(kTemplateEdit) ? view_->Text(kTemplateEdit) : loaded_template_;
  return options;
}

void OptionsWindow::Load() {
  const settings::IndexOptions stored = settings::LoadIndexOptions(*context_.store, Fields());
  view_->SetText(kFileEdit, stored.file);
  ask_grayed_ = stored.ask == 2;
  view_->SetCheck(kAskCheck, CheckOf(stored.ask));
  SetTemplate(stored.templ);
  const std::string caption = CaptionForField(context_.menu.caption());
  if (!caption.empty()) view_->SetText(kMenuNameEdit, caption);
  view_->SetCaret(kFileEdit, 0);
}

void OptionsWindow::Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  const bool stored = settings::SaveIndexOptions(*context_.store, Fields());
  NoteStoreResult(context_, view_->Visible() ? *view_ : owner_, stored, "параметры индекса");
  view_->Hide();
}

void OptionsWindow::RunModal() {
  view_->SetCaret(kFileEdit, 0);
  view_->RunModal();
}

void OptionsWindow::Tell(bool ok, const char* success, const char* failure) {
  view_->Ask({ok ? success : failure, platform::kAppTitle,
              ok ? MessageIcon::kExclamation : MessageIcon::kCritical});
}

void OptionsWindow::OnClick(ControlId control) {
  switch (control) {
    case kAddButton:
      Tell(context_.menu.create(view_->Text(kMenuNameEdit)),
           "Пункт в контекстном меню папок создан/обновлен успешно.",
           "Не удалось создать или обновить пункт в контекстном меню папок.");
      break;
    case kRemoveButton:
      Tell(context_.menu.remove(), "Пункт в контекстном меню папок успешно удален.",
           "Не удалось удалить пункт в контекстном меню папок.");
      break;
    case kAddressLink:
      view_->OpenAddress(MakerAddress());
      break;
    case kFieldsHelpLink:
      view_->Ask({.text = kFieldsHelp,
                  .caption = "Vellorin - Поля и фильтры",
                  .icon = MessageIcon::kInformation,
                  .blanks_only = true});
      break;
    case kAskCheck:
      // A grayed box (a stored "2") takes the two states of a click from then on.
      if (ask_grayed_) {
        ask_grayed_ = false;
        view_->SetCheck(kAskCheck, Check::kChecked);
      }
      break;
    default:
      if (control >= kPresetFirst && control < kPresetFirst + kPresetCount) {
        UsePreset(control - kPresetFirst);
      }
      break;
  }
}

void OptionsWindow::UsePreset(int index) {
  const std::vector<settings::TemplatePreset> presets = settings::TemplatePresets();
  const settings::TemplatePreset& preset = presets.at(static_cast<std::size_t>(index));
  const std::string current = Fields().templ;
  const bool a_sample = std::any_of(presets.begin(), presets.end(),
                                    [&](const auto& sample) { return sample.text == current; });
  if (!current.empty() && !a_sample &&
      view_->Ask({"Заменить шаблон образцом «" + preset.name +
                      "»? Текст, который сейчас в поле шаблона, будет потерян.",
                  platform::kAppTitle, MessageIcon::kQuestion, MessageButtons::kYesNo, 1}) !=
          Answer::kYes)
    return;
  SetTemplate(preset.text);
  view_->SetText(kFileEdit, settings::WithExtension(view_->Text(kFileEdit), preset.extension));
}

void OptionsWindow::OnClose() { Unload(); }

}  // namespace vellorin::ui
