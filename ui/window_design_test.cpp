/*
 * Checks the rounding to pixels, the two control tables, the scaling against a fake view, the
 * clipping of the viewport and the shortening of long texts. Most tests walk a table of cases and
 * name the failing one through a trace or message. ToPixels is first held against fixed numbers;
 * the layout tests then use it to compute what they expect, so a rounding error shows in the first
 * test and may pass unnoticed in the later ones.
 */
#include "ui/window_design.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/fake_view.h"
#include "ui/text_elide.h"

namespace vellorin::ui::testing {
namespace {

TEST(ToPixels, RoundsEdgesSoThatTouchingControlsStillTouch) {
  struct Case {
    Twips twips;
    double factor;
    PixelRect pixels;
  };
  // The last row meets exact halves: the right edge, 120 + 3975 = 4095 twips, is 409.5 px at 1.5
  // and rounds to 410; less the left edge of 12 that leaves 398.
  const Case cases[] = {
      {{120, 480, 3975, 285}, 1.0, {8, 32, 265, 19}},
      {{1335, 3240, 1905, 195}, 1.0, {89, 216, 127, 13}},
      {{7, 7, 7, 7}, 1.0, {0, 0, 1, 1}},  // 0.47 .. 0.93 px
      {{120, 480, 3975, 285}, 1.5, {12, 48, 398, 29}},
  };
  for (const Case& c : cases) EXPECT_EQ(ToPixels(c.twips, c.factor), c.pixels);
  // Two controls that touch in the design touch at any factor.
  for (const double factor : {1.0, 1.13, 1.37, 2.21}) {
    // 120 + 1455 = 1575, so b starts where a ends. At 1.13 that shared edge is 118.65 px and has
    // to round to 119 for both.
    const PixelRect a = ToPixels(Twips{120, 0, 1455, 375}, factor);
    const PixelRect b = ToPixels(Twips{1575, 0, 1335, 375}, factor);
    EXPECT_EQ(a.left + a.width, b.left) << factor;
  }
}

// Walks each table once, collecting names, tab stops and roles, and compares them with the
// expected lists after the walk.
TEST(WindowDesign, EveryControlNamedOnceWithItsRoleAndTabOrder) {
  struct Case {
    const WindowDesign* design;
    std::vector<std::string> tab_order;
    const char* default_button;  // "" for none
    const char* cancel_button;
  };
  const Case cases[] = {
      {&MainWindowDesign(),
       {"txtDir", "cmbMask", "chkSubfolder", "cmdOK", "cmdCancel", "cmdOptions", "optIdx0",
        "optIdx1", "cmdBrowse"},
       "cmdOK",
       "cmdCancel"},
      {&OptionsWindowDesign(),
       {"txtFile", "cmdDel", "cmdAdd", "txtMenuName", "txtTmpl", "chkAsk"},
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.design->object_name);
    // Sorted by tab index, so reading it back gives the focus order whatever the order of the ids.
    // Only the sequence is compared; a gap in the numbers would not show.
    std::map<int, std::string> tabs;
    std::set<std::string> names;
    std::string default_button;
    std::string cancel_button;
    for (const ControlDesign& control : c.design->controls) {
      // Names are unique within a window, except none is empty.
      EXPECT_TRUE(names.insert(control.object_name).second) << control.object_name;
      EXPECT_NE(std::string(control.object_name), "");
      if (control.tab_index != kNoTabStop) {
        // A second control with the same index would be dropped by the map, so the failed
        // insertion is reported here.
        EXPECT_TRUE(tabs.emplace(control.tab_index, control.object_name).second);
      }
      if (control.role == ControlRole::kDefault) default_button = control.object_name;
      if (control.role == ControlRole::kCancel) cancel_button = control.object_name;
      if (control.parent != kNoParent) {
        // The parent is an index into the same window's vector, which is why a child must name an
        // id of its own window.
        EXPECT_EQ(c.design->controls[control.parent].kind, ControlKind::kGroupBox);
      }
    }
    std::vector<std::string> order;
    for (const auto& [index, name] : tabs) order.push_back(name);
    EXPECT_EQ(order, c.tab_order);
    EXPECT_EQ(default_button, c.default_button);
    EXPECT_EQ(cancel_button, c.cancel_button);
  }
  // Written as a number rather than kMenuNameMaxLength, so that changing the constant is noticed.
  EXPECT_EQ(OptionsWindowDesign().controls[kMenuNameEdit].max_length, 127);
  // Offset 10 is the eleventh and last legend label; finding Label11 there shows that the rows
  // have not shifted.
  EXPECT_EQ(OptionsWindowDesign().controls[kLegendFirst + 10].object_name, std::string("Label11"));
}

// Looks each control up by id and checks name and text together, so an entry stored under the
// wrong id fails on its name too.
TEST(WindowDesign, TextsAreTheDesignsWithTheLegendSlipsMended) {
  struct Case {
    const WindowDesign* design;
    ControlId control;
    const char* object_name;
    const char* text;
  };
  const WindowDesign* m = &MainWindowDesign();
  const WindowDesign* o = &OptionsWindowDesign();
  // The expected texts are spelled out. The one for txtFile comes from
  // settings::kDefaultFilePattern in the design, so a change there has to be repeated here. Not
  // every control has a row: txtTmpl, Label12 and lblURL are among those without one.
  const Case cases[] = {
      {m, kFolderPrompt, "Label1", "Создать индекс для папки:"},
      {m, kBrowseButton, "cmdBrowse", "..."},
      {m, kFilesOption, "optIdx0", "Индексировать файлы по маске:"},
      {m, kFoldersOption, "optIdx1", "Индексировать только папки"},
      {m, kRecursiveCheck, "chkSubfolder", "Рекурсивный перебор подпапок"},
      {m, kStatusLabel, "lblWait", "Производится индексирование папки, ждите..."},
      {m, kOptionsButton, "cmdOptions", "Настройки"},
      {m, kCancelButton, "cmdCancel", "Отмена"},
      {m, kOkButton, "cmdOK", "OK"},
      {o, kFileFrame, "Frame3", "Имя файла индекса"},
      {o, kFilePrompt, "Label4", "При создании индекса файл будет называться:"},
      {o, kFileEdit, "txtFile", "(index) %1.txt"},
      {o, kAskCheck, "chkAsk", "Спрашивать о перезаписи файла, если существует"},
      {o, kTemplateFrame, "Frame1", "Шаблон файла индекса"},
      {o, kTemplatePrompt, "Label1",
       "При создании индекса в файл будет записана информация в соответствии с этим шаблоном:"},
      {o, kMenuFrame, "Frame2", "Интеграция"},
      {o, kMenuPrompt, "Label2", "Название пункта меню:"},
      {o, kMenuNameEdit, "txtMenuName", "Создать Индекс"},
      {o, kAddButton, "cmdAdd", "Создать/обновить пункт в контекстном меню папок"},
      {o, kRemoveButton, "cmdDel", "Убрать пункт из контекстного меню папок"},
      {o, kLegendFrame, "Frame4", "Легенда"},
      {o, kAuthorFrame, "Frame5", "Автор"},
      {o, kLegendFirst, "Label10",
       "Эти параметры можно использовать только в полях \"Шаблон файла индекса\" и \"Имя файла "
       "индекса\":"},
      {o, kLegendFirst + 1, "Label14", "%0 - имя индексируемого объекта"},
      {o, kLegendFirst + 2, "Label5", "%1 - имя папки, для которой создается индекс"},
      {o, kLegendFirst + 3, "Label6", "%2 - сегодняшнее число 01...31"},
      {o, kLegendFirst + 4, "Label7", "%3 - текущий месяц 01...12"},
      {o, kLegendFirst + 5, "Label8", "%4 - текущий год, 2 цифры"},
      {o, kLegendFirst + 6, "Label9", "%5 - текущий год, 4 цифры"},
      {o, kLegendFirst + 7, "Label3", "%6 - текущее время, ЧЧ:ММ"},
      {o, kLegendFirst + 8, "Label13", "%7 - текущее время, ЧЧ:ММ:СС"},
      {o, kLegendFirst + 9, "Label15", "%8 - суммарный размер проиндексированных файлов"},
      {o, kLegendFirst + 10, "Label11", "%9 - количество файлов/папок"},
  };
  for (const Case& c : cases) {
    const ControlDesign& control = c.design->controls[c.control];
    // The design holds a plain char pointer; wrapping it in a string compares the characters, not
    // the addresses.
    EXPECT_EQ(std::string(control.object_name), c.object_name);
    EXPECT_EQ(control.caption, c.text) << c.object_name;
  }
  EXPECT_EQ(m->caption, "Vellorin");
  EXPECT_EQ(o->caption, "Vellorin - Настройки");
}

// A window whose texts fit at 1.00 keeps the design's size; wider letters
// scale it up to the smallest factor at which every text fits.
TEST(LayOut, ScalesToTheSmallestFactorAtWhichEveryTextFits) {
  struct Case {
    int char_width;
    double factor;
  };
  // cmdBrowse's "..." needs 3 * w + 4 px in 300 twips (20 px at 1.00), and
  // cmbMask's "*.mp3" 5 * w + 4 in 1335 twips: the browse button decides.
  const Case cases[] = {{4, 1.0}, {6, 1.1}, {8, 1.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.char_width);
    FakeViews views;
    views.char_width = c.char_width;
    // MakeView wants an event receiver, but this test triggers no clicks and no closing, so the
    // handlers stay empty.
    struct NoEvents : WindowEvents {
      void OnClick(ControlId) override {}
      void OnClose() override {}
    } events;
    const auto view = views.MakeView(MainWindowDesign(), events, nullptr);
    // Relies on FakeViews handing out FakeView objects, since a static_cast checks nothing at run
    // time. The concrete type gives access to the placement and control rectangles compared below.
    auto& fake = static_cast<FakeView&>(*view);
    const double factor = LayOut(MainWindowDesign(), fake);
    // Asking again after the view has been placed also shows that placing it did not change the
    // answer.
    EXPECT_DOUBLE_EQ(factor, FitFactor(MainWindowDesign(), fake));
    // Smallest: one step less does not fit.
    if (factor > 1.0) {
      // One hundredth is the step of FitFactor's search, and a single control that does not fit is
      // enough to rule that step out.
      const PixelRect smaller =
          ToPixels(MainWindowDesign().controls[kBrowseButton].rect, factor - 0.01);
      EXPECT_FALSE(fake.TextFits(kBrowseButton, smaller));
    }
    // The main window's client size, written out from the design.
    EXPECT_EQ(fake.placement.client, ToPixels(4680, 3555, factor));
    EXPECT_EQ(fake.controls[kOkButton].rect,
              ToPixels(MainWindowDesign().controls[kOkButton].rect, factor));
  }
}

TEST(PlacementAt, ClipsTheViewportToTheScreenAndKeepsTheLayout) {
  struct Case {
    const char* name;
    double factor;
    PixelSize available;
    PixelSize viewport;
  };
  // The options window is 8895 x 7020 twips: 593 x 468 px at 1.00.
  const Case cases[] = {
      {"large screen", 1.0, {1920, 1040}, {593, 468}},
      {"too low", 1.0, {800, 400}, {593, 400}},
      {"too narrow and low", 1.5, {683, 480}, {683, 480}},
      {"exactly", 1.0, {593, 468}, {593, 468}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowPlacement p = PlacementAt(OptionsWindowDesign(), c.factor, c.available);
    // The client area keeps its full scaled size even where the viewport is smaller; the
    // difference is what has to be scrolled.
    EXPECT_EQ(p.client, ToPixels(8895, 7020, c.factor));
    EXPECT_EQ(p.viewport, c.viewport);
    // An ASSERT, because the next check indexes this vector and must not run on one that is too
    // short.
    ASSERT_EQ(p.controls.size(), OptionsWindowDesign().controls.size());
    EXPECT_EQ(p.controls[kAuthorFrame],
              ToPixels(OptionsWindowDesign().controls[kAuthorFrame].rect, c.factor));
  }
}

TEST(ElideMiddle, KeepsBothEndsOfATextThatIsTooWide) {
  // Each code point counts 10 units, so a Cyrillic letter is as wide as a Latin one although it
  // takes two bytes in UTF-8.
  const auto width = [](const std::string& text) { return CountCodePoints(text) * 10; };
  struct Case {
    std::string text;
    int room;
    std::string shown;
  };
  // A text exactly as wide as the room stays whole. In a room of 49 four characters fit: the
  // ellipsis takes one, and of the other three the front gets two and the end one. With a room of
  // 5 the ellipsis is still returned, though it is 10 wide, while an empty text stays empty.
  const Case cases[] = {
      {"abcdef", 60, "abcdef"},    {"abcdef", 59, "ab…ef"}, {"abcdefg", 49, "ab…g"},
      {"Песня.mp3", 60, "Пес…p3"}, {"abc", 5, "…"},         {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ElideMiddle(c.text, c.room, width), c.shown) << c.text;
}

}  // namespace
}  // namespace vellorin::ui::testing
