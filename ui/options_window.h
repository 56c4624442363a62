// OptionsWindow: the three index options beside the legend of the template
// parameters, the folder context-menu entry, and the maker's address.
//
// Loaded means the object exists and Load() has run; the main window creates
// it on demand (also hidden, when a run reads the fields) and Unload() ends
// its loaded life. The window has no OK or Cancel button: every close stores.
#pragma once

#include <memory>
#include <string>

#include "settings/settings.h"
#include "ui/program_context.h"
#include "ui/window_view.h"

namespace vellorin::ui {

class OptionsWindow final : public WindowEvents {
 public:
  // The design state, laid out for the view's font; owner is the main
  // window's view.
  OptionsWindow(ProgramContext& context, ViewFactory& views, WindowView& owner);

  // Fills the three options from the settings, and the menu caption from the
  // context-menu entry when it has one that fits the field.
  void Load();
  // Stores the three options (telling the user once if the store refuses)
  // and hides the window. Runs once; later calls do nothing.
  void Unload();
  bool Unloaded() const { return unloaded_; }

  // Shows the window modally over its owner; returns when it has closed.
  void RunModal();

  // The options as the fields hold them; the template is the stored text
  // itself until the user edits it, so it comes back byte for byte.
  settings::IndexOptions Fields() const;

  WindowView& View() { return *view_; }
  double LayoutFactor() const { return factor_; }

  void OnClick(ControlId control) override;
  void OnClose() override;

 private:
  void SetTemplate(const std::string& text);
  // Fills the template with a sample and gives the file name its extension;
  // asks first when the field holds a text that is not one of the samples,
  // and changes nothing unless the answer is yes.
  void UsePreset(int index);
  void Tell(bool ok, const char* success, const char* failure);

  ProgramContext& context_;
  WindowView& owner_;
  std::unique_ptr<WindowView> view_;
  double factor_ = 1.0;
  std::string loaded_template_;  // the text last put into the template field
  bool ask_grayed_ = false;      // a stored "2", until the box is clicked
  bool unloaded_ = false;
};

// The help the link below the legend shows: the entry fields, the filters and
// several masks.
extern const char kFieldsHelp[];

// The caption of the context-menu entry the menu-name field shows: the
// entry's, when it has one of at most kMenuNameMaxLength characters, else "".
std::string CaptionForField(const std::string& caption);

}  // namespace vellorin::ui
