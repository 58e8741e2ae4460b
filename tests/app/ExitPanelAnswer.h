#pragma once

#include <string>

#include "platform/ModalResult.h"
#include "support/RecordingDesktop.h"
#include "ui/panels/TmExePanel2F.h"

// The next exit panel is answered with the button of choice (None: its
// Cancel); the document it was shown for goes to shownFor.
inline void AnswerExitPanel(TRecordingDesktop& desktop, TPanel2Result choice, std::string* shownFor = nullptr) {
  desktop.AnswerPanel<TTmExePanel2F>([choice, shownFor](TTmExePanel2F& panel) {
    panel.FormShow();
    EXPECT_EQ(panel.Caption, "終了");
    if (shownFor) *shownFor = panel.DocumentPath;
    for (std::size_t i = 0; i < panel.Buttons.size(); ++i)
      if (panel.Buttons[i].Result == choice) panel.ButtonClick(i);
    if (choice == TPanel2Result::None) panel.CancelClick();
    return panel.Result == ResultNumber(TPanel2Result::None) ? kModalCancel : kModalOk;
  });
}
