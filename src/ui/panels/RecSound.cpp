/*
 * Records sound for the sound editor. FormShow opens an audio input in the editor's format, and
 * timers poll it. ProcessBuffer measures each buffer's levels for the meters and, while recording,
 * appends the buffer to a stream in the scratch file. Stop hands that stream to the editor, Cancel
 * drops it, and load-from-file asks the editor to load after the hide.
 */
#include "ui/panels/RecSound.h"

#include <algorithm>
#include <cstdio>

#include "core/Clock.h"
#include "core/Messages.h"
#include "storage/FileM.h"
#include "storage/VFile.h"
#include "ui/panels/SoundEdit.h"

namespace {

constexpr int kLevelTop = 128;
// The slow timer steps in only when nothing was processed for more than this long.
constexpr int kModuleGapMs = 1000;

std::string RecordingCaption(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "録音中 -%8.1f秒", seconds);
  return text;
}

// The peak distance from the mean of one channel's samples.
struct TLevel {
  std::int64_t sum = 0, count = 0;
  // The start values lie beyond any sample, so the first Add sets both.
  int lowest = 1 << 20, highest = -(1 << 20);
  void Add(int v) {
    sum += v;
    ++count;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  int Value() const {
    if (count == 0) return 0;
    // The level is the furthest distance from the rounded mean. Samples 100, 140 and 120 give a
    // mean of 120 and a level of 20.
    const std::int64_t mean = (sum + count / 2) / count;
    return static_cast<int>(std::max<std::int64_t>(highest - mean, std::abs(lowest - mean)));
  }
};

}  // namespace

TRecSoundF::TRecSoundF() = default;

TRecSoundF::~TRecSoundF() {
  CloseDevice();
  DropRecording();
}

int TRecSoundF::Execute() {
  FormShow();
  // FormShow may already have asked to close (no editor), and then the panel is never shown.
  const int result = CloseRequested ? 0 : ShowModal();
  FormHide();
  return result;
}

void TRecSoundF::OpenDevice() {
  CloseDevice();
  Device = OpenAudioInput(TAudioFormat{static_cast<int>(Format.SamplesPerSec), Format.Channels, Format.BitsPerSample});
  if (Device) ModuleTimerEnabled = true;
}

void TRecSoundF::CloseDevice() {
  ModuleTimerEnabled = false;
  Device.reset();
  Recording = false;
}

void TRecSoundF::DropRecording() {
  if (RecStream) RecStream->Clear();
  RecStream.reset();
}

void TRecSoundF::FormShow() {
  CloseRequested = false;
  if (!Editor) {
    ShowErrorMessage("編集対象サウンドが見つかりません。");
    Close();
    return;
  }
  StopEnabled = false;
  Part = Editor->Target;
  Recording = LoadRequested = false;
  DropRecording();
  LoadEnabled = StartEnabled = true;
  Caption = "録音開始ﾎﾞﾀﾝで録音開始";
  Format = TSoundEditF::FormatOfIndex(Editor->FormatIndex);
  OpenDevice();
  if (!Device)
    ShowErrorMessage(
        "録音デバイスが開けません。録音なしで動作します。\nﾃﾞｽｸﾄｯﾌﾟのｻｳﾝﾄﾞ設定で録音可能かどうかを確認下さい。");
  FastTimerEnabled = true;
}

void TRecSoundF::FormHide() {
  FastTimerEnabled = false;
  CloseDevice();
  DropRecording();
  TSoundEditF* editor = Editor;
  Editor = nullptr;
  // Editor is cleared and the device closed before the editor loads.
  if (LoadRequested && editor) editor->LoadFromFile();
}

void TRecSoundF::ProcessBuffer(std::span<const std::uint8_t> buffer) {
  const bool sixteen = Format.BitsPerSample == 16;
  const bool stereo = Format.Channels == 2;
  TLevel levels[2];
  const std::size_t width = sixteen ? 2 : 1;
  for (std::size_t i = 0, k = 0; i + width <= buffer.size(); i += width, ++k) {
    // 16-bit samples are signed little-endian, and 8-bit samples stay unsigned, 0 to 255.
    const int v = sixteen ? static_cast<std::int16_t>(buffer[i] | buffer[i + 1] << 8) : buffer[i];
    // Stereo samples are interleaved: even ones go to the left level, odd ones to the right.
    levels[stereo ? k % 2 : 0].Add(v);
  }
  int left = levels[0].Value();
  int right = stereo ? levels[1].Value() : left;
  if (sixteen) {
    // Scales 16-bit levels to the 8-bit meter range: 32767 / 256 = 127.
    left /= 256;
    right /= 256;
  }
  if (Editor) {
    LeftLevel = std::min(left, kLevelTop);
    RightLevel = std::min(right, kLevelTop);
  }
  // Without Recording or FileM, the buffer only feeds the meters.
  if (!Recording || !FileM) return;
  if (!RecStream) {
    // The stream is created on the first recorded buffer.
    RecStream = std::make_unique<TVFile>(FileM->ScratchFile(), "*RecSound");
    RecStream->Clear();
  }
  RecStream->Seek(RecStream->Size());
  RecStream->Write(buffer.data(), static_cast<std::int32_t>(buffer.size()));
  // Example: 16-bit stereo at 44100 is 176400 bytes a second, so 352800 bytes shows as 2.0 s.
  const std::int64_t perSecond = std::int64_t{Format.BitsPerSample / 8} * Format.SamplesPerSec * Format.Channels;
  const std::int64_t ms = perSecond > 0 ? std::int64_t{RecStream->Size()} * 1000 / perSecond : 0;
  const std::string caption = RecordingCaption(ms / 1000.0);
  if (caption != Caption) Caption = caption;
}

void TRecSoundF::ProcessPending(bool meterOnly, int limit) {
  if (!Device) return;
  Device->Poll();
  const bool recording = Recording;
  // Recording is turned off for this pass, so pending buffers are only measured, and then
  // restored.
  if (meterOnly) Recording = false;
  for (int n = 0; n < limit; ++n) {
    const std::span<const std::uint8_t> buffer = Device->NextBuffer();
    if (buffer.empty()) break;
    ProcessBuffer(buffer);
    Device->ReleaseBuffer();
  }
  Recording = recording;
}

void TRecSoundF::RecSoundTimerTimer() {
  // Processing blocks nested runs started from the timers or the buttons.
  if (Processing) return;
  Processing = true;
  LastProcessing = MillisecondsOfDay();
  ProcessPending(false, TAudioInput::kBuffers);
  Processing = false;
}

void TRecSoundF::RecSoundModuleFastTimerTimer() {
  if (FastTimerEnabled) RecSoundTimerTimer();
}

void TRecSoundF::RecSoundModuleTimerTimer() {
  if (ModuleTimerEnabled && MillisecondsBetween(MillisecondsOfDay(), LastProcessing) > kModuleGapMs) RecSoundTimerTimer();
}

void TRecSoundF::StartRecBtnClick() {
  // Buffers pending from before are processed first, and whatever remains is only measured before
  // Recording is set.
  RecSoundTimerTimer();
  Caption = RecordingCaption(0);
  // What was captured before the click is only measured.
  ProcessPending(true, TAudioInput::kBuffers);
  Recording = true;
  LoadEnabled = StartEnabled = false;
  StopEnabled = true;
}

void TRecSoundF::StopRecBtnClick() {
  // The last buffers are taken in before the device closes.
  RecSoundTimerTimer();
  CloseDevice();
  if (RecStream) {
    // The stream is rewound so the editor reads it from the start.
    RecStream->Seek(0);
    if (Editor) Editor->InsertSound(nullptr, *RecStream);
    DropRecording();
  }
  Close();
}

void TRecSoundF::CancelBtnClick() {
  CloseDevice();
  DropRecording();
  Close();
}

void TRecSoundF::LoadFromFileClick() {
  LoadRequested = true;
  Close();
}

void TRecSoundF::RecVolumeBtnClick() {
  // The true argument selects the recording side of the mixer program, and false selects playback.
  if (!StartMixerProgram(true)) ShowWarningMessage("音量を調整するﾌﾟﾛｸﾞﾗﾑ(pavucontrol)を起動できません。");
}

void TRecSoundF::PlayVolumeBtnClick() {
  if (!StartMixerProgram(false)) ShowWarningMessage("音量を調整するﾌﾟﾛｸﾞﾗﾑ(pavucontrol)を起動できません。");
}
