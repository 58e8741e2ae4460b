#pragma once

#include <QObject>

class QSocketNotifier;
class TMainForRunF;

// Serves the other instances' requests from the window's event loop, as
// soon as one is waiting on the main window's listener.
class TFamilyWatch : public QObject {
 public:
  explicit TFamilyWatch(TMainForRunF& main);

 private:
  QSocketNotifier* Notifier = nullptr;
};
