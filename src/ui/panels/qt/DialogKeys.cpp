/*
 * Turns a Qt key press into the board's virtual key code and passes it to the run form's key
 * routing as a dialog key-down.
 */
#include "ui/panels/qt/DialogKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "app/MainForRun.h"
#include "app/qt/KeyCodes.h"
#include "app/KeyRouting.h"

bool ForwardKeyToBoard(QKeyEvent* event) {
  int key = VirtualKeyFromQt(event->key(), event->nativeScanCode());
  if (key == 0 || !MainForRunF) return false;
  MainForRunF->Keys().ForwardDialogKeyDown(key, true, ShiftStateFromQt(event->modifiers(), QGuiApplication::mouseButtons()));
  if (key != 0) return false;
  event->accept();
  return true;
}
