/*
 * Checks the scaling of the design and the texts of both windows. The first tests feed ToPixels()
 * and FitFactor() small layouts with known numbers. The later ones build the real main and options
 * windows under several fonts, and let TextFits() judge the controls at the geometry they were
 * given. The font has to be set before a window is built, because the layout factor is chosen for
 * the font in force at that time.
 */
#include "ui/layout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "ui/frm_main.h"
#include "ui/frm_options.h"
#include "ui/text_fit.h"
#include "ui/ui_test_support.h"

namespace vellorin::ui::testing {
namespace {

TEST(ToPixels, RoundsEdgesSoThatTouchingControlsStillTouch) {
  struct Case {
    Twips twips;
    double factor;
    QRect pixels;
  };
  // In the first row the right edge is (120 + 3975) / 15 = 273 and the left edge 8, hence the
  // width 265. At factor 1.5 the right edge is 409.5, rounded up to 410, and 410 - 12 gives 398.
  const Case cases[] = {
      {{120, 480, 3975, 285}, 1.0, QRect(8, 32, 265, 19)},
      {{1335, 3240, 1905, 195}, 1.0, QRect(89, 216, 127, 13)},
      {{7, 7, 7, 7}, 1.0, QRect(0, 0, 1, 1)},  // 0.47 .. 0.93 px
      {{120, 480, 3975, 285}, 1.5, QRect(12, 48, 398, 29)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToPixels(c.twips, c.factor), c.pixels);
  }
  // Two controls that touch in the design touch at any factor.
  for (const double factor : {1.0, 1.13, 1.37, 2.21}) {
    // The shared edge is 120 + 1455 = 1575 twips. At 1.13 it lies at 118.65 px, and both controls
    // round it to 119.
    const QRect a = ToPixels(Twips{120, 0, 1455, 375}, factor);
    const QRect b = ToPixels(Twips{1575, 0, 1335, 375}, factor);
    // QRect::right() is the last pixel inside the rectangle, one less than left plus width.
    EXPECT_EQ(a.right() + 1, b.left()) << factor;
  }
}

TEST(FitFactor, IsTheSmallestFactorAtWhichTheTextFits) {
  QWidget window;
  auto* label = new QLabel(QStringLiteral("Индексировать файлы по маске:"), &window);
  auto* check = new QCheckBox(QStringLiteral("OK"), &window);
  // At factor 1.0 the label gets 1500 / 15 = 100 px by 17 px, too little for its sentence, so the
  // label forces the factor up.
  WindowLayout layout{600, 300, {{label, {0, 0, 1500, 255}}, {check, {0, 300, 1500, 255}}}};
  const double factor = FitFactor(layout);
  EXPECT_GT(factor, 1.0);
  // Holds without ApplyLayout(), as FitFactor() leaves the widgets placed at the factor it
  // returns.
  EXPECT_TRUE(TextFits(*label));
  // One step of the search lower, the label must be cut off again; this proves that the factor
  // found is the smallest.
  ApplyLayout(window, layout, factor - 0.01);
  EXPECT_FALSE(TextFits(*label));
  EXPECT_EQ(window.size(), ToPixels(600, 300, factor - 0.01));

  label->setText(QStringLiteral("a"));
  EXPECT_EQ(FitFactor(layout), 1.0);  // never smaller than the design
}

// Every control of a window whose text does not fit, by name.
QStringList CutOff(const QWidget& window) {
  QStringList cut;
  // The search goes down through all levels, so inner widgets that Qt creates itself are measured
  // too. They may have no object name, which is why the class name is added to the report.
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    if (!TextFits(*w)) cut << w->objectName() + "/" + w->metaObject()->className();
  }
  return cut;
}

class WindowLayoutTest : public WindowTest {};

TEST_F(WindowLayoutTest, EveryTextFitsItsControlInEveryFont) {
  const QFont saved = QApplication::font();
  struct Case {
    const char* family;
    double points;
  };
  // The null family stands for the application's own font, left as it is.
  const Case fonts[] = {{nullptr, 0},         {"DejaVu Sans", 8},      {"DejaVu Sans", 12},
                        {"DejaVu Serif", 10}, {"DejaVu Sans Mono", 9}, {"DejaVu Sans", 20}};
  for (const Case& f : fonts) {
    QFont font = saved;
    if (f.family) {
      font = QFont(QString::fromLatin1(f.family));
      font.setPointSizeF(f.points);
    }
    SCOPED_TRACE(font.toString().toStdString());
    QApplication::setFont(font);
    // New windows are built for each font, since the layout under test is made during
    // construction.
    frmMain main(context);
    main.Load("");
    // Creates and loads the options window without showing it, so its texts are measured while
    // hidden.
    frmOptions& options = main.Options();
    EXPECT_GE(main.LayoutFactor(), 1.0);
    EXPECT_GE(options.LayoutFactor(), 1.0);
    EXPECT_EQ(CutOff(main), QStringList());
    EXPECT_EQ(CutOff(options), QStringList());
    // The texts the run puts on the status line fit too.
    for (const char* status :
         {"Производится индексирование папки, ждите...", "Сохранение данных в файл, ждите...",
          "Создание индекса завершено"}) {
      main.lblWait->setText(QString::fromUtf8(status));
      EXPECT_TRUE(TextFits(*main.lblWait)) << status;
    }
    // The current-object line takes the width of its text, within the window.
    for (const QString& object :
         {QStringLiteral("a.mp3"), QStringLiteral("Песни/Ёж.mp3"), QString(300, QChar('w'))}) {
      // The line of 300 letters is there to overrun the window, so it may be shortened, but the
      // label must stay inside. The other two names have 5 and 12 characters and must appear
      // unchanged.
      main.ShowCurrentObject(object);
      EXPECT_TRUE(TextFits(*main.lblIndObj));
      EXPECT_TRUE(main.rect().contains(main.lblIndObj->geometry()));
      if (object.size() < 20) {
        EXPECT_EQ(main.lblIndObj->text(), object);
      }
    }
  }
  // The font belongs to the whole application, and later tests would otherwise run with the last
  // one of the list.
  QApplication::setFont(saved);
}

TEST_F(WindowLayoutTest, TextsAreTheDesignsWithTheLegendSlipsMended) {
  frmMain main(context);
  frmOptions& options = main.Options();
  const std::vector<std::pair<QWidget*, const char*>> texts = {
      {main.Label1, "Создать индекс для папки:"},
      {main.cmdBrowse, "..."},
      {main.optIdx[0], "Индексировать файлы по маске:"},
      {main.optIdx[1], "Индексировать только папки"},
      {main.chkSubfolder, "Рекурсивный перебор подпапок"},
      {main.lblWait, "Производится индексирование папки, ждите..."},
      {main.cmdOptions, "Настройки"},
      {main.cmdCancel, "Отмена"},
      {main.cmdOK, "OK"},
      {options.Frame3, "Имя файла индекса"},
      {options.Label4, "При создании индекса файл будет называться:"},
      {options.chkAsk, "Спрашивать о перезаписи файла, если существует"},
      {options.Frame1, "Шаблон файла индекса"},
      {options.Label1,
       "При создании индекса в файл будет записана информация в соответствии с этим шаблоном:"},
      {options.Frame2, "Интеграция"},
      {options.Label2, "Название пункта меню:"},
      {options.cmdAdd, "Создать/обновить пункт в контекстном меню папок"},
      {options.cmdDel, "Убрать пункт из контекстного меню папок"},
      {options.Frame4, "Легенда"},
      {options.Frame5, "Автор"},
      {options.legend[0],
       "Эти параметры можно использовать только в полях \"Шаблон файла индекса\" и \"Имя файла "
       "индекса\":"},
      {options.legend[1], "%0 - имя индексируемого объекта"},
      {options.legend[2], "%1 - имя папки, для которой создается индекс"},
      {options.legend[3], "%2 - сегодняшнее число 01...31"},
      {options.legend[4], "%3 - текущий месяц 01...12"},
      {options.legend[5], "%4 - текущий год, 2 цифры"},
      {options.legend[6], "%5 - текущий год, 4 цифры"},
      {options.legend[7], "%6 - текущее время, ЧЧ:ММ"},
      {options.legend[8], "%7 - текущее время, ЧЧ:ММ:СС"},
      {options.legend[9], "%8 - суммарный размер проиндексированных файлов"},
      {options.legend[10], "%9 - количество файлов/папок"},
  };
  for (const auto& [widget, text] : texts) {
    // The three casts exclude one another, so at most one of them fills the text. A widget of
    // another kind leaves it empty and fails the comparison.
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(widget)) shown = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) shown = button->text();
    if (auto* box = qobject_cast<QGroupBox*>(widget)) shown = box->title();
    EXPECT_EQ(shown, QString::fromUtf8(text)) << widget->objectName().toStdString();
  }
  // The array follows the legend from top to bottom and not the numbers in the labels' names, so
  // position 7 holds Label3.
  EXPECT_EQ(options.legend[7]->objectName(), "Label3");
  EXPECT_EQ(options.legend[10]->objectName(), "Label11");
}

}  // namespace
}  // namespace vellorin::ui::testing
