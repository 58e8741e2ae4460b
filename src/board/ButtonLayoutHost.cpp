/*
 * Keeps the registered layout host in a file-level pointer; the accessor returns a do-nothing host
 * when none is set, so callers never receive null.
 */
#include "board/ButtonLayoutHost.h"

namespace {

class TNoLayout final : public TButtonLayoutHost {
 public:
  bool CommandFace(ToolButtonCode, TImg&) override { return false; }
  void MakeButtonPart(ToolButtonCode, double, double, const TImg*) override {}
};

TNoLayout NoLayout;
TButtonLayoutHost* Registered = nullptr;

}  // namespace

// Passing nullptr brings back the do-nothing host.
void SetButtonLayoutHost(TButtonLayoutHost* host) { Registered = host; }

TButtonLayoutHost& ButtonLayoutHost() { return Registered ? *Registered : NoLayout; }
