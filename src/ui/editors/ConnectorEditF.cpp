#include "ui/editors/ConnectorEditF.h"

#include <memory>

#include "journal/CommToBLink.h"
#include "script/RunSelection.h"
#include "ui/editors/HintEditF.h"

namespace {
std::unique_ptr<TConnectorEditF> Instance;
}  // namespace

void TConnectorEditF::SetTarget(TObj* part, const std::string& a, const std::string& b, const std::string& c) {
  TargetPart = part;
  Texts[0] = a;
  Texts[1] = b;
  Texts[2] = c;
}

TConnectorEditF& ConnectorEditF() {
  if (!Instance) Instance = std::make_unique<TConnectorEditF>();
  return *Instance;
}

void EditConnector(TObj* part) {
  if (!part) return;
  SelectPart(nullptr);
  TObjRef self = part;
  if (CommToBLinkF) CommToBLinkF->BeforeConnectorChange(part, nullptr);
  TConnectorEditF& editor = ConnectorEditF();
  editor.SetTarget(part, "", "", "");
  editor.ShowModal();
  if (self && CommToBLinkF) CommToBLinkF->AfterConnectorChange(part, nullptr);
  if (HintEditF().Visible) HintEditF().RefreshPartInfo();
}
