/*
 * Resolves the command dialog's host. SetCommandDialogHost stores a pointer, and CommandDialogHost
 * returns it, or a static fallback when none is set or it was set to null.
 */
#include "ui/panels/CommandDialogHost.h"

namespace {

// The fallback's queries answer empty or false, and its actions do nothing.
class TAbsentWindow final : public TCommandDialogHost {
 public:
  std::string DocumentPath() const override { return {}; }
  bool StayOnTop() const override { return false; }
  bool PresentationRunning() const override { return false; }
  void PostCommandText(TCommandCode, const std::string&) override {}
  void SetPresentationFile(const std::string&) override {}
  std::vector<TRect> MonitorBounds() const override { return {}; }
  void BoardResized() override {}
  void OpenInNewInstance(const std::string&) override {}
  void AddFiles(const std::vector<std::string>&) override {}
  void ApplyStylusSettings(bool) override {}
  void SaveSeparateBoard(TObj*) override {}
};

TAbsentWindow Absent;
TCommandDialogHost* Registered = nullptr;

}  // namespace

void SetCommandDialogHost(TCommandDialogHost* host) { Registered = host; }

// Callers always get a reference, never null.
TCommandDialogHost& CommandDialogHost() { return Registered ? *Registered : Absent; }
