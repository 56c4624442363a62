// The layout table of the two windows: every control's kind, rectangle (in
// twips, 15 to a pixel at 96 dpi), caption, tab index and default/cancel role,
// defined once for every toolkit, and the scaling that keeps every text
// unclipped and every window on its screen.
#pragma once

#include <string>
#include <vector>

#include "ui/window_view.h"

namespace vellorin::ui {

enum class ControlKind {
  kPicture,        // decoration: an icon drawn to fill the control
  kLabel,          // plain text; wraps at word ends when wrap is set
  kEdit,           // one-line text field
  kReadOnlyEdit,   // one-line field the user can select in but not type into,
                   // in the button-face colour
  kMultiLineEdit,  // several lines, no wrapping, both scroll bars always shown
  kComboBox,       // an edit field with a drop-down list; the typed text is
                   // taken as it is, never completed from the list
  kButton,
  kOptionButton,  // one of a group; group_start marks the group's first
  kCheckBox,
  kSeparator,  // a horizontal sunken line
  kGroupBox,   // a frame with a caption; controls name it as their parent
  kLink,       // a clickable label in the link colour, underlined, hand pointer
};

enum class ControlRole { kNone, kDefault, kCancel };

// A rectangle in twips, relative to the parent's client area.
struct Twips {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

inline constexpr int kNoParent = -1;
inline constexpr int kNoTabStop = -1;

struct ControlDesign {
  const char* object_name = "";  // as tests and tools find the control
  ControlKind kind = ControlKind::kLabel;
  Twips rect;
  std::string caption;         // UTF-8: the text, a field's design text
  int parent = kNoParent;      // ControlId of the group box it lies in
  int tab_index = kNoTabStop;  // order of the focus among the tab stops
  ControlRole role = ControlRole::kNone;
  bool visible = true;
  bool enabled = true;
  bool checked = false;            // option buttons, check boxes
  bool group_start = false;        // the first option button of its group
  bool wrap = false;               // labels: more than one line
  bool centred = false;            // labels: text centred
  int max_length = 0;              // edits: characters, 0 = no limit
  std::vector<std::string> items;  // combo boxes: the design list
  const char* icon = nullptr;      // pictures: the icon's name
};

enum class WindowKind {
  kMain,   // top level, close box only, centred on the screen
  kOwned,  // a dialog over its owner, close box only, not in the task bar
};

struct WindowDesign {
  const char* object_name;
  WindowKind kind;
  std::string caption;
  int client_width;                     // twips
  int client_height;                    // twips
  std::vector<ControlDesign> controls;  // by ControlId
};

// The main window's controls, by role.
enum MainControl : ControlId {
  kFolderPicture,
  kFolderPrompt,
  kFolderEdit,
  kBrowseButton,
  kFilesOption,
  kMaskCombo,
  kFoldersOption,
  kSubfolderPicture,
  kRecursiveCheck,
  kSeparatorLine,
  kStatusLabel,
  kOptionsButton,
  kCancelButton,
  kOkButton,
  kObjectLabel,
  kMainControlCount
};

// The options window's controls, by role; the legend's eleven labels follow
// kLegendFirst in order, top to bottom, then the links of the sample
// templates (in the order of settings::TemplatePresets) below the template
// field, and the link to the help on fields and filters below the legend.
enum OptionsControl : ControlId {
  kFileFrame,
  kFilePicture,
  kFilePrompt,
  kFileEdit,
  kAskCheck,
  kTemplateFrame,
  kTemplatePicture,
  kTemplatePrompt,
  kTemplateEdit,
  kMenuFrame,
  kMenuPicture,
  kMenuPrompt,
  kMenuNameEdit,
  kAddButton,
  kRemoveButton,
  kLegendFrame,
  kAuthorFrame,
  kAuthorPicture,
  kCreditLabel,
  kAddressLink,
  kLegendFirst,
  kLegendCount = 11,
  kPresetFirst = kLegendFirst + kLegendCount,
  kPresetCount = 4,
  kFieldsHelpLink = kPresetFirst + kPresetCount,
  kOptionsControlCount
};

// The menu caption field holds at most this many characters.
inline constexpr int kMenuNameMaxLength = 127;

const WindowDesign& MainWindowDesign();
const WindowDesign& OptionsWindowDesign();

// The maker's web address, which the link opens.
const std::string& MakerAddress();

// The pixel rectangle of r at factor (1.0: the design at 96 dpi). Edges are
// rounded, not sizes, so controls that touch in the design touch on screen.
PixelRect ToPixels(const Twips& r, double factor);
PixelSize ToPixels(int width_twips, int height_twips, double factor);

// The smallest factor >= 1, in steps of 1/100 and at most 5, at which
// view.TextFits() holds for every control of design.
double FitFactor(const WindowDesign& design, WindowView& view);

// Where everything goes at factor: the controls and client area scaled, and
// the viewport the client area clipped to available (the whole client area
// when it fits; a window larger than its screen scrolls).
WindowPlacement PlacementAt(const WindowDesign& design, double factor, PixelSize available);

// Fits the text (FitFactor), then the screen, and places the view. Returns
// the factor.
double LayOut(const WindowDesign& design, WindowView& view);

}  // namespace vellorin::ui
