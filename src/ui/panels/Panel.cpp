#include "ui/panels/Panel.h"

#include "platform/Desktop.h"

TPanel::~TPanel() = default;

int TPanel::ShowModal() { return CurrentDesktop().RunPanel(*this); }
