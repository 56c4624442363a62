// Renders the windows in their main states to PNG files, so the layout can be
// looked at without a desktop:
//   vellorin-render-windows OUTDIR [FONT]
// writes OUTDIR/main-ready.png, main-running.png, options.png and picker.png.
// FONT is a QFont description such as "DejaVu Sans,12". Each picture has the
// window's caption drawn above what the window shows, as a title bar would,
// and is as large as the window is on the screen (in device pixels). Prints
// each window's size beside the screen's available area.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "settings/memory_store.h"
#include "tools/tool_context.h"
#include "ui/qt/folder_dialog.h"
#include "ui/hooked_file_system.h"
#include "ui/main_window.h"
#include "ui/options_window.h"
#include "ui/qt/qt_window_view.h"
#include "ui/qt/resources.h"
#include "ui/qt/translations.h"

namespace {

using namespace vellorin;

bool Save(QWidget& window, const QString& path) {
  // In device pixels, so a scaled screen shows as it would.
  const QPixmap client = window.grab();
  const qreal ratio = client.devicePixelRatio();
  const QFontMetrics fm(window.font());
  const int bar = fm.height() + 8;
  const QSize logical = client.deviceIndependentSize().toSize();
  QImage image((QSizeF(logical.width(), logical.height() + bar) * ratio).toSize(),
               QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(QColor(0x3c, 0x4a, 0x5a));
  QPainter painter(&image);
  painter.setPen(Qt::white);
  painter.setFont(window.font());
  painter.drawText(QRect(6, 0, logical.width() - 12, bar), Qt::AlignVCenter | Qt::AlignLeft,
                   window.windowTitle());
  painter.drawPixmap(0, bar, client);
  painter.end();
  const QSize screen = window.screen()->availableGeometry().size();
  const bool fits = logical.width() <= screen.width() && logical.height() + bar <= screen.height();
  std::printf("%s: %dx%d with its title, screen %dx%d (logical pixels, ratio %.2f): %s\n",
              qPrintable(path), logical.width(), logical.height() + bar, screen.width(),
              screen.height(), ratio, fits ? "fits" : "DOES NOT FIT");
  return image.save(path) && fits;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [FONT]\n", argv[0]);
    return 2;
  }
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  if (argc > 2) {
    QFont font;
    font.fromString(QString::fromLocal8Bit(argv[2]));
    QApplication::setFont(font);
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);

  QTemporaryDir tree;
  const QString folder = tree.path() + QStringLiteral("/Музыка");
  for (int i = 0; i < 12; ++i) {
    const QString sub = folder + QStringLiteral("/Альбом %1").arg(i);
    QDir().mkpath(sub);
    std::ofstream(QFile::encodeName(sub + QStringLiteral("/Песня %1.mp3").arg(i)).toStdString());
  }

  settings::MemoryStore store;
  ui::ProgramContext context = tools::ToolContext(store);
  ui::WindowServices services;
  services.ask = [](QWidget*, const ui::Message&) { return ui::Answer::kOk; };
  services.pick_folder = [](QWidget*, const std::string&, const std::string&) {
    return std::optional<std::string>();
  };
  services.open_address = [](const std::string&) {};
  services.quit = [] { QCoreApplication::exit(0); };
  // Qt's own texts in Russian, as the program shows them.
  ui::InstallQtTranslations(app);
  QApplication::setWindowIcon(ui::ProgramIcon());

  bool ok = true;
  ui::QtViewFactory views(services);
  ui::MainWindow window(context, views);
  window.Load(QFile::encodeName(folder).toStdString());
  window.Show();
  auto& main_view = static_cast<ui::QtWindowView&>(window.View());
  QApplication::processEvents();
  ok &= Save(main_view, out + QStringLiteral("/main-ready.png"));

  auto& options = static_cast<ui::QtWindowView&>(window.Options().View());
  options.show();
  QApplication::processEvents();
  ok &= Save(options, out + QStringLiteral("/options.png"));
  options.hide();
  const double options_factor = window.Options().LayoutFactor();

  const std::unique_ptr<QFileDialog> picker =
      ui::MakeFolderDialog(&main_view, QStringLiteral("Выберите папку для индексирования"), folder);
  picker->show();
  // The picker lists the folder in the background, then sorts it.
  for (int i = 0; i < 30; ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ok &= Save(*picker, out + QStringLiteral("/picker.png"));
  picker->hide();

  // The walk slowed per folder; the running window is drawn from the UI
  // thread while the walk reads its fifth folder.
  std::atomic<int> reads{0};
  bool running_saved = false;
  ui::HookedFileSystem slowed([&](const std::string&, const std::stop_token&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (++reads != 5) return;
    QMetaObject::invokeMethod(
        &main_view,
        [&] { running_saved = Save(main_view, out + QStringLiteral("/main-running.png")); },
        Qt::BlockingQueuedConnection);
  });
  context.fs = &slowed;
  main_view.SetCheck(ui::kRecursiveCheck, ui::Check::kChecked);
  QTimer::singleShot(0, &main_view, [&main_view] {
    static_cast<QAbstractButton*>(main_view.Control(ui::kOkButton))->click();
  });
  QApplication::exec();
  ok &= running_saved;
  std::printf("main window factor %.2f, options window factor %.2f\n", window.LayoutFactor(),
              options_factor);
  return ok ? 0 : 1;
}
