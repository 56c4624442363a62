// frmOptions: the three index options beside the legend of the template
// parameters, the folder context-menu entry, and the maker's address.
//
// Loaded means the object exists and Load() has run; the main window creates
// it on demand (also hidden, when a run reads the fields) and Unload() ends
// its life. The window has no OK or Cancel button: every close stores.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "settings/settings.h"
#include "ui/layout.h"
#include "ui/window_context.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vellorin::ui {

class ClickLabel;
class Picture;

class frmOptions : public QDialog {
  Q_OBJECT

 public:
  // The design state, laid out for the font; owner is the main window.
  frmOptions(WindowContext& context, QWidget* owner);

  // The Load handler: the three options from the settings, the menu caption
  // from the context-menu entry.
  void Load();
  // The Unload handler: stores the three options (telling the user once if
  // the store refuses), hides the window and emits unloaded().
  void Unload();

  // The options as the fields hold them; the template is the stored text
  // itself until the user edits it, so it comes back byte for byte.
  settings::IndexOptions Fields() const;
  // The window's layout factor (1.0: the design at 96 dpi).
  double LayoutFactor() const { return factor_; }

  QGroupBox* Frame3;
  Picture* Image1;
  QLabel* Label4;
  QLineEdit* txtFile;
  QCheckBox* chkAsk;
  QGroupBox* Frame1;
  Picture* Image2;
  QLabel* Label1;
  QPlainTextEdit* txtTmpl;
  QGroupBox* Frame2;
  Picture* Image3;
  QLabel* Label2;
  QLineEdit* txtMenuName;
  QPushButton* cmdAdd;
  QPushButton* cmdDel;
  QGroupBox* Frame4;
  QGroupBox* Frame5;
  Picture* Image4;
  QLabel* Label12;
  ClickLabel* lblURL;
  QString lblURL_Tag;  // the web address itself
  // Label10, Label14, Label5, Label6, Label7, Label8, Label9, Label3,
  // Label13, Label15, Label11: the legend, top to bottom.
  std::array<QLabel*, 11> legend;

 signals:
  void unloaded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Esc: nothing, the window has no cancel button.
  void reject() override;
  // The caret at the start of txtFile, nothing selected.
  void setVisible(bool visible) override;

 private:
  void cmdAdd_Click();
  void cmdDel_Click();
  void lblURL_Click();
  void SetTemplate(const std::string& text);
  void ShowMessage(const char* text, int flags);

  WindowContext& context_;
  WindowLayout layout_;
  double factor_ = 1.0;
  std::string loaded_template_;  // the text last put into txtTmpl
  bool unloaded_ = false;
};

}  // namespace vellorin::ui
