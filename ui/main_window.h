// MainWindow: the start-up window. Takes the folder from the command line or
// the folder picker, the mode, the mask and the recursion, runs one index
// from OK with its progress shown, and ends the program whenever it unloads.
//
// States: without a folder and ready (inputs enabled; OK enabled only when
// the folder field names an existing directory), and running (hourglass,
// inputs disabled, the three buttons hidden, the status and current-object
// lines shown), which ends with the unload. The run itself works on a thread
// of its own (IndexThread); this object lives on the UI thread.
#pragma once

#include <memory>
#include <string>

#include "engine/index_state.h"
#include "engine/run_options.h"
#include "ui/program_context.h"
#include "ui/window_view.h"

namespace vellorin::ui {

class IndexThread;
class OptionsWindow;

class MainWindow final : public WindowEvents {
 public:
  // The design state, laid out for the view's font. The window stays hidden
  // until Show().
  MainWindow(ProgramContext& context, ViewFactory& views);
  ~MainWindow() override;

  // Start-up: points an existing context-menu entry at this program, takes
  // the folder from the command line (native bytes; "" for none), and fills
  // the mask list from the history. A folder that is not a directory is told
  // before the window shows.
  void Load(const std::string& command_line);
  void Show();

  // The unload: unloads the options window (which stores its options), stops
  // a run under way (its index is not written), syncs the store and ends the
  // event loop. Runs once; every event after it is ignored.
  void Unload();
  bool Unloaded() const { return unloaded_; }

  // The options window, loaded (hidden) first when it is not loaded.
  OptionsWindow& Options();
  bool OptionsLoaded() const;

  bool Running() const { return running_; }
  // The folder the run indexes (native bytes).
  const std::string& Folder() const { return folder_; }
  WindowView& View() { return *view_; }
  double LayoutFactor() const { return factor_; }

  void OnClick(ControlId control) override;
  void OnClose() override;

  // The current-object line: as wide as its text (up to the window's width
  // less its margins, shortened in the middle beyond that), centred where
  // the design puts it.
  void ShowCurrentObject(const std::string& text);

 private:
  void OnBrowse();
  void OnOk();
  void ShowRunning();
  // Shows folder (native bytes) in the field with the caret at its end, and
  // in the caption.
  void SetFolder(const std::string& folder);
  bool IsDirectory(const std::string& path) const;
  engine::RunInputs GatherInputs();
  // The run's thread could not start: says so, and the program ends.
  void NoRunThread();
  void RunEnded();

  ProgramContext& context_;
  ViewFactory& views_;
  std::unique_ptr<WindowView> view_;
  std::unique_ptr<OptionsWindow> options_;
  std::unique_ptr<IndexThread> run_;
  engine::IndexState state_;
  double factor_ = 1.0;
  std::string folder_;  // the folder in the field, native bytes
  bool running_ = false;
  bool unloaded_ = false;
};

}  // namespace vellorin::ui
