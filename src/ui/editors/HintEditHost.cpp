/*
 * Hands out the registered main window, or a window that ignores every request while none is
 * registered, so callers never test for null.
 */
#include "ui/editors/HintEditHost.h"

namespace {

class TAbsentWindow final : public THintEditHost {
 public:
  void PostCommandText(TCommandValue, TCommandValue, const std::string&, TCommandCode) override {}
  void UpdateCaption() override {}
};

TAbsentWindow Absent;
THintEditHost* Registered = nullptr;

}  // namespace

void SetHintEditHost(THintEditHost* host) { Registered = host; }

THintEditHost& HintEditHost() { return Registered ? *Registered : Absent; }
