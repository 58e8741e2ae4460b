#pragma once

#include <memory>
#include <span>
#include <string>

#include "media/sound/SoundStream.h"
#include "model/ObjRef.h"
#include "platform/AudioDevice.h"
#include "ui/panels/Panel.h"

class TSoundEditF;
class TVFile;

// The sound recording dialog ("録音 - ") of the waveform editor: the input
// opens in the editor's format and shows its left and right level all the
// time; while recording, every captured buffer goes to the scratch stream
// "*RecSound" and the caption shows the seconds recorded; at the end the
// recording is inserted into the editor at its selection start.
class TRecSoundF : public TPanel {
 public:
  TRecSoundF();
  ~TRecSoundF() override;

  // Shows the dialog modally: opening, the modal run, closing.
  int Execute();

  // ---- Handlers ----

  void FormShow();
  void FormHide();
  // "録音開始": buffers captured from now on are recorded.
  void StartRecBtnClick();
  // "録音終了": the recording goes into the editor.
  void StopRecBtnClick();
  // "録音キャンセル".
  void CancelBtnClick();
  // "ﾌｧｲﾙから読込み": the editor loads a file once the dialog is gone.
  void LoadFromFileClick();
  // The desktop's volume program on its recording or its playback page.
  void RecVolumeBtnClick();
  void PlayVolumeBtnClick();
  // Takes every buffer the input filled since the last time.
  void RecSoundTimerTimer();
  // 10 ms; and 100 ms, which processes when nothing did for a second.
  void RecSoundModuleFastTimerTimer();
  void RecSoundModuleTimerTimer();

  TSoundEditF* Editor = nullptr;
  TObjRef Part;
  std::unique_ptr<TAudioInput> Device;
  TWaveFormat Format;
  bool Recording = false;
  bool LoadRequested = false;
  bool Processing = false;
  std::unique_ptr<TVFile> RecStream;
  int LastProcessing = 0;

  // ---- What the view shows ----

  std::string Caption = "録音 - ";
  bool StartEnabled = true;
  bool StopEnabled = false;
  bool LoadEnabled = true;
  int LeftLevel = 0;   // 0..128
  int RightLevel = 0;  // 0..128
  bool FastTimerEnabled = false;
  bool ModuleTimerEnabled = false;
  bool CloseRequested = false;

 private:
  void Close() { CloseRequested = true; }
  void OpenDevice();
  void CloseDevice();
  void DropRecording();
  void ProcessBuffer(std::span<const std::uint8_t> buffer);
  // meterOnly: buffers are measured, not recorded; at most limit of them.
  void ProcessPending(bool meterOnly, int limit);
};
