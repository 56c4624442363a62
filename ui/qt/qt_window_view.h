// The Qt Widgets view of a window: builds the controls from the window's
// layout table, forwards their clicks and the close box to the window's
// logic, and shows what the logic says (see window_view.h for the contract).
#pragma once

#include <QDialog>
#include <vector>

#include "ui/window_design.h"
#include "ui/qt/window_services.h"
#include "ui/window_view.h"

class QScrollArea;

namespace vellorin::ui {

class QtWindowView final : public QDialog, public WindowView {
  Q_OBJECT

 public:
  // owner: the view this window is modal over (null for the main window).
  QtWindowView(const WindowDesign& design, WindowEvents& events, const WindowServices& services,
               QtWindowView* owner);

  // The control of a design entry, as built.
  QWidget* Control(ControlId control) const { return controls_[control]; }

  bool TextFits(ControlId control, const PixelRect& r) override;
  PixelSize MeasureText(ControlId control, const std::string& text) override;
  PixelSize AvailableClientArea() override;
  void Place(const WindowPlacement& placement) override;
  void SetGeometry(ControlId control, const PixelRect& r) override;
  void SetTitle(const std::string& text) override;
  void SetText(ControlId control, const std::string& text) override;
  std::string Text(ControlId control) const override;
  bool TextEdited(ControlId control) const override;
  void SetEnabled(ControlId control, bool enabled) override;
  void SetVisible(ControlId control, bool visible) override;
  void SetCheck(ControlId control, Check check) override;
  Check GetCheck(ControlId control) const override;
  void SetItems(ControlId control, const std::vector<std::string>& items) override;
  std::vector<std::string> Items(ControlId control) const override;
  void SelectItem(ControlId control, int index) override;
  void SetFocus(ControlId control) override;
  void SetCaret(ControlId control, int position) override;
  void SetBusy(bool busy) override;
  void Show() override;
  void RunModal() override;
  void Hide() override;
  bool Visible() const override;
  void Quit() override;
  Answer Ask(const Message& message) override;
  std::optional<std::string> PickFolder(const std::string& prompt,
                                        const std::string& start) override;
  void OpenAddress(const std::string& url) override;
  void Post(std::function<void()> task) override;

 protected:
  // Keeps the focus field's caret as it was (nothing selected) when shown.
  void setVisible(bool visible) override;
  void closeEvent(QCloseEvent* event) override;
  // Esc: clicks the cancel-role control while it can be clicked.
  void reject() override;
  // The tooltip of a one-line field or a combo box: its whole text while it
  // does not show in full.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  QWidget* Make(ControlId id);

  const WindowDesign& design_;
  WindowEvents& events_;
  const WindowServices& services_;
  QScrollArea* scroll_ = nullptr;
  QWidget* client_ = nullptr;
  std::vector<QWidget*> controls_;
};

// Makes QtWindowViews with the given services.
class QtViewFactory final : public ViewFactory {
 public:
  explicit QtViewFactory(WindowServices services) : services_(std::move(services)) {}
  std::unique_ptr<WindowView> MakeView(const WindowDesign& design, WindowEvents& events,
                                       WindowView* owner) override;

 private:
  WindowServices services_;
};

}  // namespace vellorin::ui
