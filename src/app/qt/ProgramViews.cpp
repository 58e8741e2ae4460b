/*
 * Registers with the desktop the views of the panels, printer, sound, editors, camera, tables and
 * sharing panels, and installs the sound device plugin, Qt printing, capture and the slide show's
 * desktop, all in one pass.
 */
#include "app/qt/ProgramViews.h"

#include "media/sound/SoundDevicePlugin.h"
#include "platform/qt/QtPrintDevice.h"
#include "ui/camera/qt/CameraViews.h"
#include "ui/capture/qt/QtCapture.h"
#include "ui/editors/qt/EditorViews.h"
#include "ui/panels/qt/PrinterView.h"
#include "ui/panels/qt/SoundEditView.h"
#include "ui/panels/qt/TmExePanelView.h"
#include "ui/seethrough/qt/X11SlideShow.h"
#include "ui/share/qt/NetLinkPanelView.h"
#include "ui/share/qt/SendPanelView.h"
#include "ui/tables/qt/TableViews.h"

void RegisterProgramViews() {
  InstallSoundDevicePlugin();
  RegisterPanelsViews();
  RegisterPrinterView();
  InstallQtPrintDevice();
  RegisterSoundViews();
  RegisterEditorViews();
  RegisterCameraViews();
  RegisterTableDialogViews();
  RegisterNetLinkPanelView();
  RegisterSendPanelView();
  InstallQtCapture();
  InstallSlideShowDesktop("soffice");
}
