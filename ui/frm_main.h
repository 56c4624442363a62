// frmMain: the start-up window. Takes the folder from the command line or the
// folder picker, the mode, the mask and the recursion, runs one index from OK
// with its progress shown, and ends the program whenever it unloads.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>
#include <string>

#include "engine/index_state.h"
#include "ui/layout.h"
#include "ui/window_context.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vellorin::ui {

class Picture;
class WindowHost;
class frmOptions;

class frmMain : public QDialog {
  Q_OBJECT

 public:
  // The design state, laid out for the font. The window is hidden until the
  // caller shows it after Load().
  explicit frmMain(WindowContext& context);
  ~frmMain() override;

  // The Load handler. command_line is the text after the program's name
  // (native bytes), whose enclosing quotes come off here.
  void Load(const std::string& command_line);
  // The Unload handler: unloads frmOptions, then ends the program.
  void Unload();

  // frmOptions, loaded (hidden) first when it is not loaded.
  frmOptions& Options();
  bool OptionsLoaded() const;

  // Shows text on the current-object line, which is as wide as its text
  // (up to the window's width, shortened in the middle beyond that) and
  // centred where the design puts it.
  void ShowCurrentObject(const QString& text);

  // Centres the window on its screen.
  void MoveToScreenCentre();

  double LayoutFactor() const { return factor_; }
  const engine::IndexState& State() const { return state_; }
  WindowHost& Host() { return *host_; }

  Picture* Image1;
  QLabel* Label1;
  QLineEdit* txtDir;
  QPushButton* cmdBrowse;
  std::array<QRadioButton*, 2> optIdx;
  QComboBox* cmbMask;
  Picture* Image2;
  QCheckBox* chkSubfolder;
  QFrame* Frame1;
  QLabel* lblWait;
  QPushButton* cmdOptions;
  QPushButton* cmdCancel;
  QPushButton* cmdOK;
  QLabel* lblIndObj;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Esc: clicks cmdCancel while it can be clicked.
  void reject() override;
  // Shows the caret at the end of txtDir, as Load left it, rather than the
  // whole text selected as a dialog's first focus would.
  void setVisible(bool visible) override;

 private:
  void cmdBrowse_Click();
  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdOptions_Click();
  // Shows folder (native bytes) in txtDir with the caret at its end, and in
  // the caption.
  void SetFolder(const std::string& folder);
  bool FolderIsDirectory() const;

  WindowContext& context_;
  WindowLayout layout_;
  double factor_ = 1.0;
  std::unique_ptr<WindowHost> host_;
  QPointer<frmOptions> options_;
  engine::IndexState state_;
  std::string CmdLineFolder;  // native bytes
  std::string folder_;        // the folder in txtDir, native bytes
};

}  // namespace vellorin::ui
