/*
 * Builds a Qt dialog from a window design and translates between the window logic's terms and
 * Qt's. The constructor makes one widget per designed control, in the design's order, so a
 * ControlId indexes both `design_.controls` and `controls_`. Callers then measure, place and fill
 * the controls through the view, while clicks and the close box go back to them through
 * WindowEvents. Messages, folder picking, opening addresses and ending the program are handed to
 * WindowServices.
 */
#include "ui/qt/qt_window_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <algorithm>
#include <map>

#include "ui/qt/click_label.h"
#include "ui/qt/picture.h"
#include "ui/qt/text_fit.h"

namespace vellorin::ui {

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.width, r.height); }

// The UTF-16 index of a text's code point number position.
int Utf16Index(const QString& text, int position) {
  // A surrogate pair advances the index by two: in "a😀b" position 2 gives index 3. A position past
  // the end stops at the text's length, and zero or less gives 0.
  int index = 0;
  for (int i = 0; i < position && index < text.size(); ++i) {
    index += text.at(index).isHighSurrogate() && index + 1 < text.size() ? 2 : 1;
  }
  return index;
}

Qt::WindowFlags FlagsOf(WindowKind kind) {
  // CustomizeWindowHint drops Qt's default title bar buttons, so what is listed here is all that
  // is asked for: a title and a close box, with no minimise or maximise button.
  const Qt::WindowFlags close_box_only =
      Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  return kind == WindowKind::kMain ? Qt::Window | Qt::WindowSystemMenuHint | close_box_only
                                   : Qt::Dialog | close_box_only;
}

QLabel* MakeLabel(const ControlDesign& c, QWidget* parent) {
  QLabel* label = c.kind == ControlKind::kLink ? new ClickLabel(parent) : new QLabel(parent);
  // Keeps Qt from guessing that a caption is rich text; a "<" in it is shown as it stands.
  label->setTextFormat(Qt::PlainText);
  label->setText(Q(c.caption));
  label->setWordWrap(c.wrap);
  label->setAlignment(c.centred ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// A label in the link colour, underlined, with the hand cursor.
ClickLabel* MakeLink(const ControlDesign& c, QWidget* parent) {
  // The cast holds because MakeLabel creates a ClickLabel for kLink, the one kind for which Make
  // calls this function.
  auto* link = static_cast<ClickLabel*>(MakeLabel(c, parent));
  link->setCursor(Qt::PointingHandCursor);
  QPalette palette = link->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
  link->setPalette(palette);
  QFont underlined = link->font();
  underlined.setUnderline(true);
  link->setFont(underlined);
  return link;
}

// A one-line field; a read-only one on the button face, as the design has it.
QLineEdit* MakeEdit(const ControlDesign& c, QWidget* parent) {
  auto* edit = new QLineEdit(Q(c.caption), parent);
  // A length of zero or less sets no limit here, and Qt's default applies.
  if (c.max_length > 0) edit->setMaxLength(c.max_length);
  if (c.kind == ControlKind::kReadOnlyEdit) {
    edit->setReadOnly(true);
    QPalette button_face = edit->palette();
    button_face.setColor(QPalette::Base, button_face.color(QPalette::Button));
    edit->setPalette(button_face);
  }
  return edit;
}

QPlainTextEdit* MakeMultiLineEdit(QWidget* parent) {
  auto* edit = new QPlainTextEdit(parent);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  // With both bars always there, the room for text does not change with its length.
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to the next control instead of entering a tab character, so the keyboard can
  // leave the field.
  edit->setTabChangesFocus(true);
  return edit;
}

QComboBox* MakeComboBox(const ControlDesign& c, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  // Enter neither adds the typed text to the list nor completes it from
  // the list: the text is taken exactly as typed, letter case included.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  for (const std::string& item : c.items) combo->addItem(Q(item));
  return combo;
}

// A push button, an option button or a check box, checked as designed.
QAbstractButton* MakeButton(const ControlDesign& c, QWidget* parent) {
  QAbstractButton* button = nullptr;
  if (c.kind == ControlKind::kButton) {
    button = new QPushButton(Q(c.caption), parent);
  } else if (c.kind == ControlKind::kOptionButton) {
    button = new QRadioButton(Q(c.caption), parent);
  } else {
    button = new QCheckBox(Q(c.caption), parent);
  }
  // A push button is not checkable by default, so Qt ignores this call for it.
  button->setChecked(c.checked);
  return button;
}

QFrame* MakeSeparator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

// The owner becomes the Qt parent, or there is none when it is null. `events` is called on clicks
// and on closing, so it must outlive the view.
QtWindowView::QtWindowView(const WindowDesign& design, WindowEvents& events,
                           const WindowServices& services, QtWindowView* owner)
    : QDialog(owner, FlagsOf(design.kind)), design_(design), events_(events), services_(services) {
  setObjectName(QString::fromLatin1(design.object_name));
  setWindowTitle(Q(design.caption));
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The controls inside take the focus, never the area itself.
  scroll_->setFocusPolicy(Qt::NoFocus);
  // The client widget keeps the size that Place gives it instead of following the viewport, which
  // is what makes a clipped window scroll.
  scroll_->setWidgetResizable(false);
  scroll_->viewport()->setBackgroundRole(QPalette::Window);
  client_ = new QWidget;
  client_->setObjectName(QStringLiteral("client"));
  scroll_->setWidget(client_);
  // Comes last, because the controls are created as children of `client_`.
  Build();
}

QWidget* QtWindowView::Make(ControlId id) {
  const ControlDesign& c = design_.controls[id];
  // A parent is looked up among the controls already built, so the design must list a group before
  // the controls inside it.
  QWidget* parent = c.parent == kNoParent ? client_ : controls_[c.parent];
  switch (c.kind) {
    case ControlKind::kPicture:
      return new Picture(QStringLiteral(":/vellorin/icons/%1.svg").arg(QLatin1String(c.icon)),
                         parent);
    case ControlKind::kLabel:
      return MakeLabel(c, parent);
    case ControlKind::kLink: {
      ClickLabel* link = MakeLink(c, parent);
      connect(link, &ClickLabel::clicked, this, [this, id] { events_.OnClick(id); });
      return link;
    }
    case ControlKind::kEdit:
    case ControlKind::kReadOnlyEdit:
      return MakeEdit(c, parent);
    case ControlKind::kMultiLineEdit:
      return MakeMultiLineEdit(parent);
    case ControlKind::kComboBox:
      return MakeComboBox(c, parent);
    case ControlKind::kButton:
    case ControlKind::kOptionButton:
    case ControlKind::kCheckBox: {
      QAbstractButton* button = MakeButton(c, parent);
      // Qt emits clicked for a user's click and for click(), not for setChecked, so SetCheck does
      // not call back into the logic.
      connect(button, &QAbstractButton::clicked, this, [this, id] { events_.OnClick(id); });
      return button;
    }
    case ControlKind::kSeparator:
      return MakeSeparator(parent);
    case ControlKind::kGroupBox:
      return new QGroupBox(Q(c.caption), parent);
  }
  // A kind that matches no case still yields a widget, which keeps `controls_` in step with the
  // design's indexes.
  return new QWidget(parent);
}

// Creates the widgets in design order, then chains the tab stops. Whether the design has a default
// button must be known before the first push button is set up, hence the separate pass at the
// start.
void QtWindowView::Build() {
  bool has_default = false;
  for (const ControlDesign& c : design_.controls) has_default |= c.role == ControlRole::kDefault;
  std::map<int, QWidget*> tab_order;
  for (std::size_t i = 0; i < design_.controls.size(); ++i) {
    const ControlDesign& c = design_.controls[i];
    QWidget* w = Make(static_cast<ControlId>(i));
    w->setObjectName(QString::fromLatin1(c.object_name));
    w->setHidden(!c.visible);
    w->setEnabled(c.enabled);
    if (auto* push = qobject_cast<QPushButton*>(w)) {
      push->setDefault(c.role == ControlRole::kDefault);
      // Without a default button Enter in a field clicks nothing.
      if (!has_default) push->setAutoDefault(false);
    }
    // The map sorts by tab index, whatever the order of creation: stops 3, 1, 2 are chained as 1,
    // 2, 3. Of two controls with the same index the first is kept and the other stays out of the
    // chain.
    if (c.tab_index != kNoTabStop) tab_order.emplace(c.tab_index, w);
    // eventFilter casts what it watches to one of these two types, so a new type added here needs
    // a branch there as well.
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) w->installEventFilter(this);
    controls_.push_back(w);
  }
  QWidget* previous = nullptr;
  for (const auto& [index, w] : tab_order) {
    if (previous != nullptr) setTabOrder(previous, w);
    previous = w;
  }
}

bool QtWindowView::TextFits(ControlId control, const PixelRect& r) {
  QWidget* w = controls_[control];
  // The rectangle is tried on the real widget, which is left there; Place or SetGeometry has to
  // set the final position afterwards.
  w->setGeometry(ToQRect(r));
  return ui::TextFits(*w);
}

PixelSize QtWindowView::MeasureText(ControlId control, const std::string& text) {
  // A label needs the width of the text's bounding box, which can be a pixel
  // more than its advance.
  const QSize size = QFontMetrics(controls_[control]->font()).size(0, Q(text));
  return {size.width(), size.height()};
}

PixelSize QtWindowView::AvailableClientArea() {
  const QScreen* screen =
      parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  // Without a screen the area is 1,048,576 pixels each way, large enough that a window of ordinary
  // size is not clipped.
  if (screen == nullptr) return {1 << 20, 1 << 20};
  const QSize area = screen->availableGeometry().size();
  // The frame the window manager adds: as measured once shown, else the
  // style's title bar and a border on each side.
  QSize frame = frameGeometry().size() - geometry().size();
  if (!isVisible() || frame.isEmpty()) {
    // With a style border of 4 and a title bar of 24, `border` is 6 and the frame takes 12 pixels
    // of width and 36 of height.
    const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) + 2;
    frame = QSize(2 * border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border);
  }
  return {area.width() - frame.width(), area.height() - frame.height()};
}

// Applies a finished layout, whose rectangles must be in the design's control order and no more
// numerous than the controls.
void QtWindowView::Place(const WindowPlacement& placement) {
  for (std::size_t i = 0; i < placement.controls.size(); ++i) {
    controls_[i]->setGeometry(ToQRect(placement.controls[i]));
  }
  client_->setFixedSize(placement.client.width, placement.client.height);
  // A clipped side scrolls; its bar takes room beside the other side, which
  // grows by it while the screen has the room.
  const PixelSize available = AvailableClientArea();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  int width = placement.viewport.width;
  int height = placement.viewport.height;
  // The width is settled first, and the next test uses the grown value. For a client of 400 by 600
  // in a viewport of 400 by 500 with a 16 pixel bar, the width becomes 416 when the screen allows
  // it; the client then fits across, and the height stays 500.
  if (height < placement.client.height) width = std::min(width + bar, available.width);
  if (width < placement.client.width) height = std::min(height + bar, available.height);
  setFixedSize(width, height);
  // No layout manages the scroll area, so it has to be sized along with the window.
  scroll_->setGeometry(0, 0, width, height);
}

void QtWindowView::SetGeometry(ControlId control, const PixelRect& r) {
  controls_[control]->setGeometry(ToQRect(r));
}

void QtWindowView::SetTitle(const std::string& text) { setWindowTitle(Q(text)); }

// Text set by the program counts as unedited, so TextEdited reports what the user changed since
// the last call. A control without text is left alone.
void QtWindowView::SetText(ControlId control, const std::string& text) {
  QWidget* w = controls_[control];
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(Q(text));
    edit->setModified(false);
  } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
    // The editor works with LF line ends, and Text turns them back: "a\r\nb" is held as "a\nb" and
    // read as "a\r\nb". A lone LF also comes back as CR LF, so a caller that needs the original
    // bytes has to keep them and ask TextEdited.
    multi->setPlainText(Q(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    multi->document()->setModified(false);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // Changes the typed text and leaves the list of items as it is.
    combo->setEditText(Q(text));
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(Q(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(Q(text));
  } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
    box->setTitle(Q(text));
  }
}

// Reads back what SetText can set, with CR LF line ends for a multi-line field. A control of
// another kind gives an empty string.
std::string QtWindowView::Text(ControlId control) const {
  QWidget* w = controls_[control];
  QString text;
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    text = edit->text();
  } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
    text = multi->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    text = combo->currentText();
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    text = label->text();
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    text = button->text();
  } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
    text = box->title();
  }
  return text.toStdString();
}

// Edits are tracked for one-line and multi-line fields; a combo box gives false even after typing.
bool QtWindowView::TextEdited(ControlId control) const {
  QWidget* w = controls_[control];
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->isModified();
  if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) return multi->document()->isModified();
  return false;
}

void QtWindowView::SetEnabled(ControlId control, bool enabled) {
  controls_[control]->setEnabled(enabled);
}

void QtWindowView::SetVisible(ControlId control, bool visible) {
  controls_[control]->setHidden(!visible);
}

void QtWindowView::SetCheck(ControlId control, Check check) {
  QWidget* w = controls_[control];
  if (auto* box = qobject_cast<QCheckBox*>(w)) {
    // The third state is switched on for a grayed box alone. Setting a tick or no tick later makes
    // the box two-state again, so clicks from there on do not lead to gray.
    box->setTristate(check == Check::kGrayed);
    box->setCheckState(check == Check::kChecked  ? Qt::Checked
                       : check == Check::kGrayed ? Qt::PartiallyChecked
                                                 : Qt::Unchecked);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    // An option button has no grayed state, so kGrayed leaves it unchecked.
    button->setChecked(check == Check::kChecked);
  }
}

Check QtWindowView::GetCheck(ControlId control) const {
  QWidget* w = controls_[control];
  if (auto* box = qobject_cast<QCheckBox*>(w)) {
    switch (box->checkState()) {
      case Qt::Checked:
        return Check::kChecked;
      case Qt::PartiallyChecked:
        return Check::kGrayed;
      default:
        return Check::kUnchecked;
    }
  }
  // A control that is not a button at all reads as unchecked.
  const auto* button = qobject_cast<QAbstractButton*>(w);
  return button != nullptr && button->isChecked() ? Check::kChecked : Check::kUnchecked;
}

// The id must belong to a combo box, since the cast is not checked. Emptying and refilling the
// list can also change the text in the field, so set the text after the items.
void QtWindowView::SetItems(ControlId control, const std::vector<std::string>& items) {
  auto* combo = static_cast<QComboBox*>(controls_[control]);
  combo->clear();
  for (const std::string& item : items) combo->addItem(Q(item));
}

std::vector<std::string> QtWindowView::Items(ControlId control) const {
  const auto* combo = static_cast<QComboBox*>(controls_[control]);
  std::vector<std::string> items;
  for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
  return items;
}

// An index of -1 leaves no item selected.
void QtWindowView::SelectItem(ControlId control, int index) {
  static_cast<QComboBox*>(controls_[control])->setCurrentIndex(index);
}

void QtWindowView::SetFocus(ControlId control) {
  controls_[control]->setFocus(Qt::OtherFocusReason);
}

void QtWindowView::SetCaret(ControlId control, int position) {
  if (auto* edit = qobject_cast<QLineEdit*>(controls_[control])) {
    // The position counts characters as the logic does, while Qt counts UTF-16 units, so the two
    // differ after a character outside the basic plane.
    edit->setCursorPosition(Utf16Index(edit->text(), position));
  }
}

void QtWindowView::SetBusy(bool busy) {
  if (busy) {
    // Set on the window, so a control with a cursor of its own, such as a link's hand, keeps
    // showing that one.
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

// Centres a main window on the primary screen each time it is shown; the place of a dialog is left
// to Qt.
void QtWindowView::Show() {
  if (design_.kind == WindowKind::kMain) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      // move() positions the window's frame, not its client area, so the frame's corner is the
      // right value to pass.
      move(frame.topLeft());
    }
  }
  show();
  activateWindow();
  raise();
}

// Blocks in a nested event loop until the dialog is finished, which Hide does.
void QtWindowView::RunModal() { exec(); }

// done() also ends a loop started by RunModal. It does not pass through reject(), so hiding the
// window presses no cancel button.
void QtWindowView::Hide() { done(QDialog::Rejected); }

bool QtWindowView::Visible() const { return isVisible(); }

void QtWindowView::Quit() {
  hide();
  services_.quit();
}

Answer QtWindowView::Ask(const Message& message) {
  // A hidden window cannot serve as the message's owner, so the message is then asked without one.
  return services_.ask(isVisible() ? this : nullptr, message);
}

std::optional<std::string> QtWindowView::PickFolder(const std::string& prompt,
                                                    const std::string& start) {
  return services_.pick_folder(this, prompt, start);
}

void QtWindowView::OpenAddress(const std::string& url) { services_.open_address(url); }

void QtWindowView::Post(std::function<void()> task) {
  // The task runs later, from the event loop of the view's thread, even when another thread posts
  // it. If the view is destroyed first, Qt drops the task.
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void QtWindowView::setVisible(bool visible) {
  // A dialog gives its focus field a tab-style focus when it shows, which
  // selects a line edit's whole text; the caret stays where the logic put it.
  auto* edit = visible ? qobject_cast<QLineEdit*>(focusWidget()) : nullptr;
  // Read before the dialog shows, because selecting the whole text moves the caret. Setting the
  // position again afterwards also clears the selection.
  const int position = edit != nullptr ? edit->cursorPosition() : 0;
  QDialog::setVisible(visible);
  if (edit != nullptr && edit->hasSelectedText()) edit->setCursorPosition(position);
}

// The event is not passed to QDialog, whose handler would call reject() and so press the cancel
// button.
void QtWindowView::closeEvent(QCloseEvent* event) {
  // The logic hides the window or ends the program.
  event->ignore();
  events_.OnClose();
}

// Shows a field's text as its tooltip when the field is too narrow for all of it. Build installs
// this filter on line edits and combo boxes alone, so a field that is no combo box can be cast to
// QLineEdit.
bool QtWindowView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QDialog::eventFilter(watched, event);
  auto* field = static_cast<QWidget*>(watched);
  if (WholeTextShows(*field)) {
    QToolTip::hideText();
    event->ignore();
  } else {
    const auto* combo = qobject_cast<QComboBox*>(field);
    const QString text =
        combo != nullptr ? combo->currentText() : static_cast<QLineEdit*>(field)->text();
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, field);
  }
  // Marks the tooltip event as handled, so that Qt does not go on to show a tooltip of its own.
  return true;
}

// Qt calls this for Escape. It clicks the cancel button if that is neither hidden nor disabled,
// and leaves any hiding to the logic behind that button. QDialog::reject is not called, so in a
// design without a cancel button Escape does nothing.
void QtWindowView::reject() {
  for (std::size_t i = 0; i < design_.controls.size(); ++i) {
    if (design_.controls[i].role != ControlRole::kCancel) continue;
    auto* button = qobject_cast<QAbstractButton*>(controls_[i]);
    if (button != nullptr && !button->isHidden() && button->isEnabled()) button->click();
  }
}

std::unique_ptr<WindowView> QtViewFactory::MakeView(const WindowDesign& design,
                                                    WindowEvents& events, WindowView* owner) {
  return std::make_unique<QtWindowView>(design, events, services_,
                                        dynamic_cast<QtWindowView*>(owner));
}

}  // namespace vellorin::ui
