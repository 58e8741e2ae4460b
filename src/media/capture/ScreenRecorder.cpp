/*
 * Records a screen area into the record stream the recording builder reads, optionally with sound.
 * WaitForStart polls keys, buttons and the clock until the start condition is met. Record then
 * loops: it writes a pointer record whenever buttons change, and on each due frame it writes a
 * pointer record if anything moved plus an image record for the span of rows that changed. It
 * stops on a stop key, a size or pass limit, or a stop request. Sound buffers are drained on every
 * pass, but their samples are written, with the DC offset removed, only during Record.
 */
#include "media/capture/ScreenRecorder.h"

#include <algorithm>
#include <cstring>

#include "core/Clock.h"
#include "core/Messages.h"
#include "platform/LittleEndian.h"
#include "storage/VFile.h"

namespace {

constexpr int kPassPauseMs = 10;
constexpr std::int64_t kMillisecondsPerDay = 86400000;
// Room kept free on the disk, and the most a recording may take of it.
constexpr std::int64_t kDiskReserve = std::int64_t{1} << 28;
constexpr std::int64_t kLargestBudget = (std::int64_t{1} << 31) - 1;

std::int32_t Bit(TCaptureButtonBit bit) { return static_cast<std::int32_t>(bit); }

// Removes one channel's DC offset within one buffer: the rounded mean of its interleaved samples
// is moved to centre and the results are clamped. For example, 8-bit samples 130, 132 and 134 have
// mean 132 and become 126, 128 and 130.
template <typename Sample>
void EvenChannel(std::span<std::uint8_t> samples, int channel, int channels, int centre, int low, int high) {
  const std::size_t step = sizeof(Sample) * channels;
  const std::size_t count = samples.size() / step;
  if (count == 0) return;
  auto read = [&](std::size_t i) -> int {
    const std::uint8_t* at = samples.data() + i * step + channel * sizeof(Sample);
    return sizeof(Sample) == 1 ? at[0] : static_cast<std::int16_t>(GetLe16(at));
  };
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += read(i);
  const auto n = static_cast<std::int64_t>(count);
  const int mean = static_cast<int>((sum + n / 2) / n);
  for (std::size_t i = 0; i < count; ++i) {
    const int value = std::clamp(read(i) - mean + centre, low, high);
    std::uint8_t* at = samples.data() + i * step + channel * sizeof(Sample);
    if (sizeof(Sample) == 1)
      at[0] = static_cast<std::uint8_t>(value);
    else
      PutLe16(at, static_cast<std::uint16_t>(value));
  }
}

}  // namespace

namespace {
TRecordingSource* Installed = nullptr;
bool CaptureStop = false;
}  // namespace

// Both loops clear the flag as they start, so only a request made during a wait or a recording
// counts.
void RequestCaptureStop() { CaptureStop = true; }

void SetRecordingSource(TRecordingSource* source) { Installed = source; }

TRecordingSource* InstalledRecordingSource() { return Installed; }

// Choices 0 and 1 both give 11025 Hz mono 8-bit, and the rate cycles with each choice. Choice 5 (k
// 4) is 22050 Hz mono 16-bit, and choice 8 (k 7) is 22050 Hz stereo 8-bit.
TAudioFormat RecordingSoundFormat(int soundChoice) {
  const int k = std::max(soundChoice - 1, 0);
  constexpr int kRates[] = {11025, 22050, 44100};
  return TAudioFormat{kRates[k % 3], k > 5 ? 2 : 1, (k / 3) % 2 == 1 ? 16 : 8};
}

// Each channel is evened on its own; any Bits other than 8 is read as signed little-endian 16-bit.
void RemoveDcOffset(std::span<std::uint8_t> samples, const TAudioFormat& format) {
  for (int channel = 0; channel < format.Channels; ++channel) {
    if (format.Bits == 8)
      EvenChannel<std::uint8_t>(samples, channel, format.Channels, 128, 0, 255);
    else
      EvenChannel<std::int16_t>(samples, channel, format.Channels, 0, -32768, 32767);
  }
}

TScreenRecorder::TScreenRecorder(TRecordingSource& source, TVFile& frames, const TDesktopRect& area,
                                 const TRecordingSettings& settings)
    : source_(source), frames_(frames), area_(area), settings_(settings) {
  // Buttons are polled only when a mouse part is chosen.
  pollButtons_ = !settings_.mousePartName.empty();
  PixelBits = CapturePixelBitsFor(source_.ScreenBits());
}

TScreenRecorder::~TScreenRecorder() { source_.WatchKeys(false); }

void TScreenRecorder::AttachSound(TAudioInput* input, TVFile* sound) {
  input_ = input;
  sound_ = sound;
}

void TScreenRecorder::WaitForStart() {
  // Only presses from now on count.
  source_.WatchKeys(true);
  for (TRecordingKey key : {TRecordingKey::Escape, TRecordingKey::NumLock, TRecordingKey::PrintScreen})
    source_.KeyPressed(key);
  source_.Buttons();
  CaptureStop = false;
  const int start = MillisecondsOfDay();
  // Ends on a stop request, after kWaitLimitMs, or when the start condition is met.
  while (!CaptureStop) {
    const int waited = MillisecondsSince(start);
    if (waited > kWaitLimitMs) break;
    const TRecordingStart how = settings_.Start();
    if (how == TRecordingStart::AtOnce) break;
    if (how == TRecordingStart::MouseButton) {
      const TMouseButtons buttons = source_.Buttons();
      // pressedSince also counts a press released between two polls.
      const auto down = [](const TMouseButtonState& b) { return b.down || b.pressedSince; };
      if (down(buttons.left) || down(buttons.right) || down(buttons.middle)) break;
    } else if (how == TRecordingStart::After3Seconds && waited >= kDelayedStartMs) {
      break;
    }
    if (settings_.PrintScreenStarts() && source_.KeyPressed(TRecordingKey::PrintScreen)) break;
    // The stop key also starts: its second press then stops.
    if (settings_.Stop() == TRecordingStop::EscapeOr60Seconds) {
      if (source_.KeyPressed(TRecordingKey::Escape)) break;
    } else if (settings_.Stop() == TRecordingStop::NumLock && source_.KeyPressed(TRecordingKey::NumLock)) {
      break;
    }
    // Sound arriving while waiting is released and not kept.
    DrainSound(false);
    source_.Pause(kPassPauseMs);
  }
  // Drops any PrintScreen press still pending, so it cannot count as a stop on the first pass.
  source_.KeyPressed(TRecordingKey::PrintScreen);
}

// Shapes lists each pointer shape in order of first sight, with ShapePictures kept beside it. A
// new shape's picture is taken from the source at once, and shape 0 gets none. The returned index
// is what cursor records carry.
int TScreenRecorder::ShapeIndex(std::uint64_t shape) {
  const auto found = std::find(Shapes.begin(), Shapes.end(), shape);
  if (found != Shapes.end()) return static_cast<int>(found - Shapes.begin());
  Shapes.push_back(shape);
  ShapePictures.push_back(shape != 0 ? source_.PointerShape() : TCursorShape{});
  return static_cast<int>(Shapes.size()) - 1;
}

// Always 0 without a mouse part, so cursor records then carry no buttons.
std::int32_t TScreenRecorder::ButtonBits() {
  if (!pollButtons_) return 0;
  const TMouseButtons buttons = source_.Buttons();
  const auto down = [](const TMouseButtonState& b) { return b.down || b.pressedSince; };
  return (down(buttons.left) ? Bit(TCaptureButtonBit::Left) : 0) |
         (down(buttons.right) ? Bit(TCaptureButtonBit::Right) : 0) |
         (down(buttons.middle) ? Bit(TCaptureButtonBit::Middle) : 0);
}

// lastTime_ is kept as the stamp for the End record.
void TScreenRecorder::WriteCursor(std::int32_t time, int index, int x, int y, std::int32_t buttons) {
  WriteCaptureRecord(frames_, {TCaptureRecordKind::Cursor, time, {index, x, y, buttons}});
  BytesWritten += kCaptureRecordBytes;
  lastTime_ = time;
}

bool TScreenRecorder::WriteChangedRows(std::int32_t time, const TCaptureRows& rows) {
  const int width = area_.Width(), height = area_.Height();
  if (width <= 0 || height <= 0 || !rows.data) return false;
  const auto rowBytes = static_cast<std::size_t>(CaptureRowBytes(width, PixelBits));
  const std::size_t total = rowBytes * static_cast<std::size_t>(height);
  // A changed width or height resets the kept rows to zero.
  if (previous_.size() != total) previous_.assign(total, 0);
  // The rows are compared where the grab left them; only a changed band is copied.
  const std::size_t pixelBytes =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(CaptureRowLayout(PixelBits).BytesPerPixel());
  auto grabbed = [&](int row) { return rows.data + row * rows.stride; };
  auto differs = [&](int row) { return std::memcmp(grabbed(row), previous_.data() + row * rowBytes, pixelBytes) != 0; };
  int first = 0;
  while (first < height && !differs(first)) ++first;
  if (first == height) return false;
  // Every row from the first to the last changed one is written, unchanged rows between included:
  // changes in rows 10 and 200 write 191 rows.
  int last = height - 1;
  while (last > first && !differs(last)) --last;
  for (int row = first; row <= last; ++row) std::memcpy(previous_.data() + row * rowBytes, grabbed(row), pixelBytes);
  WriteCaptureRecord(frames_, {TCaptureRecordKind::Image, time, {first, last, 0, 0}});
  const std::size_t from = first * rowBytes, to = (last + 1) * rowBytes;
  // Written from previous_, so each row has the stored length that the builder reads.
  frames_.Write(previous_.data() + from, static_cast<std::int32_t>(to - from));
  BytesWritten += kCaptureRecordBytes + static_cast<std::int64_t>(to - from);
  lastTime_ = time;
  ++ImageRecords;
  return true;
}

void TScreenRecorder::DrainSound(bool keep) {
  if (!input_) return;
  input_->Poll();
  for (std::span<const std::uint8_t> buffer = input_->NextBuffer(); !buffer.empty(); buffer = input_->NextBuffer()) {
    // The buffer is ours only until it is released: copy it out first.
    std::vector<std::uint8_t> copy(buffer.begin(), buffer.end());
    input_->ReleaseBuffer();
    // Without keep, or without a sound file, the buffer is only released.
    if (!keep || !sound_) continue;
    RemoveDcOffset(copy, input_->Format);
    sound_->Write(copy.data(), static_cast<std::int32_t>(copy.size()));
  }
}

void TScreenRecorder::Record() {
  const int interval = settings_.FrameInterval();
  const std::int64_t free = source_.FreeBytes();
  // With less than 2^31 - 1 bytes free, the budget leaves 256 MiB free, so 1 GiB free gives 768
  // MiB. Below the reserve the budget is negative, and the first pass stops.
  const std::int64_t budget = free < kLargestBudget ? free - kDiskReserve : kLargestBudget;
  const int width = area_.Width(), height = area_.Height();
  if (width <= 0 || height <= 0) return;
  previous_.assign(static_cast<std::size_t>(CaptureRowBytes(width, PixelBits)) * static_cast<std::size_t>(height), 0);
  TCaptureRows rows;
  int previousIndex = -1, previousX = -1, previousY = -1;
  std::int32_t previousButtons = 0;
  // A first read, as in the wait, so button presses made before the start are not recorded.
  ButtonBits();
  DrainSound(false);  // what came during the wait is not kept
  source_.Pause(0);
  const int t0 = MillisecondsOfDay();
  CaptureStop = false;
  int frameTime = t0;
  int frameNumber = 0;
  // Frame n is due n intervals after the start; its stamp is that time of day.
  auto stamp = [&](std::int64_t n) { return static_cast<int>((t0 + n * interval) % kMillisecondsPerDay); };
  for (;;) {
    const TRecordedPointer pointer = source_.Pointer();
    const std::int32_t buttons = ButtonBits();
    const int index = ShapeIndex(pointer.shape);
    // A button change is written at once, stamped with the last frame's time, so the builder
    // gathers it with that frame.
    if (buttons != previousButtons) {
      WriteCursor(frameTime, index, pointer.x, pointer.y, buttons);
      previousIndex = index, previousX = pointer.x, previousY = pointer.y, previousButtons = buttons;
    }
    // Between frames the pointer and the buttons are watched without a rest.
    const std::int64_t elapsed = MillisecondsSince(t0);
    if (elapsed < std::int64_t{frameNumber} * interval) {
      source_.Pause(0);
      continue;
    }
    frameTime = stamp(frameNumber);
    // Frames missed through slowness are skipped, not written late.
    while (std::int64_t{frameNumber} * interval <= elapsed) ++frameNumber;
    // Buttons are written as 0 and previousButtons is cleared, so a button still held is written
    // again on the next pass.
    if (index != previousIndex || pointer.x != previousX || pointer.y != previousY || previousButtons != 0) {
      WriteCursor(frameTime, index, pointer.x, pointer.y, 0);
      previousIndex = index, previousX = pointer.x, previousY = pointer.y, previousButtons = 0;
    }
    const TScreenGrab grab = source_.Grab(area_, rows);
    if (!grab.ok) {
      ShowErrorMessage(grab.failure);
      break;
    }
    WriteChangedRows(frameTime, rows);
    ++Passes;
    // Each limit shows its message and ends the loop, which is followed by the End record.
    if (BytesWritten >= budget) {
      ShowInfoMessage("録画用一時ファイルのサイズが、\rハードディスクの空き容量に対して大きくなったため\r録画を終了します。");
      break;
    }
    if (BytesWritten > kSizeLimit) {
      ShowInfoMessage("録画用一時ファイルのサイズが、\r規定サイズ（1000000000バイト)を超えたため\r録画を終了します。");
      break;
    }
    if (Passes >= kPassLimit) {
      ShowInfoMessage(
          "録画用一時ページ数が、\r2400ページになったため録画を終了します。\r実際のページ数は、録画用一時ページ数より\r"
          "少なくなる場合もありります。");
      break;
    }
    source_.Pause(kPassPauseMs);
    DrainSound(true);
    if (StopAsked(MillisecondsSince(t0)) || CaptureStop) break;
  }
  // Stamped with the last written record's time, not the stop time.
  WriteCaptureRecord(frames_, {TCaptureRecordKind::End, lastTime_, {}});
}

// AtOnce stops after the first pass; a PrintScreen press stops under any choice unless its bit is
// set.
bool TScreenRecorder::StopAsked(int sinceStart) {
  bool stop = false;
  switch (settings_.Stop()) {
    case TRecordingStop::EscapeOr60Seconds:
      stop = source_.KeyPressed(TRecordingKey::Escape) || sinceStart > kStopAfterMs;
      break;
    case TRecordingStop::NumLock: stop = source_.KeyPressed(TRecordingKey::NumLock); break;
    case TRecordingStop::Escape: stop = source_.KeyPressed(TRecordingKey::Escape); break;
    case TRecordingStop::AtOnce: stop = true; break;
  }
  if (settings_.PrintScreenStops() && source_.KeyPressed(TRecordingKey::PrintScreen)) stop = true;
  return stop;
}
