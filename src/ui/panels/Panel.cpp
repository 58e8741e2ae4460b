/*
 * Counts the panels being run modally at this moment. ShowModal holds a TOpenPanel guard while the
 * desktop runs the panel, so nested panels each add one to the count.
 */
#include "ui/panels/Panel.h"

#include "platform/Desktop.h"
#include "ui/panels/OpenPanels.h"

namespace {

int gOpenPanels = 0;

struct TOpenPanel {
  TOpenPanel() { ++gOpenPanels; }
  ~TOpenPanel() { --gOpenPanels; }
  TOpenPanel(const TOpenPanel&) = delete;
  TOpenPanel& operator=(const TOpenPanel&) = delete;
};

}  // namespace

int OpenPanelCount() { return gOpenPanels; }

TPanel::~TPanel() = default;

int TPanel::ShowModal() {
  // The guard lowers the count again when RunPanel returns or throws.
  const TOpenPanel open;
  return CurrentDesktop().RunPanel(*this);
}
