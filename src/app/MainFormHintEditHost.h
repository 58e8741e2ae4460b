#pragma once

#include "ui/editors/HintEditHost.h"

// The part information window's requests as the main window (`MainForRunF`)
// answers them.
class TMainFormHintEditHost final : public THintEditHost {
 public:
  void PostCommandText(TCommandValue data, TCommandValue argument, const std::string& text,
                       TCommandCode code) override;
  void UpdateCaption() override;
};
