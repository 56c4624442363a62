/*
 * Builds the options window, moves the index options between its fields and the settings store,
 * and changes the folder context menu on request. The constructor fills the controls with
 * defaults, Load puts the stored values over them, and Unload saves the fields once, hides the
 * window and emits unloaded. Fields reads the controls for both directions, as fallback values for
 * Load and as the data to save. The template is held both in the editor and in loaded_template_,
 * so that an unedited one is saved unchanged. The menu buttons act at once, outside this cycle.
 */
#include "ui/frm_options.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include "ui/window_services.h"
#include "platform/app_info.h"
#include "shell/registry.h"
#include "ui/click_label.h"
#include "ui/controls.h"
#include "ui/picture.h"
#include "vellorin_build_config.h"

namespace vellorin::ui {

namespace {

// The legend, as the window lists it: name, text, top and height in twips.
struct LegendLine {
  const char* name;
  const char* text;
  // Measured from the top of the legend's frame, since the labels are children of Frame4.
  int top;
  int height;
};

// With 120 twips on each side, the width of 2655 fills the frame's 2895.
constexpr int kLegendLeft = 120;
constexpr int kLegendWidth = 2655;
constexpr int kMenuNameMaxLength = 127;

// Texts are marked here for translation and translated where they are shown.
const std::array<LegendLine, 11> kLegend = {{
    {"Label10",
     QT_TRANSLATE_NOOP("vellorin::ui::frmOptions",
                       "Эти параметры можно использовать только в полях \"Шаблон файла "
                       "индекса\" и \"Имя файла индекса\":"),
     360, 855},
    {"Label14", QT_TRANSLATE_NOOP("vellorin::ui::frmOptions", "%0 - имя индексируемого объекта"),
     1320, 255},
    {"Label5",
     QT_TRANSLATE_NOOP("vellorin::ui::frmOptions", "%1 - имя папки, для которой создается индекс"),
     1680, 375},
    {"Label6", QT_TRANSLATE_NOOP("vellorin::ui::frmOptions", "%2 - сегодняшнее число 01...31"),
     2160, 255},
    {"Label7", QT_TRANSLATE_NOOP("vellorin::ui::frmOptions", "%3 - текущий месяц 01...12"), 2520,
     255},
    {"Label8", QT_TRANSLATE_NOOP("vellorin::ui::frmOptions", "%4 - текущий год, 2 цифры"), 2880,
     255},
    {"Label9", QT_TRANSLATE_NOOP("vellorin::ui::frmOptions", "%5 - текущий год, 4 цифры"), 3240,
     255},
    {"Label3", QT_TRANSLATE_NOOP("vellorin::ui::frmOptions", "%6 - текущее время, ЧЧ:ММ"), 3600,
     255},
    {"Label13", QT_TRANSLATE_NOOP("vellorin::ui::frmOptions", "%7 - текущее время, ЧЧ:ММ:СС"), 3960,
     255},
    {"Label15",
     QT_TRANSLATE_NOOP("vellorin::ui::frmOptions",
                       "%8 - суммарный размер проиндексированных файлов"),
     4320, 375},
    {"Label11", QT_TRANSLATE_NOOP("vellorin::ui::frmOptions", "%9 - количество файлов/папок"), 4800,
     255},
}};

QString Title() { return QString::fromUtf8(platform::kAppTitle); }

// The reverse of the mapping in Load. The grayed state becomes 2, so a stored 2 survives loading
// and saving as long as nobody clicks the box.
int AskState(Qt::CheckState state) {
  switch (state) {
    case Qt::Checked:
      return 1;
    case Qt::PartiallyChecked:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

// The owner is also the Qt parent, and Unload uses it for messages while this window is hidden.
// The flags leave just a title and a close box.
frmOptions::frmOptions(WindowContext& context, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      context_(context) {
  setObjectName(QStringLiteral("frmOptions"));
  setWindowTitle(tr("Vellorin - Настройки"));

  // Each control is created as a child of its frame, so its position in the layout table below
  // counts from the frame's corner.
  Frame3 = Make<QGroupBox>(this, "Frame3", tr("Имя файла индекса"));
  Image1 = Make<Picture>(Frame3, "Image1", QStringLiteral(":/vellorin/icons/file.svg"));
  Label4 = MakeLabel(Frame3, "Label4", tr("При создании индекса файл будет называться:"), 255);
  txtFile = Make<QLineEdit>(Frame3, "txtFile", QString::fromUtf8(settings::kDefaultFilePattern));
  chkAsk = Make<QCheckBox>(Frame3, "chkAsk", tr("Спрашивать о перезаписи файла, если существует"));

  Frame1 = Make<QGroupBox>(this, "Frame1", tr("Шаблон файла индекса"));
  Image2 = Make<Picture>(Frame1, "Image2", QStringLiteral(":/vellorin/icons/template.svg"));
  Label1 = MakeLabel(Frame1, "Label1",
                     tr("При создании индекса в файл будет записана информация в соответствии с "
                        "этим шаблоном:"),
                     495);
  txtTmpl = Make<QPlainTextEdit>(Frame1, "txtTmpl");
  txtTmpl->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtTmpl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtTmpl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to the next control instead of typing a tab character into the template.
  txtTmpl->setTabChangesFocus(true);
  // Also sets loaded_template_, which Fields returns for an unedited template. Load calls Fields
  // before it has read anything, so the default must be in place by then.
  SetTemplate(settings::DefaultTemplate());

  Frame2 = Make<QGroupBox>(this, "Frame2", tr("Интеграция"));
  Image3 = Make<Picture>(Frame2, "Image3", QStringLiteral(":/vellorin/icons/menu.svg"));
  Label2 = MakeLabel(Frame2, "Label2", tr("Название пункта меню:"), 255);
  txtMenuName = Make<QLineEdit>(Frame2, "txtMenuName", tr("Создать Индекс"));
  // The limit also applies to setText, so a longer caption read in Load is cut.
  txtMenuName->setMaxLength(kMenuNameMaxLength);
  cmdAdd =
      Make<QPushButton>(Frame2, "cmdAdd", tr("Создать/обновить пункт в контекстном меню папок"));
  cmdDel = Make<QPushButton>(Frame2, "cmdDel", tr("Убрать пункт из контекстного меню папок"));
  // The window has no default button: Enter in a field must not change the
  // context menu.
  cmdAdd->setAutoDefault(false);
  cmdDel->setAutoDefault(false);

  Frame4 = Make<QGroupBox>(this, "Frame4", tr("Легенда"));
  for (std::size_t i = 0; i < kLegend.size(); ++i) {
    legend[i] = MakeLabel(Frame4, kLegend[i].name, tr(kLegend[i].text), kLegend[i].height);
  }

  Frame5 = Make<QGroupBox>(this, "Frame5", tr("Автор"));
  Image4 = Make<Picture>(Frame5, "Image4", QStringLiteral(":/vellorin/icons/author.svg"));
  Label12 =
      MakeLabel(Frame5, "Label12", tr("© %1").arg(QString::fromUtf8(settings::kMakerName)), 255);
  Label12->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // Keeps the bare address for lblURL_Click; the label shows it inside brackets.
  lblURL_Tag = QString::fromUtf8(settings::kMakerUrl);
  lblURL = Make<ClickLabel>(Frame5, "lblURL", QStringLiteral("[ %1 ]").arg(lblURL_Tag));
  // Keeps Qt from reading the address as rich text.
  lblURL->setTextFormat(Qt::PlainText);
  lblURL->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  lblURL->setCursor(Qt::PointingHandCursor);
  // The palette is copied, changed and set back. Taking the theme's own link color keeps the text
  // readable in dark themes.
  QPalette link = lblURL->palette();
  link.setColor(QPalette::WindowText, link.color(QPalette::Link));
  lblURL->setPalette(link);
  QFont underlined = lblURL->font();
  underlined.setUnderline(true);
  lblURL->setFont(underlined);

  // Sizes are in twips, 1440 to the inch, so 8895 by 7020 is 593 by 468 pixels at 96 dpi.
  // Rectangles are left, top, width and height: Frame4 starts at 5880, is 2895 wide and ends at
  // 8775, 120 short of the right edge. A control that is moved or resized must still fit its
  // frame.
  layout_.client_width = 8895;
  layout_.client_height = 7020;
  layout_.controls = {
      {Frame3, {120, 120, 5535, 1695}},      {Image1, {120, 360, 240, 240}},
      {Label4, {480, 360, 4815, 255}},       {txtFile, {120, 720, 5295, 285}},
      {chkAsk, {120, 1200, 5295, 255}},      {Frame1, {120, 2040, 5535, 2655}},
      {Image2, {120, 360, 240, 240}},        {Label1, {480, 360, 4935, 495}},
      {txtTmpl, {120, 960, 5295, 1455}},     {Frame2, {120, 4920, 5535, 1935}},
      {Image3, {120, 360, 240, 240}},        {Label2, {480, 360, 1935, 255}},
      {txtMenuName, {2520, 360, 2895, 285}}, {cmdAdd, {120, 960, 5295, 375}},
      {cmdDel, {120, 1440, 5295, 375}},      {Frame4, {5880, 120, 2895, 5295}},
      {Frame5, {5880, 5640, 2895, 1215}},    {Image4, {120, 360, 240, 240}},
      {Label12, {120, 360, 2655, 255}},      {lblURL, {240, 720, 2415, 255}},
  };
  for (std::size_t i = 0; i < kLegend.size(); ++i) {
    // Takes the position from the same table row that gave the label its text and height.
    layout_.controls.push_back(
        {legend[i], {kLegendLeft, kLegend[i].top, kLegendWidth, kLegend[i].height}});
  }
  // The list must be complete here, since both calls work from it.
  factor_ = FitFactor(layout_);
  ApplyLayout(*this, layout_, factor_);

  // Each call links one pair, so the second control of a call is the first of the next. Tab goes
  // through txtFile, cmdDel, cmdAdd, txtMenuName, txtTmpl and chkAsk, which is not their order on
  // screen.
  setTabOrder(txtFile, cmdDel);
  setTabOrder(cmdDel, cmdAdd);
  setTabOrder(cmdAdd, txtMenuName);
  setTabOrder(txtMenuName, txtTmpl);
  setTabOrder(txtTmpl, chkAsk);
  txtFile->setFocus();

  connect(cmdAdd, &QPushButton::clicked, this, &frmOptions::cmdAdd_Click);
  connect(cmdDel, &QPushButton::clicked, this, &frmOptions::cmdDel_Click);
  connect(lblURL, &ClickLabel::clicked, this, &frmOptions::lblURL_Click);
  // A grayed box (a stored "2") takes the two states of a click from then on.
  connect(chkAsk, &QCheckBox::clicked, this, [this] {
    // Load turns on the third state only for a stored 2, so this runs on the first click after
    // such a load. Setting the state in code does not emit clicked, so the handler is not entered
    // again.
    if (chkAsk->isTristate()) {
      chkAsk->setTristate(false);
      chkAsk->setCheckState(Qt::Checked);
    }
  });
}

// Keeps the exact text aside and shows a copy with single line feeds: "a\\r\\nb" is kept as it is
// and shown as "a\\nb". The modified flag is cleared last, so from then on it stands for edits by
// the user, which Fields relies on.
void frmOptions::SetTemplate(const std::string& text) {
  loaded_template_ = text;
  txtTmpl->setPlainText(
      QString::fromStdString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  txtTmpl->document()->setModified(false);
}

// Only reads the controls and does not touch the store. An edited template gets its line breaks
// back as CR LF pairs, while an unedited one comes from loaded_template_.
settings::IndexOptions frmOptions::Fields() const {
  settings::IndexOptions options;
  options.file = txtFile->text().toStdString();
  options.ask = AskState(chkAsk->checkState());
  // The editor folds lone CRs and LFs and no-break spaces into its own line
  // breaks and blanks; an untouched template keeps the stored text exactly.
  options.templ =
      txtTmpl->document()->isModified()
          ? txtTmpl->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")).toStdString()
          : loaded_template_;
  return options;
}

void frmOptions::Load() {
  // The current field values go in as the fallback, so Load should run before the user has changed
  // anything.
  const settings::IndexOptions stored = settings::LoadIndexOptions(*context_.store, Fields());
  txtFile->setText(QString::fromStdString(stored.file));
  // The third state is allowed only for a stored 2; otherwise clicks would cycle through gray.
  // Values other than 1 and 2 show as unchecked and are saved as 0.
  chkAsk->setTristate(stored.ask == 2);
  chkAsk->setCheckState(stored.ask == 1   ? Qt::Checked
                        : stored.ask == 2 ? Qt::PartiallyChecked
                                          : Qt::Unchecked);
  SetTemplate(stored.templ);
  // The caption comes from the context menu entry, not from the settings. Without an entry it is
  // empty and the field keeps its default name.
  const std::string caption = shell::GetMenuItemName();
  if (!caption.empty()) txtMenuName->setText(QString::fromStdString(caption));
}

void frmOptions::Unload() {
  // The window can be unloaded directly or by its close box. The flag is set before the work, so a
  // repeated call neither saves nor signals twice.
  if (unloaded_) return;
  unloaded_ = true;
  const bool stored = settings::SaveIndexOptions(*context_.store, Fields());
  // Visibility must be asked before hide(). A hidden options window cannot carry a message, so the
  // parent does.
  NoteStoreResult(context_, isVisible() ? this : parentWidget(), stored);
  hide();
  // When called from closeEvent, this object is still used after the signal, so a slot must not
  // delete it at once.
  emit unloaded();
}

// Replaces QDialog's handler, which closes through reject(), empty here. done() ends the modal
// loop after the values have been saved.
void frmOptions::closeEvent(QCloseEvent* event) {
  Unload();
  event->accept();
  done(QDialog::Rejected);
}

// QDialog calls this for Esc. Being empty, it makes Esc leave the window open, and closing goes
// through closeEvent.
void frmOptions::reject() {}

// Showing and hiding both pass through here. Each time the window appears, the caret goes to the
// start of the file name, so a long pattern shows its beginning.
void frmOptions::setVisible(bool visible) {
  QDialog::setVisible(visible);
  if (visible) txtFile->setCursorPosition(0);
}

// Expects a literal marked with QT_TR_NOOP, because the translation is looked up here by the
// source text.
void frmOptions::ShowMessage(const char* text, int flags) {
  context_.services.message_box(this, tr(text), flags, Title());
}

void frmOptions::cmdAdd_Click() {
  // One call both creates and updates the entry, with the name as it stands in the field. The
  // change takes effect at once and does not wait for the window to close.
  if (shell::CreateMenuItem(txtMenuName->text().toStdString())) {
    ShowMessage(QT_TR_NOOP("Пункт в контекстном меню папок создан/обновлен успешно."),
                kMbExclamation);
  } else {
    ShowMessage(QT_TR_NOOP("Не удалось создать или обновить пункт в контекстном меню папок."),
                kMbCritical);
  }
}

void frmOptions::cmdDel_Click() {
  // The name stays in txtMenuName, so the entry can be created again with the same text.
  if (shell::RemoveMenuItem()) {
    ShowMessage(QT_TR_NOOP("Пункт в контекстном меню папок успешно удален."), kMbExclamation);
  } else {
    ShowMessage(QT_TR_NOOP("Не удалось удалить пункт в контекстном меню папок."), kMbCritical);
  }
}

void frmOptions::lblURL_Click() { context_.services.open_url(QUrl(lblURL_Tag)); }

}  // namespace vellorin::ui
