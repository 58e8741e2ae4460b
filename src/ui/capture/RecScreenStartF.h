#pragma once

#include <string>
#include <vector>

#include "media/capture/RecordingSettings.h"
#include "ui/panels/Panel.h"

// The recording settings dialog: when a recording starts and stops, how
// often the screen is checked, the pointer's size, the mouse part and the
// sound. The capture form loads the remembered choices into it, shows it,
// and records when it was left with its start button.
class TRecScreenStartF : public TPanel {
 public:
  static const std::vector<std::string>& SoundItems();
  static const std::vector<std::string>& CursorItems();
  static const std::vector<std::string>& SpeedItems();

  std::vector<std::string> MouseItems;
  int MouseIndex = 0;
  int CursorIndex = 1;
  int SoundIndex = 1;
  int SpeedIndex = 3;
  TRecordingStart Start = TRecordingStart::AtOnce;
  bool StartByPrintScreen = true;
  TRecordingStop Stop = TRecordingStop::EscapeOr60Seconds;
  bool StopByPrintScreen = true;
  // Left with the start button.
  bool Started = false;
  bool CloseRequested = false;

  // The remembered choices into the controls.
  void LoadSettings(const TRecordingSettings& settings);
  // The mouse part list, with the item of that name chosen ("なし" when
  // there is none).
  void FillMouseList(const std::string& mousePartName);
  // The controls as remembered choices.
  TRecordingSettings StoredSettings() const;

  void FormShow();
  void RecStartBtnClick();
  void CancelBtnClick();
  void SetDefaultBtnClick();
};
