/*
 * Hooks the family listener into the Qt event loop: each readable notice makes the main form serve
 * one waiting request; a negative handle leaves no notifier.
 */
#include "app/qt/FamilyWatch.h"

#include <QSocketNotifier>

#include "app/MainForRun.h"
#include "app/FamilyMessages.h"

TFamilyWatch::TFamilyWatch(TMainForRunF& main) {
  const int handle = main.Family().Listener().Handle();
  if (handle < 0) return;
  Notifier = new QSocketNotifier(handle, QSocketNotifier::Read, this);
  connect(Notifier, &QSocketNotifier::activated, this, [&main] { main.Family().ServeFamilyRequest(); });
}
