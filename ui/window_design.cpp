/*
 * Holds the fixed layouts of the main window and the options dialog as tables in twips, and turns
 * them into pixel placements for a view. Small builders fill one ControlDesign each, and the two
 * Make functions store them in a vector whose index is the ControlId, so the enums and these
 * tables have to change together. Each design is built on first request and then shared read-only.
 * LayOut runs the sequence: FitFactor tries growing scales against the view's text measurements,
 * PlacementAt converts the table at the chosen scale, and the view receives the result. The screen
 * size limits only the viewport, not the scale.
 */
#include "ui/window_design.h"

#include <algorithm>
#include <cmath>

#include "settings/settings.h"
#include "settings/template_presets.h"
#include "vellorin_build_config.h"

namespace vellorin::ui {

namespace {

constexpr double kTwipsPerPixel = 15.0;
// Far beyond any desktop font; a layout that still does not fit stops here
// rather than growing without end.
constexpr int kMaxFactorPercent = 500;

// Rounds to the nearest pixel: 255 twips are 17 pixels at factor 1.0, and 21.25, so 21, at 1.25.
int Px(int twips, double factor) {
  return static_cast<int>(std::lround(twips * factor / kTwipsPerPixel));
}

// Fields not set here keep the defaults of ControlDesign: no parent, no tab stop, visible and
// enabled. The name is kept as a pointer, not copied, so it must outlive the design; string
// literals do.
ControlDesign Basic(const char* name, ControlKind kind, Twips rect, std::string caption) {
  ControlDesign c;
  c.object_name = name;
  c.kind = kind;
  c.rect = rect;
  c.caption = std::move(caption);
  return c;
}

ControlDesign Picture(const char* name, Twips rect, const char* icon, int parent = kNoParent) {
  ControlDesign c = Basic(name, ControlKind::kPicture, rect, "");
  c.parent = parent;
  c.icon = icon;
  return c;
}

ControlDesign Label(const char* name, Twips rect, std::string text, int parent = kNoParent) {
  // A design height that holds two lines makes a label wrap.
  constexpr int kTwoLineHeight = 375;
  ControlDesign c = Basic(name, ControlKind::kLabel, rect, std::move(text));
  c.parent = parent;
  // The limit is inclusive: a label 375 twips high wraps, one of 255 stays on a single line.
  // Changing a label's height in the tables can therefore change its wrapping too.
  c.wrap = rect.height >= kTwoLineHeight;
  return c;
}

// Unlike the other builders this one demands a tab index, so a control that takes no focus by Tab,
// such as a link, has to pass kNoTabStop explicitly.
ControlDesign Control(const char* name, ControlKind kind, Twips rect, std::string caption,
                      int tab_index, int parent = kNoParent) {
  ControlDesign c = Basic(name, kind, rect, std::move(caption));
  c.parent = parent;
  c.tab_index = tab_index;
  return c;
}

WindowDesign MakeMainDesign() {
  WindowDesign d{"frmMain", WindowKind::kMain, "Vellorin", 4680, 3555, {}};
  auto& c = d.controls;
  // Sizing first lets each entry be assigned by its id, whatever the order of the statements. An
  // id without an assignment would stay a nameless default label.
  c.resize(kMainControlCount);
  c[kFolderPicture] = Picture("Image1", {120, 120, 240, 240}, "folder");
  c[kFolderPrompt] = Label("Label1", {480, 120, 3615, 255}, "Создать индекс для папки:");
  c[kFolderEdit] = Control("txtDir", ControlKind::kReadOnlyEdit, {120, 480, 3975, 285}, "", 0);
  // Tab indexes are independent of the ids and of the position on screen: focus goes from the
  // folder field (0) to the mask (1), and reaches this button last (8).
  c[kBrowseButton] = Control("cmdBrowse", ControlKind::kButton, {4200, 480, 300, 300}, "...", 8);
  c[kFilesOption] = Control("optIdx0", ControlKind::kOptionButton, {120, 1080, 3015, 255},
                            "Индексировать файлы по маске:", 6);
  c[kFilesOption].checked = true;
  // Only the first option button carries the mark; kFoldersOption belongs to the same group
  // because it does not start another.
  c[kFilesOption].group_start = true;
  c[kMaskCombo] = Control("cmbMask", ControlKind::kComboBox, {3120, 1080, 1335, 315}, "", 1);
  c[kMaskCombo].items = {"*.*", "*.mp3", "*.avi"};
  c[kFoldersOption] = Control("optIdx1", ControlKind::kOptionButton, {120, 1560, 4335, 255},
                              "Индексировать только папки", 7);
  c[kSubfolderPicture] = Picture("Image2", {120, 2160, 240, 240}, "subfolders");
  c[kRecursiveCheck] = Control("chkSubfolder", ControlKind::kCheckBox, {600, 2160, 3855, 255},
                               "Рекурсивный перебор подпапок", 2);
  c[kSeparatorLine] = Basic("Frame1", ControlKind::kSeparator, {0, 2640, 4695, 120}, "");
  c[kStatusLabel] =
      Label("lblWait", {120, 2880, 4335, 255}, "Производится индексирование папки, ждите...");
  // Hidden at first because it shares space with the buttons: it spans 2880 to 3135 twips
  // vertically, while they begin at 3000.
  c[kStatusLabel].visible = false;
  c[kOptionsButton] =
      Control("cmdOptions", ControlKind::kButton, {120, 3000, 1455, 375}, "Настройки", 5);
  c[kCancelButton] =
      Control("cmdCancel", ControlKind::kButton, {1800, 3000, 1335, 375}, "Отмена", 4);
  c[kCancelButton].role = ControlRole::kCancel;
  c[kOkButton] = Control("cmdOK", ControlKind::kButton, {3240, 3000, 1335, 375}, "OK", 3);
  c[kOkButton].role = ControlRole::kDefault;
  // Starts disabled, so the code that runs the window has to enable it before it can be pressed.
  c[kOkButton].enabled = false;
  // Laid out while empty; the label takes the size of its text when shown.
  c[kObjectLabel] = Label("lblIndObj", {1335, 3240, 1905, 195}, "");
  c[kObjectLabel].centred = true;
  c[kObjectLabel].visible = false;
  return d;
}

struct LegendLine {
  const char* name;
  const char* text;
  int top;
  int height;
};

constexpr int kLegendLeft = 120;
constexpr int kLegendWidth = 2655;

// Rows are matched to ids by position: row i becomes control kLegendFirst + i. The array size is
// fixed, so a surplus row does not compile, but a lacking one would leave null pointers, from
// which no label text can be built. The rows 375 and 855 high wrap, the others do not.
constexpr LegendLine kLegend[kLegendCount] = {
    {"Label10",
     "Эти параметры можно использовать только в полях \"Шаблон файла индекса\" и \"Имя файла "
     "индекса\":",
     360, 855},
    {"Label14", "%0 - имя индексируемого объекта", 1320, 255},
    {"Label5", "%1 - имя папки, для которой создается индекс", 1680, 375},
    {"Label6", "%2 - сегодняшнее число 01...31", 2160, 255},
    {"Label7", "%3 - текущий месяц 01...12", 2520, 255},
    {"Label8", "%4 - текущий год, 2 цифры", 2880, 255},
    {"Label9", "%5 - текущий год, 4 цифры", 3240, 255},
    {"Label3", "%6 - текущее время, ЧЧ:ММ", 3600, 255},
    {"Label13", "%7 - текущее время, ЧЧ:ММ:СС", 3960, 255},
    {"Label15", "%8 - суммарный размер проиндексированных файлов", 4320, 375},
    {"Label11", "%9 - количество файлов/папок", 4800, 255},
};

struct PresetLink {
  const char* name;
  int left;
  int width;
};

// The links stand 120 twips apart, and the last ends at 4365 + 1050 = 5415, level with the right
// edge of the template field (120 + 5295).
constexpr PresetLink kPresetLinks[kPresetCount] = {{"lblPreset0", 120, 1215},
                                                   {"lblPreset1", 1455, 1215},
                                                   {"lblPreset2", 2790, 1455},
                                                   {"lblPreset3", 4365, 1050}};

WindowDesign MakeOptionsDesign() {
  WindowDesign d{"frmOptions", WindowKind::kOwned, "Vellorin - Настройки", 8895, 7020, {}};
  auto& c = d.controls;
  c.resize(kOptionsControlCount);
  // Rectangles of controls inside a frame are relative to that frame, so moving a frame moves its
  // contents with it. Every frame has a lower id than its children, so a pass in id order meets
  // the parent first.
  c[kFileFrame] =
      Basic("Frame3", ControlKind::kGroupBox, {120, 120, 5535, 1695}, "Имя файла индекса");
  c[kFilePicture] = Picture("Image1", {120, 360, 240, 240}, "file", kFileFrame);
  c[kFilePrompt] = Label("Label4", {480, 360, 4815, 255},
                         "При создании индекса файл будет называться:", kFileFrame);
  c[kFileEdit] = Control("txtFile", ControlKind::kEdit, {120, 720, 5295, 285},
                         settings::kDefaultFilePattern, 0, kFileFrame);
  c[kAskCheck] = Control("chkAsk", ControlKind::kCheckBox, {120, 1200, 5295, 255},
                         "Спрашивать о перезаписи файла, если существует", 5, kFileFrame);
  c[kTemplateFrame] =
      Basic("Frame1", ControlKind::kGroupBox, {120, 2040, 5535, 2655}, "Шаблон файла индекса");
  c[kTemplatePicture] = Picture("Image2", {120, 360, 240, 240}, "template", kTemplateFrame);
  c[kTemplatePrompt] =
      Label("Label1", {480, 360, 4935, 495},
            "При создании индекса в файл будет записана информация в соответствии с этим "
            "шаблоном:",
            kTemplateFrame);
  c[kTemplateEdit] = Control("txtTmpl", ControlKind::kMultiLineEdit, {120, 960, 5295, 1455},
                             settings::DefaultTemplate(), 4, kTemplateFrame);
  c[kMenuFrame] = Basic("Frame2", ControlKind::kGroupBox, {120, 4920, 5535, 1935}, "Интеграция");
  c[kMenuPicture] = Picture("Image3", {120, 360, 240, 240}, "menu", kMenuFrame);
  c[kMenuPrompt] = Label("Label2", {480, 360, 1935, 255}, "Название пункта меню:", kMenuFrame);
  c[kMenuNameEdit] = Control("txtMenuName", ControlKind::kEdit, {2520, 360, 2895, 285},
                             "Создать Индекс", 3, kMenuFrame);
  c[kMenuNameEdit].max_length = kMenuNameMaxLength;
  c[kAddButton] = Control("cmdAdd", ControlKind::kButton, {120, 960, 5295, 375},
                          "Создать/обновить пункт в контекстном меню папок", 2, kMenuFrame);
  c[kRemoveButton] = Control("cmdDel", ControlKind::kButton, {120, 1440, 5295, 375},
                             "Убрать пункт из контекстного меню папок", 1, kMenuFrame);
  c[kLegendFrame] = Basic("Frame4", ControlKind::kGroupBox, {5880, 120, 2895, 5295}, "Легенда");
  c[kAuthorFrame] = Basic("Frame5", ControlKind::kGroupBox, {5880, 5640, 2895, 1215}, "Автор");
  c[kAuthorPicture] = Picture("Image4", {120, 360, 240, 240}, "author", kAuthorFrame);
  c[kCreditLabel] = Label("Label12", {120, 360, 2655, 255},
                          std::string("© ") + settings::kMakerName, kAuthorFrame);
  c[kCreditLabel].centred = true;
  c[kAddressLink] = Control("lblURL", ControlKind::kLink, {240, 720, 2415, 255},
                            "[ " + MakerAddress() + " ]", kNoTabStop, kAuthorFrame);
  c[kAddressLink].centred = true;
  for (int i = 0; i < kLegendCount; ++i) {
    const LegendLine& line = kLegend[i];
    c[kLegendFirst + i] = Label(line.name, {kLegendLeft, line.top, kLegendWidth, line.height},
                                line.text, kLegendFrame);
  }
  // The sample templates in the row below the template field, the help below
  // the legend's last line: both in space the described layout leaves free.
  const std::vector<settings::TemplatePreset> presets = settings::TemplatePresets();
  // Preset i supplies the caption and kPresetLinks[i] the place, so both lists must keep the same
  // order. The index is not checked: TemplatePresets() has to return at least kPresetCount
  // entries. The row fits between the field's lower edge (960 + 1455 = 2415) and the frame's
  // height of 2655, taking 2430 to 2625.
  for (int i = 0; i < kPresetCount; ++i) {
    c[kPresetFirst + i] =
        Control(kPresetLinks[i].name, ControlKind::kLink,
                {kPresetLinks[i].left, 2430, kPresetLinks[i].width, 195},
                presets[static_cast<std::size_t>(i)].name, kNoTabStop, kTemplateFrame);
  }
  // The last legend line ends at 4800 + 255 = 5055 and the frame is 5295 high, so this link, from
  // 5070 to 5265, just fits between.
  c[kFieldsHelpLink] =
      Control("lblFieldsHelp", ControlKind::kLink, {kLegendLeft, 5070, kLegendWidth, 195},
              "Поля и фильтры: справка", kNoTabStop, kLegendFrame);
  return d;
}

}  // namespace

// The local static is built once, on the first call, and the reference stays valid until the
// program ends.
const WindowDesign& MainWindowDesign() {
  static const WindowDesign design = MakeMainDesign();
  return design;
}

const WindowDesign& OptionsWindowDesign() {
  static const WindowDesign design = MakeOptionsDesign();
  return design;
}

// Being a function with a local static, it is ready whenever MakeOptionsDesign asks for it while
// building the link's caption.
const std::string& MakerAddress() {
  static const std::string address = settings::kMakerUrl;
  return address;
}

PixelRect ToPixels(const Twips& r, double factor) {
  const int left = Px(r.left, factor);
  const int top = Px(r.top, factor);
  // Width and height are differences of rounded edges. At 1.03 a picture with left 120 and width
  // 240 runs from 8.24 to 24.72, so from 8 to 25, and is 17 pixels wide, though 16.48 alone would
  // round to 16.
  return {left, top, Px(r.left + r.width, factor) - left, Px(r.top + r.height, factor) - top};
}

PixelSize ToPixels(int width_twips, int height_twips, double factor) {
  return {Px(width_twips, factor), Px(height_twips, factor)};
}

double FitFactor(const WindowDesign& design, WindowView& view) {
  // Stops at the first text that does not fit. Hidden controls are measured as well, so the status
  // label is not clipped when it is shown later. The position in the vector serves as the
  // ControlId.
  const auto all_fit = [&](double factor) {
    for (std::size_t i = 0; i < design.controls.size(); ++i) {
      const ControlId id = static_cast<ControlId>(i);
      if (!view.TextFits(id, ToPixels(design.controls[i].rect, factor))) return false;
    }
    return true;
  };
  // Counting whole percents keeps the steps exact, where adding 0.01 repeatedly would gather
  // rounding error. Going upwards makes the first success the smallest factor.
  for (int percent = 100; percent < kMaxFactorPercent; ++percent) {
    if (all_fit(percent / 100.0)) return percent / 100.0;
  }
  // The upper limit is returned without being tested, so at 5.0 some text may still not fit.
  return kMaxFactorPercent / 100.0;
}

WindowPlacement PlacementAt(const WindowDesign& design, double factor, PixelSize available) {
  WindowPlacement placement;
  // Placements are appended in table order, so they share the ControlId index with the design.
  for (const ControlDesign& c : design.controls) {
    placement.controls.push_back(ToPixels(c.rect, factor));
  }
  placement.client = ToPixels(design.client_width, design.client_height, factor);
  // An available size of zero or less counts as 1, so that alone never empties the viewport. The
  // main window is 312 by 237 pixels at factor 1.0; with 200 pixels of height available its
  // viewport is 312 by 200, while the client area stays whole.
  placement.viewport = {std::min(placement.client.width, std::max(available.width, 1)),
                        std::min(placement.client.height, std::max(available.height, 1))};
  return placement;
}

double LayOut(const WindowDesign& design, WindowView& view) {
  const double factor = FitFactor(design, view);
  // The factor is settled before the available area is requested; a small screen shortens the
  // viewport instead of shrinking the text.
  view.Place(PlacementAt(design, factor, view.AvailableClientArea()));
  return factor;
}

}  // namespace vellorin::ui
