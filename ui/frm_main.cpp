/*
 * Builds the main window from a table of twips and carries it from start to the end of the
 * program. Load takes the command line and the stored masks, and SetFolder keeps the folder's
 * bytes, the text field and the caption in step. OK locks the inputs, gathers them with the fields
 * of frmOptions and hands them to engine::CreateIndex, with host_ as the link back to the progress
 * line. The end of that run, Cancel, Esc and the close box all lead to Unload, which ends the
 * program.
 */
#include "ui/frm_main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "engine/index_run.h"
#include "platform/app_info.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/number_format.h"
#include "settings/settings.h"
#include "shell/registry.h"
#include "ui/controls.h"
#include "ui/frm_options.h"
#include "ui/picture.h"
#include "ui/window_host.h"

namespace vellorin::ui {

namespace {

// Shared by the layout table and ShowCurrentObject, so the line stays centred on the place the
// layout gave it.
constexpr Twips kIndObjRect{1335, 3240, 1905, 195};
constexpr int kMarginTwips = 120;

QString Title() { return QString::fromUtf8(platform::kAppTitle); }

QString Display(const std::string& native) {
  return QString::fromStdString(platform::NativeToDisplay(native));
}

}  // namespace

// Qt::CustomizeWindowHint turns off the default title bar buttons, so the window gets only those
// named here and has none to minimise or maximise it.
frmMain::frmMain(WindowContext& context)
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      context_(context) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(Title());

  Image1 = Make<Picture>(this, "Image1", QStringLiteral(":/vellorin/icons/folder.svg"));
  Label1 = MakeLabel(this, "Label1", tr("Создать индекс для папки:"), 255);
  txtDir = Make<QLineEdit>(this, "txtDir");
  txtDir->setReadOnly(true);
  // A line edit paints its background with the Base colour. Giving it the Button colour makes the
  // field look locked, though its text can still be selected and copied.
  QPalette button_face = txtDir->palette();
  button_face.setColor(QPalette::Base, button_face.color(QPalette::Button));
  txtDir->setPalette(button_face);
  cmdBrowse = Make<QPushButton>(this, "cmdBrowse", QStringLiteral("..."));
  optIdx[0] = Make<QRadioButton>(this, "optIdx0", tr("Индексировать файлы по маске:"));
  // Radio buttons with the same parent exclude each other, so checking one clears the other
  // without further code.
  optIdx[0]->setChecked(true);
  cmbMask = Make<QComboBox>(this, "cmbMask");
  cmbMask->setEditable(true);
  // Enter neither adds the typed mask to the list nor completes it from the
  // list: the mask is taken exactly as typed, letter case included.
  cmbMask->setInsertPolicy(QComboBox::NoInsert);
  cmbMask->setCompleter(nullptr);
  cmbMask->addItems({QStringLiteral("*.*"), QStringLiteral("*.mp3"), QStringLiteral("*.avi")});
  optIdx[1] = Make<QRadioButton>(this, "optIdx1", tr("Индексировать только папки"));
  Image2 = Make<Picture>(this, "Image2", QStringLiteral(":/vellorin/icons/subfolders.svg"));
  chkSubfolder = Make<QCheckBox>(this, "chkSubfolder", tr("Рекурсивный перебор подпапок"));
  Frame1 = Make<QFrame>(this, "Frame1");
  Frame1->setFrameShape(QFrame::HLine);
  Frame1->setFrameShadow(QFrame::Sunken);
  lblWait = MakeLabel(this, "lblWait", tr("Производится индексирование папки, ждите..."), 255);
  // The label overlaps the row of buttons (it spans 2880 to 3135, they start at 3000), so it may
  // show only once cmdOK_Click has hidden them.
  lblWait->hide();
  cmdOptions = Make<QPushButton>(this, "cmdOptions", tr("Настройки"));
  cmdCancel = Make<QPushButton>(this, "cmdCancel", tr("Отмена"));
  cmdOK = Make<QPushButton>(this, "cmdOK", tr("OK"));
  cmdOK->setDefault(true);
  // Stays off until Load or cmdBrowse_Click has found that the folder is a directory.
  cmdOK->setEnabled(false);
  // Laid out while empty: the label takes the size of its text when shown.
  lblIndObj = MakeLabel(this, "lblIndObj", QString(), 195);
  lblIndObj->setAlignment(Qt::AlignCenter);
  lblIndObj->hide();

  // Twips are 1/1440 inch, so at 96 dpi 15 of them make a pixel and the client area is 312 by 237
  // before factor_ is applied. Each rectangle is left, top, width, height.
  layout_.client_width = 4680;
  layout_.client_height = 3555;
  layout_.controls = {
      {Image1, {120, 120, 240, 240}},
      {Label1, {480, 120, 3615, 255}},
      {txtDir, {120, 480, 3975, 285}},
      {cmdBrowse, {4200, 480, 300, 300}},
      {optIdx[0], {120, 1080, 3015, 255}},
      {cmbMask, {3120, 1080, 1335, 315}},
      {optIdx[1], {120, 1560, 4335, 255}},
      {Image2, {120, 2160, 240, 240}},
      {chkSubfolder, {600, 2160, 3855, 255}},
      {Frame1, {0, 2640, 4695, 120}},
      {lblWait, {120, 2880, 4335, 255}},
      {cmdOptions, {120, 3000, 1455, 375}},
      {cmdCancel, {1800, 3000, 1335, 375}},
      {cmdOK, {3240, 3000, 1335, 375}},
      {lblIndObj, kIndObjRect},
  };
  factor_ = FitFactor(layout_);
  ApplyLayout(*this, layout_, factor_);
  // Set only after the layout, so this text has no part in the fit. Load clears it again.
  lblIndObj->setText(QStringLiteral("file_name_or-dir-name.mp3"));

  // Each call links just two widgets, so the calls must follow the chain, each starting where the
  // last one ended. Without them Qt would use the order of creation.
  setTabOrder(txtDir, cmbMask);
  setTabOrder(cmbMask, chkSubfolder);
  setTabOrder(chkSubfolder, cmdOK);
  setTabOrder(cmdOK, cmdCancel);
  setTabOrder(cmdCancel, cmdOptions);
  setTabOrder(cmdOptions, optIdx[0]);
  setTabOrder(optIdx[0], optIdx[1]);
  setTabOrder(optIdx[1], cmdBrowse);
  txtDir->setFocus();

  // host_ refers to this window and to lblWait. As a member it is destroyed before the QDialog
  // base deletes the child widgets, so both outlive it.
  host_ = std::make_unique<WindowHost>(
      *this, *lblWait, [this](const QString& text) { ShowCurrentObject(text); },
      [this](QWidget* owner, const QString& text, int flags, const QString& caption) {
        return context_.services.message_box(owner, text, flags, caption);
      });

  connect(cmdBrowse, &QPushButton::clicked, this, &frmMain::cmdBrowse_Click);
  connect(cmdOK, &QPushButton::clicked, this, &frmMain::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &frmMain::cmdCancel_Click);
  connect(cmdOptions, &QPushButton::clicked, this, &frmMain::cmdOptions_Click);
}

// Defined here because the header only declares WindowHost, and unique_ptr needs the full type to
// delete it.
frmMain::~frmMain() = default;

void frmMain::MoveToScreenCentre() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The frame includes the title bar and borders, and move() takes the frame's corner too, so the
  // whole window is centred and not just its client area.
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void frmMain::Load(const std::string& command_line) {
  lblIndObj->clear();
  shell::UpdateMenuCommand();
  CmdLineFolder = command_line;
  if (!CmdLineFolder.empty()) {
    // Each quote comes off on its own: "/music/a b" in quotes becomes /music/a b, and a single
    // leading quote is dropped as well. A text of one quote is empty after the first step, hence
    // the second check before back(), and the empty result skips MakeAbsolute.
    if (CmdLineFolder.front() == '"') CmdLineFolder.erase(0, 1);
    if (!CmdLineFolder.empty() && CmdLineFolder.back() == '"') CmdLineFolder.pop_back();
    SetFolder(CmdLineFolder.empty() ? CmdLineFolder : platform::MakeAbsolute(CmdLineFolder));
    if (FolderIsDirectory()) {
      cmdOK->setEnabled(true);
    } else {
      // Before the window shows, so the message has no owner.
      context_.services.message_box(nullptr, tr("Недопустимая папка!"), kMbCritical, Title());
    }
  }
  const std::vector<std::string> masks = settings::LoadMaskHistory(*context_.store);
  // With no stored masks the three entries from the constructor stay; otherwise the stored ones
  // replace them all.
  if (!masks.empty()) {
    cmbMask->clear();
    for (const std::string& mask : masks) cmbMask->addItem(QString::fromStdString(mask));
  }
  cmbMask->setCurrentIndex(0);
}

void frmMain::SetFolder(const std::string& folder) {
  // The native bytes are kept apart from the shown text, and the directory check and the index run
  // use them, so a name that cannot be displayed exactly is still found.
  folder_ = folder;
  const QString shown = Display(folder);
  txtDir->setText(shown);
  txtDir->setCursorPosition(static_cast<int>(shown.size()));
  setWindowTitle(shown + QStringLiteral(" - ") + Title());
}

// A path whose attributes cannot be read counts as no directory, just as a plain file does.
bool frmMain::FolderIsDirectory() const {
  const platform::Attributes attributes = context_.fs->GetAttributes(folder_);
  return !attributes.error && (attributes.bits & platform::kAttrDirectory) != 0;
}

void frmMain::cmdBrowse_Click() {
  const QString chosen =
      context_.services.browse_for_folder(this, tr("Выберите папку для индексирования"));
  // Cancelling keeps the earlier folder and leaves cmdOK as it was.
  if (chosen.isEmpty()) return;
  // QFile::encodeName gives the bytes the file system uses, the form folder_ holds.
  SetFolder(QFile::encodeName(chosen).toStdString());
  // Set either way, so a choice that is no directory also turns off a button that was on.
  cmdOK->setEnabled(FolderIsDirectory());
}

void frmMain::cmdOK_Click() {
  host_->SetBusy(true);
  for (QWidget* input :
       std::initializer_list<QWidget*>{cmdBrowse, optIdx[0], optIdx[1], cmbMask, chkSubfolder}) {
    input->setEnabled(false);
  }
  cmdOK->hide();
  // While cmdCancel is hidden, reject() does nothing, so Esc has no effect during the run.
  cmdCancel->hide();
  cmdOptions->hide();
  lblWait->show();
  lblIndObj->show();
  host_->YieldNow();

  std::vector<std::string> list;
  // A typed mask is not among the items, because the combo box inserts none; it is therefore
  // passed separately as mask.
  for (int i = 0; i < cmbMask->count(); ++i) list.push_back(cmbMask->itemText(i).toStdString());
  const std::string mask = cmbMask->currentText().toStdString();
  // Saved before the run, so the history does not depend on how the run ends. The run goes on
  // whatever the store's result.
  NoteStoreResult(context_, this, settings::SaveMaskHistory(*context_.store, mask, list));

  engine::RunInputs inputs;
  inputs.folder = folder_;
  inputs.mode =
      optIdx[1]->isChecked() ? engine::IndexMode::kFoldersOnly : engine::IndexMode::kFilesByMask;
  inputs.mask = mask;
  inputs.recursive = chkSubfolder->isChecked();
  // Options() loads frmOptions hidden when it is not loaded, so the run has its fields even if the
  // user never opened that window.
  const settings::IndexOptions options = Options().Fields();
  inputs.file_pattern = options.file;
  inputs.ask_overwrite = options.ask != 0;
  inputs.template_text = options.templ;

  engine::RunServices services;
  // The services hold plain pointers; host_ and the file system must stay alive until CreateIndex
  // returns.
  services.host = host_.get();
  services.fs = context_.fs;
  services.clock = &platform::SystemClock();
  services.group_separator = platform::LocaleGroupSeparator();
  services.read_ahead_threads = context_.read_ahead_threads;
  engine::CreateIndex(inputs, state_, services);
  Unload();
}

void frmMain::cmdCancel_Click() { Unload(); }

void frmMain::cmdOptions_Click() { Options().exec(); }

frmOptions& frmMain::Options() {
  if (options_ == nullptr) {
    // The window is the parent, so a frmOptions still loaded at the end is deleted with it.
    options_ = new frmOptions(context_, this);
    connect(options_, &frmOptions::unloaded, this, [this] {
      // The pointer is cleared at once, so the next Options() builds a new window. Deletion waits
      // for the event loop, because the object is still in the middle of emitting this signal.
      frmOptions* unloaded = options_;
      options_ = nullptr;
      unloaded->deleteLater();
    });
    options_->Load();
  }
  return *options_;
}

bool frmMain::OptionsLoaded() const { return options_ != nullptr; }

void frmMain::Unload() {
  if (options_ != nullptr) options_->Unload();
  context_.services.end_program();
}

void frmMain::closeEvent(QCloseEvent* event) {
  Unload();
  event->accept();
}

void frmMain::setVisible(bool visible) {
  QDialog::setVisible(visible);
  // Must follow the base call: showing the dialog can give the field focus and select its text,
  // and setting the caret drops that selection.
  if (visible) txtDir->setCursorPosition(static_cast<int>(txtDir->text().size()));
}

// Replaces QDialog::reject, which would hide the window without going through Unload.
void frmMain::reject() {
  if (!cmdCancel->isHidden() && cmdCancel->isEnabled()) cmdCancel->click();
}

void frmMain::ShowCurrentObject(const QString& text) {
  const QFontMetrics fm(lblIndObj->font());
  const int margin = ToPixels(kMarginTwips, 0, factor_).width();
  // The margin is kept on both sides: at 312 pixels wide with a margin of 8, the text has 296.
  const int room = std::max(0, width() - 2 * margin);
  // A label needs the width of the text's bounding box, which can be a pixel
  // more than its advance; elide with that pixel to spare.
  const QString shown = fm.size(0, text).width() <= room
                            ? text
                            : fm.elidedText(text, Qt::ElideMiddle, std::max(0, room - 1));
  const QRect design = ToPixels(kIndObjRect, factor_);
  const int w = fm.size(0, shown).width();
  const int h = std::max(design.height(), fm.height());
  // With the same numbers and a design centre of 152, a text 280 wide starts at 152 - 140 = 12.
  // One 296 wide would start at 4 and is moved to 8. The inner max keeps the upper bound from
  // falling below the lower one, which std::clamp requires.
  const int x =
      std::clamp(design.center().x() - w / 2, margin, std::max(margin, width() - margin - w));
  lblIndObj->setGeometry(x, design.center().y() - h / 2, w, h);
  lblIndObj->setText(shown);
}

}  // namespace vellorin::ui
