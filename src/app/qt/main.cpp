#include <QApplication>
#include <QByteArray>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <filesystem>
#include <string>

#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "app/qt/CameraServerMain.h"
#include "app/qt/FamilyWatch.h"
#include "app/qt/LateWindows.h"
#include "app/qt/MainView.h"
#include "app/qt/PartDrag.h"
#include "app/qt/PopupViews.h"
#include "app/qt/ProgramViews.h"
#include "app/qt/QtCameraClientHost.h"
#include "app/qt/QtMainWindowView.h"
#include "app/qt/RunLoopTimer.h"
#include "app/qt/ShareWakeups.h"
#include "app/PageBackdrop.h"
#include "app/PartExchange.h"
#include "app/ProgramArguments.h"
#include "app/WindowHints.h"
#include "media/camera/CameraProtocol.h"
#include "parts/RichText.h"
#include "platform/FontMatchWarmer.h"
#include "platform/HeapSettings.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtMetafileRenderer.h"
#include "ui/panels/qt/PageSelectView.h"

namespace {

std::string ExecutablePath(const char* argv0) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(argv0 ? argv0 : "tarmola") : self.string();
}

}  // namespace

int main(int argc, char** argv) {
  KeepHeapBetweenUses();
  // One board pixel is one device pixel, whatever the screen's scale.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", QByteArray("0"));
  // Pen and touch input reach the board as themselves; a mouse made up from
  // them would draw every stroke twice.
  QCoreApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTabletEvents, false);
  QCoreApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents, false);
  // Before the application: its converter forks a helper, as small as the
  // process is now.
  TQtMetafileRenderer metafiles;
  QApplication app(argc, argv);
  QApplication::setApplicationName("tarmola");
  // Qt's own dialogs (files, colours) speak the desktop's language; the
  // board's own texts are Japanese whatever it is.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale::system(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);
  // The window's close decides whether the program ends (a board may be
  // followed by another).
  QApplication::setQuitOnLastWindowClosed(false);
  // A camera server opens no board and shows no window.
  if (std::string cameraFields; FindCameraStartSwitch(TProgramArguments::JoinArguments(argc, argv), cameraFields))
    return RunCameraServerInstance(cameraFields);
  TFontMatchWarmer fonts(kDefaultTextFontName);
  TQtDesktop desktop;
  RegisterProgramViews();
  int result = 0;
  {
    TGlobalModules modules(ExecutablePath(argv[0]), TProgramArguments::JoinArguments(argc, argv));
    TMainView window(*MainForRunF);
    window.resize(1024, 768);
    TQtPopupViews popups(window, *MainForRunF);
    MainForRunF->Hints().SetPopups(&popups);
    TLateMessageWindow messages(*PrintF, *MainForRunF);
    TPageSelectView pageList(PageSelectF(), window);
    TLateHintEditWindow partInfo(HintEditF(), &window);
    TLateFindObjWindow partSearch(FindObjF(), &window);
    TLateAnimEditWindow animEditor(&window);
    desktop.SetMainForm(&window);
    InstallSessionEndHandlers();
    TFamilyWatch familyWatch(*MainForRunF);
    TQtPartDrag partDrag(window);
    MainForRunF->Exchange().SetPartDrag(&partDrag);
    TRunLoopTimer runLoop;
    TQtShareWakeups shareWakeups(RunMainLoopTick);
    TQtCameraClientHost cameraHost(window, ExecutablePath(argv[0]));
    TCaptureImageF cameras(cameraHost);
    // The window shows once the start-up has made the board's first picture
    // (TMainView::StartTick).
    result = app.exec();
    // The board camera goes with the camera client.
    MainForRunF->Backdrop().SetBoardCameraPart(nullptr);
    MainForRunF->Exchange().SetPartDrag(nullptr);
    MainForRunF->Hints().SetPopups(nullptr);
    desktop.SetMainForm(nullptr);
  }
  return result;
}
