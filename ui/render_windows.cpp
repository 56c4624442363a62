// Renders the two windows in their main states to PNG files, so the layout can
// be looked at without a desktop:
//   vellorin-render-windows OUTDIR [FONT]
// writes OUTDIR/main-ready.png, main-running.png and options.png. FONT is a
// QFont description such as "DejaVu Sans,12". Each picture has the window's
// caption drawn above its client area, as a title bar would show it.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/file_system.h"
#include "settings/memory_store.h"
#include "ui/frm_main.h"
#include "ui/frm_options.h"
#include "ui/resources.h"
#include "ui/window_context.h"

namespace {

using namespace vellorin;

bool Save(QWidget& window, const QString& path) {
  // In device pixels, so a scaled screen (QT_SCALE_FACTOR) shows as it would.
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
  std::printf("%s: %dx%d\n", qPrintable(path), logical.width(), logical.height());
  return image.save(path);
}

// The real file services, slowed per folder; the running window is drawn
// while the walk is in its fifth folder, when the progress display shows.
class SnapshotFileSystem : public platform::FileSystem {
 public:
  SnapshotFileSystem(QWidget& window, QString path) : window_(window), path_(std::move(path)) {}
  platform::FolderRead ReadFolder(const std::string& dir, const std::string* mask,
                                  const std::stop_token& stop) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (++reads_ == 5) saved = Save(window_, path_);
    return real_.ReadFolder(dir, mask, stop);
  }
  platform::Attributes GetAttributes(const std::string& p) override {
    return real_.GetAttributes(p);
  }
  platform::Length GetLength(const std::string& p) override { return real_.GetLength(p); }
  bool CanOpenForReading(const std::string& p) override { return real_.CanOpenForReading(p); }
  std::unique_ptr<platform::OutputFile> OpenForOutput(const std::string& p,
                                                      platform::Error* error) override {
    return real_.OpenForOutput(p, error);
  }
  bool saved = false;

 private:
  QWidget& window_;
  QString path_;
  int reads_ = 0;
  platform::FileSystem& real_ = platform::RealFileSystem();
};

struct RunEnded {};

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
  ui::WindowContext context;
  context.store = &store;
  context.fs = &platform::RealFileSystem();
  context.services.message_box = [](QWidget*, const QString&, int, const QString&) { return 1; };
  context.services.browse_for_folder = [](QWidget*, const QString&) { return QString(); };
  context.services.open_url = [](const QUrl&) {};
  context.services.end_program = [] { throw RunEnded{}; };
  QApplication::setWindowIcon(ui::ProgramIcon());

  bool ok = true;
  ui::frmMain window(context);
  window.Load(QFile::encodeName(folder).toStdString());
  window.show();
  QApplication::processEvents();
  ok &= Save(window, out + QStringLiteral("/main-ready.png"));

  ui::frmOptions& options = window.Options();
  options.show();
  QApplication::processEvents();
  ok &= Save(options, out + QStringLiteral("/options.png"));
  options.hide();

  SnapshotFileSystem snapshot(window, out + QStringLiteral("/main-running.png"));
  context.fs = &snapshot;
  window.chkSubfolder->setChecked(true);
  try {
    window.cmdOK->click();
  } catch (const RunEnded&) {
  }
  ok &= snapshot.saved;
  std::printf("main window factor %.2f, options window factor %.2f\n", window.LayoutFactor(),
              options.LayoutFactor());
  return ok ? 0 : 1;
}
