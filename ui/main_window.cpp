/*
 * Turns the window's clicks into a choice of folder, the options dialog or one index run, and
 * leads closing, cancelling and the run's end into Unload. Load fills the controls and comes
 * before Show. OnOk locks the controls, stores the mask history, gathers the inputs and hands them
 * to an IndexThread, whose callbacks come back on the UI thread to the labels and message boxes.
 * running_ and unloaded_ gate the events, so where they are set matters.
 */
#include "ui/main_window.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "engine/index_run.h"
#include "engine/messages.h"
#include "platform/app_info.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/number_format.h"
#include "settings/settings.h"
#include "ui/index_thread.h"
#include "ui/options_window.h"
#include "ui/start_folder.h"
#include "ui/text_elide.h"
#include "ui/window_design.h"

namespace vellorin::ui {

namespace {

// The current-object line keeps this far from the window's edges.
constexpr int kMarginTwips = 120;

// The controls a run disables, in this order, and the buttons it hides.
constexpr ControlId kRunDisables[] = {kBrowseButton, kFilesOption, kFoldersOption, kMaskCombo,
                                      kRecursiveCheck};
constexpr ControlId kRunHides[] = {kOkButton, kCancelButton, kOptionsButton};

// An empty folder still gets the separator, so the caption then starts with " - ".
std::string Caption(const std::string& folder_shown) {
  return folder_shown + " - " + platform::kAppTitle;
}

}  // namespace

MainWindow::MainWindow(ProgramContext& context, ViewFactory& views)
    : context_(context), views_(views) {
  view_ = views.MakeView(MainWindowDesign(), *this, nullptr);
  factor_ = LayOut(MainWindowDesign(), *view_);
  view_->SetFocus(kFolderEdit);
}

// state_ is declared after run_ and so is destroyed before it, while the run still refers to it.
// Waiting here keeps the thread from using a dead member.
MainWindow::~MainWindow() {
  if (run_) run_->Stop();
}

void MainWindow::Load(const std::string& command_line) {
  view_->SetText(kObjectLabel, "");
  context_.menu.update_command();
  if (!command_line.empty()) {
    const StartFolder start = FolderOfCommandLine(
        command_line, [this](const std::string& path) { return IsDirectory(path); });
    SetFolder(start.folder);
    if (start.can_be_valid && IsDirectory(folder_)) {
      view_->SetEnabled(kOkButton, true);
    } else {
      // Before the window shows, so the message has no owner.
      view_->Ask({"Недопустимая папка!", platform::kAppTitle, MessageIcon::kCritical});
    }
  }
  const std::vector<std::string> masks = settings::LoadMaskHistory(*context_.store);
  if (!masks.empty()) view_->SetItems(kMaskCombo, masks);
  view_->SelectItem(kMaskCombo, 0);
}

void MainWindow::Show() {
  view_->Show();
  // As Load left it, rather than the whole text selected as a first focus.
  view_->SetCaret(kFolderEdit, CountCodePoints(view_->Text(kFolderEdit)));
}

// folder_ keeps the native bytes for the file system, while the controls get the display form. The
// caret counts code points, not bytes: after "Песни" it stands at 5, though the UTF-8 text takes
// 10 bytes.
void MainWindow::SetFolder(const std::string& folder) {
  folder_ = folder;
  const std::string shown = platform::NativeToDisplay(folder);
  view_->SetText(kFolderEdit, shown);
  view_->SetCaret(kFolderEdit, CountCodePoints(shown));
  view_->SetTitle(Caption(shown));
}

bool MainWindow::IsDirectory(const std::string& path) const {
  return engine::IsFolder(*context_.fs, path);
}

void MainWindow::OnClick(ControlId control) {
  // Nothing here sets running_ back to false, so a window starts at most one run. OnClose skips
  // this check, so the close box still works during a run.
  if (unloaded_ || running_) return;
  switch (control) {
    case kBrowseButton:
      OnBrowse();
      break;
    case kOkButton:
      OnOk();
      break;
    case kCancelButton:
      Unload();
      break;
    case kOptionsButton:
      Options().RunModal();
      if (options_->Unloaded()) options_.reset();
      break;
    default:
      break;
  }
}

void MainWindow::OnClose() { Unload(); }

void MainWindow::OnBrowse() {
  const std::optional<std::string> chosen = view_->PickFolder(
      "Выберите папку для индексирования", IsDirectory(folder_) ? folder_ : std::string());
  // Cancelling leaves the folder, OK and the focus alone. A chosen path that is not a directory is
  // still shown, but disables OK.
  if (!chosen || chosen->empty()) return;
  SetFolder(*chosen);
  const bool ok = IsDirectory(folder_);
  view_->SetEnabled(kOkButton, ok);
  // Enter then starts the run rather than opening the picker again.
  if (ok) view_->SetFocus(kOkButton);
}

void MainWindow::ShowRunning() {
  view_->SetBusy(true);
  for (const ControlId id : kRunDisables) view_->SetEnabled(id, false);
  // The focus leaves the buttons before they hide, for the field, which
  // shows no selection during the run.
  view_->SetFocus(kFolderEdit);
  view_->SetCaret(kFolderEdit, CountCodePoints(view_->Text(kFolderEdit)));
  for (const ControlId id : kRunHides) view_->SetVisible(id, false);
  view_->SetVisible(kStatusLabel, true);
  view_->SetVisible(kObjectLabel, true);
}

engine::RunInputs MainWindow::GatherInputs() {
  engine::RunInputs inputs;
  inputs.folder = folder_;
  inputs.mode = view_->GetCheck(kFoldersOption) == Check::kChecked
                    ? engine::IndexMode::kFoldersOnly
                    : engine::IndexMode::kFilesByMask;
  inputs.mask = view_->Text(kMaskCombo);
  inputs.recursive = view_->GetCheck(kRecursiveCheck) == Check::kChecked;
  // Options() loads the hidden window if needed, so its fields can be read; it stays loaded during
  // the run, and Unload then stores them.
  const settings::IndexOptions options = Options().Fields();
  inputs.file_pattern = options.file;
  inputs.ask_overwrite = options.ask != 0;
  inputs.template_text = options.templ;
  return inputs;
}

void MainWindow::OnOk() {
  // Set before anything that can open a box, so that a click delivered meanwhile cannot start a
  // second run.
  running_ = true;
  ShowRunning();
  const std::string mask = view_->Text(kMaskCombo);
  // A failed save is reported and the run still starts. The mask in use goes to the front:
  // choosing C from A, B, C, D, E stores C, A, B, D, E.
  NoteStoreResult(context_, *view_,
                  settings::SaveMaskHistory(*context_.store, mask, view_->Items(kMaskCombo)),
                  "список масок");
  engine::RunServices services;
  services.fs = context_.fs;
  services.clock = context_.clock;
  services.group_separator = platform::LocaleGroupSeparator();
  RunDisplay display{
      .status = [this](const std::string& text) { view_->SetText(kStatusLabel, text); },
      .current_object = [this](const std::string& text) { ShowCurrentObject(text); },
      .ask = [this](const Message& message) { return view_->Ask(message); },
      .default_pointer = [this] { view_->SetBusy(false); },
      .ended = [this](engine::IndexOutcome) { Unload(); },
  };
  try {
    // The controls are read on the UI thread, before the run's thread exists. If the constructor
    // throws, run_ stays null and Unload skips stopping it.
    run_ = std::make_unique<IndexThread>(engine::MakeRunOptions(GatherInputs()), state_, services,
                                         *view_, std::move(display), context_.start_thread);
  } catch (const std::system_error&) {
    NoRunThread();
  } catch (const std::bad_alloc&) {
    NoRunThread();
  }
}

void MainWindow::NoRunThread() {
  view_->Ask(BoxOf(engine::NoRunThread()));
  Unload();
}

OptionsWindow& MainWindow::Options() {
  if (!options_ || options_->Unloaded()) {
    options_ = std::make_unique<OptionsWindow>(context_, views_, *view_);
    options_->Load();
  }
  return *options_;
}

bool MainWindow::OptionsLoaded() const { return options_ && !options_->Unloaded(); }

void MainWindow::Unload() {
  if (unloaded_) return;
  // Set first, so that a close arriving during the steps below returns at once.
  unloaded_ = true;
  // The run winds down while the options are stored.
  if (run_) run_->RequestStop();
  if (options_) options_->Unload();
  if (run_) run_->Stop();
  // Follows the options' unload, so that the values it stored are part of the sync.
  context_.store->Sync();
  view_->Quit();
}

void MainWindow::ShowCurrentObject(const std::string& text) {
  const WindowDesign& design = MainWindowDesign();
  const int margin = ToPixels(kMarginTwips, 0, factor_).width;
  const int window_width = ToPixels(design.client_width, design.client_height, factor_).width;
  // At factor 1.0 the margin is 120 / 15 = 8 pixels, so a 312-pixel window leaves 296, or 74
  // characters of 4 pixels.
  const int room = std::max(0, window_width - 2 * margin);
  const auto width = [this](const std::string& t) {
    return view_->MeasureText(kObjectLabel, t).width;
  };
  const std::string shown = ElideMiddle(text, room, width);
  const PixelSize size = view_->MeasureText(kObjectLabel, shown);
  const PixelRect place = ToPixels(design.controls[kObjectLabel].rect, factor_);
  const int h = std::max(place.height, size.height);
  const int centre_x = place.left + place.width / 2;
  const int centre_y = place.top + place.height / 2;
  // A 296-pixel label in that window gets the upper bound 312 - 8 - 296 = 8 and starts at the
  // margin. The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // does not allow.
  const int x = std::clamp(centre_x - size.width / 2, margin,
                           std::max(margin, window_width - margin - size.width));
  view_->SetGeometry(kObjectLabel, {x, centre_y - h / 2, size.width, h});
  view_->SetText(kObjectLabel, shown);
}

}  // namespace vellorin::ui
