/*
 * Edits the sound of one sound part in a dialog. FormShow decodes the part's sound into a working
 * PCM stream, Edit, held in the part's container. Each edit either rewrites Edit in place or
 * builds a new stream that ReplaceEdit swaps in, and TakeLength keeps ByteLength, FrameSize and
 * Frames in step with Edit after every change. The selection SelStart..SelEnd is in frames and
 * drives playing, the waveform views and every edit. The option check boxes change the part at
 * once; FormHide puts back the values saved in FormShow unless OkBtnClick stored the sound and set
 * OkPressed.
 */
#include "ui/panels/SoundEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/Messages.h"
#include "media/sound/SoundObjData.h"
#include "media/sound/WaveM.h"
#include "model/ChangeHub.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "platform/Desktop.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "ui/panels/DShow.h"
#include "ui/panels/RecSound.h"

// The captions follow the index layout of FormatOfIndex: rate cycles fastest, then bit depth, then
// channel count.
const std::array<const char*, TSoundEditF::kFormats> TSoundEditF::kFormatCaptions = {
    "11.025KHz,8bits,ﾓﾉﾗﾙ (電話品質)", "22.05KHz,8bits,ﾓﾉﾗﾙ (ラジオ品質)", "44.1KHz,8bits,ﾓﾉﾗﾙ",
    "11.025KHz,16bits,ﾓﾉﾗﾙ ",          "22.05KHz,16bits,ﾓﾉﾗﾙ (中品質)",   "44.1KHz,16bits,ﾓﾉﾗﾙ (高品質)",
    "11.025KHz,8bits,ｽﾃﾚｵ",            "22.05KHz,8bits,ｽﾃﾚｵ",             "44.1KHz,8bits,ｽﾃﾚｵ",
    "11.025KHz,16bits,ｽﾃﾚｵ",           "22.05KHz,16bits,ｽﾃﾚｵ",            "44.1KHz,16bits,ｽﾃﾚｵ"};

namespace {

// Bytes per copy piece, and values per read, write or conversion buffer, in the helpers below.
constexpr std::int32_t kChunk = 4096;
// Zoom scroll positions 0..63 give zoom factors 64..1 frames per column in the end views.
constexpr int kZoomSteps = 64;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kGreen = 0xFF008000;
constexpr std::uint32_t kDarkBlue = 0xFF000084;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kLime = 0xFF00FF00;
// Low-nibble click mode that CheckBoxClick falls back to when no earlier mode was remembered.
constexpr int kClickRuns = 3;
const char* const kChange = "ｻｳﾝﾄﾞ変更";

// Random access to the frames of plain PCM through a window of 64 KB.
class TFrameReader {
 public:
  // The reader starts with an empty window, so the first Value call always loads one.
  TFrameReader(TVFile& stream, const TWaveFormat& format, std::int64_t frames)
      : stream_(stream), frames_(frames), stereo_(format.Channels == 2), sixteen_(format.BitsPerSample > 8),
        frameBytes_(format.FrameBytes()) {}

  // The frame's value, both channels' mean: 0..255 for 8 bits; silence
  // outside the sound.
  int Value(std::int64_t frame) {
    // Reads outside the sound give the silence value of the depth, 128 for unsigned 8-bit and 0
    // for signed 16-bit, so the end views can draw past either end.
    if (frame < 0 || frame >= frames_) return sixteen_ ? 0 : 128;
    const std::int64_t at = frame * frameBytes_;
    // The window is reloaded, starting at this frame, whenever the whole frame is not already
    // inside it; zero-filling first leaves zeros where a read near the end returns fewer bytes.
    if (at < start_ || at + frameBytes_ > start_ + static_cast<std::int64_t>(window_.size())) {
      start_ = at;
      window_.assign(TVFile::kPiece, 0);
      stream_.Seek(static_cast<std::int32_t>(at));
      stream_.Read(window_.data(), TVFile::kPiece);
    }
    const std::uint8_t* p = window_.data() + (at - start_);
    // 8-bit samples stay unsigned; averaging stereo bytes 100 and 200 gives 150.
    if (!sixteen_) return stereo_ ? (p[0] + p[1]) / 2 : p[0];
    // Little-endian signed 16-bit, read low byte first.
    const int left = static_cast<std::int16_t>(p[0] | p[1] << 8);
    if (!stereo_) return left;
    const int right = static_cast<std::int16_t>(p[2] | p[3] << 8);
    return (left + right) / 2;
  }

 private:
  TVFile& stream_;
  std::int64_t frames_;
  bool stereo_, sixteen_;
  int frameBytes_;
  std::vector<std::uint8_t> window_;
  std::int64_t start_ = 0;
};

// Copies count bytes of source from offset to the end of destination.
void CopyRange(TVFile& source, std::int64_t offset, std::int64_t count, TVFile& destination) {
  std::vector<std::uint8_t> piece(kChunk);
  // Always appends: the destination is positioned at its current end before the first write.
  destination.Seek(destination.Size());
  for (std::int64_t done = 0; done < count;) {
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(count - done, kChunk));
    // Each piece seeks the source again, so source and destination can be any two streams.
    source.Seek(static_cast<std::int32_t>(offset + done));
    source.Read(piece.data(), n);
    destination.Write(piece.data(), n);
    done += n;
  }
}

// Reads, changes and writes back the 16-bit values first..first+count of a
// stream, a chunk at a time; change gets each value and its index k.
template <class Change>
void ChangeValues(TVFile& stream, std::int64_t first, std::int64_t count, Change change, int progressFrom,
                  int progressSpan) {
  // Indices first and count are in 16-bit values, not frames, so a stereo frame has two; the
  // stream must already hold 16-bit data.
  std::vector<std::uint8_t> piece(2 * kChunk);
  for (std::int64_t done = 0; done < count;) {
    const std::int64_t n = std::min<std::int64_t>(count - done, kChunk);
    const auto at = static_cast<std::int32_t>(2 * (first + done));
    stream.Seek(at);
    stream.Read(piece.data(), static_cast<std::int32_t>(2 * n));
    for (std::int64_t i = 0; i < n; ++i) {
      const int v = static_cast<std::int16_t>(piece[static_cast<std::size_t>(2 * i)] | piece[static_cast<std::size_t>(2 * i + 1)] << 8);
      // The change's result is clamped to the 16-bit range before it is stored.
      const int w = std::clamp(change(v, done + i), -32768, 32767);
      piece[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>(w & 0xFF);
      piece[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::uint8_t>((w >> 8) & 0xFF);
    }
    stream.Seek(at);
    stream.Write(piece.data(), static_cast<std::int32_t>(2 * n));
    done += n;
    // Progress runs from progressFrom to progressFrom+progressSpan; the max guards count 0.
    UpdateProgress("", progressFrom + static_cast<int>(progressSpan * done / std::max<std::int64_t>(count, 1)));
  }
}

// A frame as two values on the 16-bit scale.
struct TFrame {
  std::int32_t L = 0, R = 0;
};

// Reads frames from the start of a stream in order and converts each to the 16-bit scale,
// repeating a mono sample in both channels.
class TPcmIn {
 public:
  TPcmIn(TVFile& stream, const TWaveFormat& format) : stream_(stream), sixteen_(format.BitsPerSample > 8), stereo_(format.Channels == 2) {}
  TFrame Next() {
    TFrame f;
    f.L = Sample();
    f.R = stereo_ ? Sample() : f.L;
    return f;
  }

 private:
  int Sample() {
    if (sixteen_) {
      const int low = Byte();
      return static_cast<std::int16_t>(low | Byte() << 8);
    }
    // 8-bit samples are recentred and scaled: byte 0 gives -32768, 128 gives 0, 255 gives 32512.
    return (Byte() - 128) * 256;
  }
  std::uint8_t Byte() {
    // Refills sequentially from position_, one buffer of 4096 samples at a time, whatever the
    // depth.
    if (at_ >= buffer_.size()) {
      // One buffer of 4096 samples.
      buffer_.assign(sixteen_ ? 2 * kChunk : kChunk, 0);
      stream_.Seek(static_cast<std::int32_t>(position_));
      stream_.Read(buffer_.data(), static_cast<std::int32_t>(buffer_.size()));
      position_ += static_cast<std::int64_t>(buffer_.size());
      at_ = 0;
    }
    return buffer_[at_++];
  }
  TVFile& stream_;
  bool sixteen_, stereo_;
  std::vector<std::uint8_t> buffer_;
  std::size_t at_ = 0;
  std::int64_t position_ = 0;
};

// Writes frames from the start of a stream in a target format, buffering up to 8192 bytes; the
// buffer is only written on Flush, so the object must be destroyed before the stream is read.
class TPcmOut {
 public:
  TPcmOut(TVFile& stream, const TWaveFormat& format) : stream_(stream), sixteen_(format.BitsPerSample > 8), stereo_(format.Channels == 2) {
    stream_.Seek(0);
  }
  ~TPcmOut() { Flush(); }
  void Put(const TFrame& f) {
    if (stereo_) {
      Sample(f.L);
      Sample(f.R);
    } else {
      // Mono output averages both channels.
      Sample((f.L + f.R) / 2);
    }
  }

 private:
  void Sample(int v) {
    if (sixteen_) {
      buffer_.push_back(static_cast<std::uint8_t>(v & 0xFF));
      buffer_.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    } else {
      // Inverse of TPcmIn's 8-bit scale: 0 becomes 128, -32768 becomes 0.
      buffer_.push_back(static_cast<std::uint8_t>(v / 256 + 128));
    }
    if (buffer_.size() >= static_cast<std::size_t>(2 * kChunk)) Flush();
  }
  void Flush() {
    if (buffer_.empty()) return;
    stream_.Write(buffer_.data(), static_cast<std::int32_t>(buffer_.size()));
    buffer_.clear();
  }
  TVFile& stream_;
  bool sixteen_, stereo_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace

TSoundEditF::TSoundEditF() = default;

TSoundEditF::~TSoundEditF() {
  // The working stream lives in the container, so it is emptied when the dialog goes.
  if (Edit) Edit->Clear();
}

void TSoundEditF::SetTarget(TObj* part) {
  Target = part;
  // A new target forces FormShow to load it afresh.
  Initialised = false;
}

int TSoundEditF::Execute() {
  FormShow();
  // When CloseRequested is set the modal loop is skipped and 0 is returned; FormHide still runs.
  const int result = CloseRequested ? 0 : ShowModal();
  FormHide();
  return result;
}

TWaveFormat TSoundEditF::FormatOfIndex(int index) {
  // Index = rate + 3 × depth + 6 × stereo. Index 4 gives 22050 Hz, 16 bits, mono, BlockAlign 2,
  // 44100 bytes/s; index 10 gives 22050 Hz, 16 bits, stereo, BlockAlign 4, 88200 bytes/s.
  index = std::clamp(index, 0, kFormats - 1);
  static constexpr std::uint32_t kRates[3] = {11025, 22050, 44100};
  TWaveFormat f;
  f.SamplesPerSec = kRates[index % 3];
  f.BitsPerSample = (index / 3) % 2 ? 16 : 8;
  f.Channels = index > 5 ? 2 : 1;
  f.BlockAlign = static_cast<std::uint16_t>(f.Channels * f.BitsPerSample / 8);
  f.AvgBytesPerSec = f.BlockAlign * f.SamplesPerSec;
  f.Marker = 0;
  return f;
}

int TSoundEditF::IndexOfFormat(const TWaveFormat& f) {
  // Rates map to the nearest listed rate, the thresholds lying between 11025, 22050 and 44100;
  // 48000 Hz 16-bit stereo gives 6 + 3 + 2 = 11.
  const int rate = f.SamplesPerSec >= 33075 ? 2 : f.SamplesPerSec >= 16537 ? 1 : 0;
  return (f.Channels == 2 ? 6 : 0) + (f.BitsPerSample > 8 ? 3 : 0) + rate;
}

TPFile* TSoundEditF::Container() const { return Target ? Target->GetPFile() : nullptr; }

void TSoundEditF::TakeLength() {
  ByteLength = Edit ? Edit->Size() : 0;
  FrameSize = Format.FrameBytes();
  // For example, 88200 bytes of 16-bit stereo, 4 bytes a frame, give 22050 frames.
  Frames = ByteLength / FrameSize;
}

void TSoundEditF::SelectAll() {
  SelStart = 0;
  SelEnd = Frames;
}

void TSoundEditF::StopPlaying() {
  if (WaveM) WaveM->StopPreview();
  Timer1Enabled = false;
  PlayProgress = 0;
}

void TSoundEditF::ReplaceEdit(std::unique_ptr<TVFile> stream) {
  // The old stream is emptied in the container before the new one replaces it.
  if (Edit) Edit->Clear();
  Edit = std::move(stream);
  TakeLength();
}

// ---- Opening and closing ----

void TSoundEditF::FormShow() {
  // A second show of the same target keeps the current edit state.
  if (Initialised) return;
  CloseRequested = false;
  TObj* part = Target.Get();
  TPFile* container = Container();
  // Only a sound part with a container can be edited; anything else closes the dialog.
  if (!part || !container || part->Kind != kKindSound) {
    Close();
    return;
  }
  Caption = "ｻｳﾝﾄﾞ編集 - " + part->GetPathBelowRoot();
  Busy = OkPressed = ButtonHeld = false;
  NameCounter = 0;
  RememberedClick = 0;
  MainView.reset();
  MainSelected.reset();
  StartView.reset();
  EndView.reset();
  Initialised = true;
  ProcessMessagesGuarded();
  SetBusyCursor(nullptr, true);
  // The working stream gets a fixed name in the part's container and is emptied before the decode
  // fills it.
  Edit = std::make_unique<TVFile>(container, "*SoundEdit");
  Edit->Clear();
  {
    TVFile sound(container, part->GetPath() + "!0");
    TWaveM::DecodeToPcm(Format, sound, *Edit);
  }
  // The decode can yield a zero rate or an unsupported depth; both fall back to index 4, 22050 Hz
  // 16-bit mono.
  Format.Marker = 0;
  // A part without a sound yet gets an empty one of the list's format.
  if (Format.SamplesPerSec == 0 || (Format.BitsPerSample != 8 && Format.BitsPerSample != 16)) Format = FormatOfIndex(4);
  FormatIndex = IndexOfFormat(Format);
  TakeLength();
  SelectAll();
  // Zoom 16 and scroll position 48 agree with StartScaleScrollBarChange, where zoom = 64 −
  // position.
  StartZoom = EndZoom = 16;
  StartScalePosition = EndScalePosition = 48;
  // Loop and stereo play are stored as negative X and Y scale; these and the fields below are
  // saved for FormHide to restore on cancel.
  SavedLoop = part->GetLocalScaleX() < 0;
  SavedLoopCount = part->AnimCount;
  SavedStereo = part->GetLocalScaleY() < 0;
  SavedLocal = part->Local;
  SavedClip = part->Clip;
  SavedClick = part->MouseModes;
  SavedDrag = part->MouseFlags;
  SavedRunWhenShown = part->DispAnim;
  SavedAutoZero = part->AutoZeroPage;
  SavedFlags = part->KindOption;
  LoopPlay = SavedLoop;
  StereoPlay = SavedStereo;
  LocalBox = part->Local && !part->Clip;
  // The low nibble of MouseModes is the click mode; zero means the part ignores the mouse.
  NoMouse = (part->MouseModes & 0x0F) == 0;
  AutoPlay = part->DispAnim != 0;
  AdjustParentPageTime = (part->KindOption & 1) != 0;
  StartScaleLabel = EndScaleLabel = "表示倍率 (1/16)";
  RefreshViews();
  SetBusyCursor(nullptr, false);
  // Recording waits for the start timer, so it opens only after the dialog has come up.
  if (StartWithRecording) StartTimerEnabled = true;
}

void TSoundEditF::StartTimerTimer() {
  StartTimerEnabled = false;
  StartWithRecording = false;
  RecBtnClick();
}

void TSoundEditF::FormHide() {
  if (WaveM) WaveM->StopPreview();
  Timer1Enabled = false;
  TObj* part = Target.Get();
  if (part && !OkPressed) {
    // Only the scale signs are flipped back, so the magnitudes the part holds now are kept.
    if ((part->GetLocalScaleX() < 0) != SavedLoop) part->SetScaleX(-part->ScaleX);
    if ((part->GetLocalScaleY() < 0) != SavedStereo) part->SetScaleY(-part->ScaleY);
    part->Local = SavedLocal;
    part->Clip = SavedClip;
    part->MouseModes = SavedClick;
    part->MouseFlags = SavedDrag;
    part->DispAnim = SavedRunWhenShown;
    part->AutoZeroPage = SavedAutoZero;
    part->KindOption = SavedFlags;
    part->SetRepeatCount(SavedLoopCount);
  }
  if (Edit) Edit->Clear();
  Edit.reset();
  MainView.reset();
  MainSelected.reset();
  StartView.reset();
  EndView.reset();
  // After OK the target stays set, so the caller can still reach the edited part.
  if (!OkPressed) Target = nullptr;
  Recorder.reset();
  Initialised = false;
}

void TSoundEditF::FormActivate() { Recorder.reset(); }

void TSoundEditF::CancelBtnClick() { Close(); }

void TSoundEditF::OkBtnClick() {
  Timer1Enabled = false;
  TObj* part = Target.Get();
  if (!part || !Edit) {
    Close();
    return;
  }
  // A partial selection must be cropped first, since only the whole working stream is stored;
  // declining selects everything and leaves the dialog open.
  if (SelStart != 0 || SelEnd != Frames) {
    if (!AskYesCancel("サウンドの一部分が選択されています。\n範囲外を削除してから更新しますか？")) {
      SelectAll();
      RefreshViews();
      return;
    }
    CutOutSideBtnClick(TCutOp::OutSide);
  }
  auto* data = part->GetTypeData<TSoundObjData>();
  if (!data || !data->Stream()) {
    Close();
    return;
  }
  // The part as it was, for undo and sharing.
  std::unique_ptr<TObj> before(TObj::CreateCopy(nullptr, part, false, -1));
  ApplySoundType(FormatIndex);
  // The reload mode is taken with Reload(0) before the stream is rewritten and given back after
  // it.
  const int mode = data->Reload(0);
  TWaveM::StorePcm(Format, *Edit, *data->Stream());
  TakeLength();
  data->Reload(mode);
  if (AdjustParentPageTime && part->Parent) {
    const double rate = Format.SamplesPerSec == 0 ? 1 : Format.SamplesPerSec;
    // Page time in milliseconds from the sound's length: 44100 frames at 22050 Hz give 2000.
    part->Parent->SetPageTime(part->Parent->CurPage, static_cast<int>(std::trunc(Frames / rate * 1000)));
  }
  PartChangeReports().NotifyPartReplace(before.get(), part, -1, nullptr);
  before.reset();
  SetProgressTitle("", false);
  OkPressed = true;
  Close();
}

// ---- Views ----

void TSoundEditF::DrawWave(TImg& image, TImg* selected, std::int64_t first, std::int64_t perColumn,
                           std::uint32_t background, std::uint32_t wave, std::uint32_t selectedBackground,
                           std::uint32_t selectedWave, bool startSide) {
  const int w = image.Width, h = image.Height;
  const bool main = selected != nullptr;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The ends' views: the half inside the selection dark blue.
      const bool inside = !main && ((startSide && x >= w / 2) || (!startSide && x < w / 2));
      image.Pixels[y * w + x] = inside ? selectedBackground : background;
      if (selected) selected->Pixels[y * w + x] = selectedBackground;
    }
  if (!Edit) return;
  const bool sixteen = Format.BitsPerSample > 8;
  TFrameReader reader(*Edit, Format, Frames);
  // Maps a value to a row with loud at the top: 16-bit −32768..32767 gives rows 128..1; 8-bit
  // 0..255 gives rows 127..0.
  auto level = [&](int v) { return sixteen ? 64 - v / 512 : 127 - v / 2; };
  for (int i = 0; i < w; ++i) {
    const std::int64_t from = first + i * perColumn;
    // The main view stops at the sound's end; the end views draw silence past it.
    if (main && from >= Frames) break;
    // Each column draws a bar from the lowest to the highest value of the perColumn frames it
    // covers.
    int lowest = sixteen ? 100000 : 255, highest = sixteen ? -100000 : 0;
    for (std::int64_t f = from; f < from + perColumn && (!main || f < Frames); ++f) {
      const int v = reader.Value(f);
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    // Rows are moved down by one and clamped to the image.
    const int top = std::max(level(highest) + 1, 0), bottom = std::min(level(lowest) + 1, h - 1);
    for (int y = top; y <= bottom; ++y) {
      image.Pixels[y * w + i] = wave;
      if (selected) selected->Pixels[y * w + i] = selectedWave;
    }
  }
}

void TSoundEditF::BuildViews() {
  if (!MainView) {
    MainView = std::make_unique<TImg>(kMainWidth, kViewHeight);
    MainSelected = std::make_unique<TImg>(kMainWidth, kViewHeight);
    StartView = std::make_unique<TImg>(kStartWidth, kViewHeight);
    EndView = std::make_unique<TImg>(kEndWidth, kViewHeight);
  }
  // Drawing is skipped while any image lacks pixels.
  if (!MainView->HasPixels() || !MainSelected->HasPixels() || !StartView->HasPixels() || !EndView->HasPixels()) return;
  DrawWave(*MainView, MainSelected.get(), 0, FramesPerColumn(), kBlack, kGreen, kDarkBlue, kWhite, false);
  // The start view begins half its width × zoom before SelStart, so the selection's start falls on
  // its centre column; the end view does the same around SelEnd.
  DrawWave(*StartView, nullptr, SelStart - (kStartWidth / 2) * StartZoom, StartZoom, kBlack, kLime, kDarkBlue, kLime, true);
  DrawWave(*EndView, nullptr, SelEnd - (kEndWidth / 2) * EndZoom, EndZoom, kBlack, kLime, kDarkBlue, kLime, false);
}

void TSoundEditF::ShowSelectionTimes() {
  const double rate = Format.SamplesPerSec == 0 ? 1 : Format.SamplesPerSec;
  char text[160];
  // For example, SelStart 11025, SelEnd 33075 at 22050 Hz shows 0.50 − 1.50 (1.00).
  std::snprintf(text, sizeof text, "選択範囲 %.2f秒  - %.2f秒 ( %.2f秒)", SelStart / rate, SelEnd / rate,
                (SelEnd - SelStart) / rate);
  TimeLabel = text;
}

void TSoundEditF::RefreshViews() {
  BuildViews();
  ShowSelectionTimes();
}

// ---- Selecting ----

void TSoundEditF::MainPaintBoxMouseDown(int x, bool right) {
  StopPlaying();
  ButtonHeld = true;
  // Column to frame; the nearer end moves, and the right button always moves the end. With
  // selection 0..1000 and a = 300, the start moves to 300.
  const std::int64_t a = x * FramesPerColumn();
  if (std::llabs(a - SelStart) < std::llabs(a - SelEnd) && !right) {
    SelStart = std::max<std::int64_t>(a, 0);
    DraggingStart = true;
  } else {
    SelEnd = std::min(a, Frames);
    DraggingStart = false;
  }
  ShowSelectionTimes();
}

void TSoundEditF::MoveMain(int x) {
  const std::int64_t a = x * FramesPerColumn();
  // Dragging one end past the other swaps their roles: the fixed end collapses onto the moving
  // one, which then moves as the other end.
  if (DraggingStart && a > SelEnd) {
    SelEnd = SelStart;
    DraggingStart = false;
  } else if (!DraggingStart && a < SelStart) {
    SelStart = SelEnd;
    DraggingStart = true;
  }
  if (DraggingStart)
    SelStart = std::clamp<std::int64_t>(a, 0, SelEnd);
  else
    SelEnd = std::clamp(a, SelStart, Frames);
}

void TSoundEditF::MainPaintBoxMouseMove(int x) {
  // Guards against re-entry while ProcessMessagesGuarded dispatches further moves.
  static bool moving = false;
  if (!ButtonHeld || moving) return;
  moving = true;
  MoveMain(x);
  ShowSelectionTimes();
  ProcessMessagesGuarded();
  moving = false;
}

void TSoundEditF::MainPaintBoxMouseUp(int x) {
  if (!ButtonHeld) return;
  ButtonHeld = false;
  MoveMain(x);
  RefreshViews();
}

void TSoundEditF::StartPaintBoxMouseDown() { StopPlaying(); }
void TSoundEditF::EndPaintBoxMouseDown() { StopPlaying(); }

void TSoundEditF::StartPaintBoxMouseUp(int x) {
  // The click's offset from the centre column, times zoom, moves the start: 10 columns right at
  // zoom 16 moves it 160 frames; it is kept within 0..SelEnd.
  const std::int64_t moved = std::clamp<std::int64_t>(SelStart + std::int64_t{x - kStartWidth / 2} * StartZoom, 0, SelEnd);
  if (moved == SelStart) return;
  SelStart = moved;
  RefreshViews();
}

void TSoundEditF::EndPaintBoxMouseUp(int x) {
  // Same as the start view, but the end is kept within SelStart..Frames.
  const std::int64_t moved = std::clamp<std::int64_t>(SelEnd + std::int64_t{x - kEndWidth / 2} * EndZoom, SelStart, Frames);
  if (moved == SelEnd) return;
  SelEnd = moved;
  RefreshViews();
}

void TSoundEditF::StartScaleScrollBarChange(bool startView, int position) {
  position = std::clamp(position, 0, kZoomSteps - 1);
  // Position 0 gives 1/64, position 63 gives 1/1.
  const int zoom = kZoomSteps - position;
  const std::string label = "表示倍率 (1/" + std::to_string(zoom) + ")";
  if (startView) {
    StartScalePosition = position;
    StartZoom = zoom;
    StartScaleLabel = label;
  } else {
    EndScalePosition = position;
    EndZoom = zoom;
    EndScaleLabel = label;
  }
  BuildViews();
}

// ---- Playing ----

void TSoundEditF::PlayBtnClick() {
  if (Busy || !Edit || !WaveM) return;
  StopPlaying();
  // Plays the selected bytes only; LoopPlay chooses looping.
  WaveM->PlayPreview(Format, *Edit, SelStart * FrameSize, (SelEnd - SelStart) * FrameSize, LoopPlay);
  ElapsedMs = 0;
  Timer1Enabled = true;
}

void TSoundEditF::StopBtnClick() { StopPlaying(); }

void TSoundEditF::Timer1Timer() {
  if (!Timer1Enabled) return;
  // Each tick adds 200 ms; at 22050 Hz after 400 ms the marker sits 8820 frames past SelStart.
  ElapsedMs += 200;
  std::int64_t p = std::int64_t{Format.SamplesPerSec} * ElapsedMs / 1000 + SelStart;
  // Past the selection's end the timer stops and the marker returns to column 0.
  if (p > SelEnd) {
    Timer1Enabled = false;
    p = 0;
  }
  PlayProgress = static_cast<int>(p / FramesPerColumn());
}

// ---- Editing ----

void TSoundEditF::VolumeBtnClick(TVolumeOp op) {
  if (Busy || !Edit) return;
  Busy = true;
  StopPlaying();
  SetProgressTitle(kChange, false);
  // Silencing 8-bit data writes the unsigned centre value 128 directly, without a conversion.
  if (op == TVolumeOp::ToZero && Format.BitsPerSample == 8) {
    std::vector<std::uint8_t> silence(kChunk, 128);
    const std::int64_t from = SelStart * FrameSize, to = SelEnd * FrameSize;
    for (std::int64_t at = from; at < to; at += kChunk) {
      Edit->Seek(static_cast<std::int32_t>(at));
      Edit->Write(silence.data(), static_cast<std::int32_t>(std::min<std::int64_t>(kChunk, to - at)));
    }
  } else {
    // Louder and softer work on 16-bit values, so 8-bit sound is converted first.
    if (op != TVolumeOp::ToZero) MakeSixteenBit();
    // first and count are in 16-bit values: FrameSize/2 of them per frame.
    const std::int64_t first = SelStart * FrameSize / 2, count = SelEnd * FrameSize / 2 - first;
    if (op == TVolumeOp::Up) {
      std::int64_t mean = 0;
      // On more than 1024 values, a first pass finds the mean (progress 0–50), which the second
      // pass removes.
      if (count > 1024) {
        std::int64_t sum = 0;
        ChangeValues(*Edit, first, count, [&](int v, std::int64_t) { sum += v; return v; }, 0, 50);
        mean = sum / count;
      }
      ChangeValues(*Edit, first, count, [&](int v, std::int64_t) {
        // The deviation from the mean grows by an eighth: 800 with mean 0 becomes 900, and the
        // result is centred on zero.
        const std::int64_t g = v - mean;
        return static_cast<int>(std::clamp<std::int64_t>(g + g / 8, -32768, 32767));
      }, 50, 50);
    } else if (op == TVolumeOp::Down) {
      // Each value loses an eighth: 800 becomes 700.
      ChangeValues(*Edit, first, count, [](int v, std::int64_t) { return v - v / 8; }, 0, 100);
    } else {
      ChangeValues(*Edit, first, count, [](int, std::int64_t) { return 0; }, 0, 100);
    }
  }
  SetProgressTitle("", false);
  RefreshViews();
  Busy = false;
}

void TSoundEditF::FadeBtnClick(TFadeOp op) {
  if (Busy || !Edit) return;
  Busy = true;
  StopPlaying();
  SetProgressTitle(kChange, false);
  // Fades and smoothing work on 16-bit values, so 8-bit sound is converted first.
  MakeSixteenBit();
  const std::int64_t first = SelStart * FrameSize / 2, count = SelEnd * FrameSize / 2 - first;
  if (op == TFadeOp::Smooth) {
    const int channels = Format.Channels == 2 ? 2 : 1;
    std::int64_t previous[2] = {0, 0};
    // Each channel's filter starts from that channel's value just before the selection, or 0 when
    // the selection starts the sound.
    for (int c = 0; c < channels && first - channels + c >= 0; ++c) {
      std::uint8_t bytes[2] = {};
      Edit->Seek(static_cast<std::int32_t>(2 * (first - channels + c)));
      Edit->Read(bytes, 2);
      previous[c] = static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
    }
    ChangeValues(*Edit, first, count, [&](int x, std::int64_t k) {
      // Values interleave by channel, and first is a multiple of the channel count, so k %
      // channels picks the value's channel.
      std::int64_t& p = previous[k % channels];
      // Moves a quarter of the way from the previous output to x, rounded; the added offset keeps
      // the dividend positive. p = 0, x = 1000 gives 250.
      p = (3 * p + x + 0x40002) / 4 - 0x10000;
      return static_cast<int>(p);
    }, 0, 100);
  } else {
    const bool in = op == TFadeOp::In;
    ChangeValues(*Edit, first, count, [&](int v, std::int64_t k) {
      // The gain is the fraction of the selection covered, in 1/65536 units: over 4 values a
      // fade-in scales by 0, 0.25, 0.5, 0.75 and a fade-out by 0.75 down to 0.
      const std::int64_t f = static_cast<std::int64_t>(std::trunc((in ? k : count - 1 - k) * 65536.0 / count));
      return static_cast<int>(v * f / 65536);
    }, 0, 100);
  }
  SetProgressTitle("", false);
  RefreshViews();
  Busy = false;
}

void TSoundEditF::CutOutSideBtnClick(TCutOp op) {
  TPFile* container = Container();
  if (Busy || !Edit || !container) return;
  Busy = true;
  StopPlaying();
  SetProgressTitle(kChange, false);
  // Each new stream gets a fresh name, since the current stream still holds its own until
  // ReplaceEdit.
  auto made = std::make_unique<TVFile>(container, "*SoundEdit_" + std::to_string(NameCounter++));
  made->Clear();
  const std::int64_t s = SelStart * FrameSize, e = SelEnd * FrameSize;
  switch (op) {
    // OutSide keeps only the selection; InSide removes it; Duplicate repeats it once after itself;
    // InsertSilence puts silence of its length before its start.
    case TCutOp::OutSide: CopyRange(*Edit, s, e - s, *made); break;
    case TCutOp::InSide:
      CopyRange(*Edit, 0, s, *made);
      CopyRange(*Edit, e, ByteLength - e, *made);
      break;
    case TCutOp::Duplicate:
      CopyRange(*Edit, 0, e, *made);
      CopyRange(*Edit, s, ByteLength - s, *made);
      break;
    case TCutOp::InsertSilence: {
      CopyRange(*Edit, 0, s, *made);
      // Silence is 128 for unsigned 8-bit data and 0 for signed 16-bit data.
      std::vector<std::uint8_t> silence(kChunk, Format.BitsPerSample == 8 ? 128 : 0);
      made->Seek(made->Size());
      for (std::int64_t done = 0; done < e - s; done += kChunk)
        made->Write(silence.data(), static_cast<std::int32_t>(std::min<std::int64_t>(kChunk, e - s - done)));
      CopyRange(*Edit, s, ByteLength - s, *made);
      break;
    }
  }
  ReplaceEdit(std::move(made));
  // The old selection has no meaning in the new stream, so the whole sound is selected.
  SelectAll();
  SetProgressTitle("", false);
  RefreshViews();
  Busy = false;
}

void TSoundEditF::ConvertPcm(const TWaveFormat& from, const TWaveFormat& to, TVFile& source, TVFile& destination) {
  const std::int64_t n = source.Size() / from.FrameBytes();
  const double fromRate = from.SamplesPerSec == 0 ? 1 : from.SamplesPerSec;
  const double toRate = to.SamplesPerSec == 0 ? 1 : to.SamplesPerSec;
  // Output frame count; equal counts only change depth or channels, frame for frame.
  const auto m = static_cast<std::int64_t>(std::trunc(toRate * n / fromRate));
  TPcmIn in(source, from);
  TPcmOut out(destination, to);
  auto progress = [n](std::int64_t i) {
    if (i % 4096 == 0) UpdateProgress("", static_cast<int>(i * 100 / std::max<std::int64_t>(n, 1)));
  };
  if (m == n) {
    for (std::int64_t i = 0; i < n; ++i) {
      out.Put(in.Next());
      progress(i);
    }
  } else if (m < n) {
    // Fewer frames: each output frame is the mean of the frames it covers.
    const std::int64_t step = static_cast<std::int64_t>(fromRate) * 1024 / static_cast<std::int64_t>(toRate);
    std::int64_t sumL = 0, sumR = 0, count = 0, acc = 0;
    for (std::int64_t i = 0; i < n; ++i) {
      const TFrame f = in.Next();
      sumL += f.L;
      sumR += f.R;
      ++count;
      acc += 1024;
      if (acc >= step) {
        out.Put({static_cast<std::int32_t>(sumL / count), static_cast<std::int32_t>(sumR / count)});
        sumL = sumR = count = 0;
        acc -= step;
      }
      progress(i);
    }
  } else if (n > 0) {
    // More frames: interpolated between neighbours; the last frame holds.
    const std::int64_t step = static_cast<std::int64_t>(toRate) * 1024 / static_cast<std::int64_t>(fromRate);
    std::int64_t acc = 0;
    TFrame previous = in.Next();
    for (std::int64_t i = 1; i <= n; ++i) {
      // After the last input the final frame is paired with itself, so it is repeated rather than
      // blended with a frame that does not exist.
      const TFrame current = i < n ? in.Next() : previous;
      while (acc < step) {
        const std::int64_t w = acc * 1024 / step;
        out.Put({static_cast<std::int32_t>(((1024 - w) * previous.L + w * current.L) / 1024),
                 static_cast<std::int32_t>(((1024 - w) * previous.R + w * current.R) / 1024)});
        acc += 1024;
      }
      acc -= step;
      previous = current;
      progress(i);
    }
  }
}

void TSoundEditF::ApplySoundType(int index) {
  TPFile* container = Container();
  // Asking for the current format changes nothing.
  if (index == FormatIndex || !Edit || !container) return;
  StopPlaying();
  SetProgressTitle(kChange, false);
  const TWaveFormat to = FormatOfIndex(index);
  {
    // The block closes the converted stream before the rename.
    TVFile converted(container, "*SoundEdit2");
    converted.Clear();
    ConvertPcm(Format, to, *Edit, converted);
  }
  // The old stream is emptied and released first, because the converted one takes over its name.
  Edit->Clear();
  Edit.reset();
  container->RenameStream("*SoundEdit2", "*SoundEdit");
  Edit = std::make_unique<TVFile>(container, "*SoundEdit");
  Format = to;
  FormatIndex = index;
  TakeLength();
}

void TSoundEditF::MakeSixteenBit() {
  if (Format.BitsPerSample > 8) return;
  SetProgressTitle("", false);
  // Index + 3 keeps rate and channels and switches to 16 bits: 6 (11025 Hz, 8-bit stereo) becomes
  // 9.
  ApplySoundType(FormatIndex + 3);
  SetProgressTitle(kChange, false);
}

void TSoundEditF::SoundTypeComboBoxChange(int index) {
  // Indexes outside the list and the current format are ignored, as is any change while busy.
  if (Busy || index == FormatIndex || index < 0 || index >= kFormats) return;
  Busy = true;
  ApplySoundType(index);
  SetProgressTitle("", false);
  SelectAll();
  RefreshViews();
  Busy = false;
}

// ---- Recording and loading ----

void TSoundEditF::RecBtnClick() {
  StopPlaying();
  Recorder.reset();
  // The recorder gets a pointer back to this editor and runs modally; it is released both before
  // and after.
  Recorder = std::make_unique<TRecSoundF>();
  Recorder->Editor = this;
  Recorder->Execute();
  Recorder.reset();
}

void TSoundEditF::LoadFromFile() {
  TObj* part = Target.Get();
  if (!part) return;
  TFileDialogRequest request;
  request.kind = TFileDialogKind::Open;
  request.title = "ｻｳﾝﾄﾞﾌｧｲﾙの読込み";
  request.filter = "ｻｳﾝﾄﾞ ﾌｧｲﾙ (*.wav.*.wma)|*.wav;*.wma|全てのﾌｧｲﾙ (*.*)|*.*";
  request.filterIndex = 1;
  request.defaultExtension = ".wav";
  request.folder = part->GetBoardFolder();
  const TFileDialogAnswer answer = CurrentDesktop().RunFileDialog(request);
  if (!answer.accepted || answer.paths.empty()) return;
  const std::string file = answer.paths.front();
  SetBusyCursor(nullptr, true);
  std::unique_ptr<TObj> loaded = std::make_unique<TObj>(nullptr, "TmpSound", kKindSound, -1);
  // Any result other than 1 from the wave import falls back to the DShow import, which must yield
  // a sound part.
  if (loaded->GetTypeData<TSoundObjData>()->ImportWaveFile(file, 0) != 1) {
    loaded.reset();
    TDShowF import;
    loaded.reset(import.Import(file, nullptr, true));
    if (!loaded || loaded->Kind != kKindSound) {
      loaded.reset();
      ShowErrorMessage("サウンド読込みエラーが発生しました。\nファイルからのサウンド読込みに失敗しました。");
      SetBusyCursor(nullptr, false);
      return;
    }
  }
  auto* data = loaded->GetTypeData<TSoundObjData>();
  TPFile* container = loaded->GetPFile();
  if (data && data->Stream() && container) {
    TVFile recorded(container, "*RecSound");
    recorded.Clear();
    TWaveFormat format;
    // The loaded sound is decoded into a temporary stream, and InsertSound gets its format so it
    // can convert it.
    TWaveM::DecodeToPcm(format, *data->Stream(), recorded);
    InsertSound(&format, recorded);
    data->Stream()->Clear();
    recorded.Clear();
  }
  loaded.reset();
  SetBusyCursor(nullptr, false);
}

void TSoundEditF::InsertSound(const TWaveFormat* format, TVFile& stream) {
  TPFile* container = Container();
  if (!Edit || !container) return;
  SetProgressTitle(kChange, false);
  // With a format given, the stream is converted into the editor's format in a temporary stream
  // and copied back; with none, it must already be in that format.
  if (format) {
    TVFile converted(container, "*SoundEdit_Temp");
    converted.Clear();
    ConvertPcm(*format, Format, stream, converted);
    converted.CopyTo(stream);
    converted.Clear();
  }
  // Inserting nothing leaves the sound and the selection unchanged.
  if (stream.Size() == 0) {
    SetProgressTitle("", false);
    return;
  }
  auto made = std::make_unique<TVFile>(container, "*SoundEdit_" + std::to_string(NameCounter++));
  made->Clear();
  // The new sound goes in at the selection's start, with the rest following it.
  const std::int64_t s = SelStart * FrameSize;
  CopyRange(*Edit, 0, s, *made);
  UpdateProgress("", 33);
  CopyRange(stream, 0, stream.Size(), *made);
  UpdateProgress("", 66);
  CopyRange(*Edit, s, ByteLength - s, *made);
  SetProgressTitle("", false);
  ReplaceEdit(std::move(made));
  SelectAll();
  RefreshViews();
}

// ---- The part's options ----

void TSoundEditF::CheckBoxClick() {
  TObj* part = Target.Get();
  if (!part) return;
  StopPlaying();
  // Loop and stereo play are written as the signs of the X and Y scales, keeping their magnitudes.
  part->SetScaleX(LoopPlay ? -std::fabs(part->ScaleX) : std::fabs(part->ScaleX));
  part->SetScaleY(StereoPlay ? -std::fabs(part->ScaleY) : std::fabs(part->ScaleY));
  const bool local = part->Local && !part->Clip;
  if (LocalBox != local) {
    // Checking local turns clipping off; unchecking clears local only.
    if (LocalBox) {
      part->Local = 1;
      part->Clip = 0;
    } else {
      part->Local = 0;
    }
  }
  if (NoMouse) {
    // The click mode is remembered before the low nibble is cleared: 0x23 becomes 0x20, and
    // unchecking later restores 0x23.
    if (part->MouseModes & 0x0F) RememberedClick = part->MouseModes;
    part->MouseModes &= 0xF0;
  } else if ((part->MouseModes & 0x0F) == 0) {
    // Falls back to kClickRuns when nothing was remembered.
    const int remembered = RememberedClick & 0x0F ? RememberedClick & 0x0F : kClickRuns;
    part->MouseModes = static_cast<std::uint8_t>((part->MouseModes & 0xF0) | remembered);
  }
  ApplyOptions();
}

void TSoundEditF::AutoPlayCBoxClick() {
  TObj* part = Target.Get();
  if (!part) return;
  // Auto play sets both the run-when-shown flag and AutoZeroPage together.
  part->DispAnim = AutoPlay ? 1 : 0;
  part->AutoZeroPage = AutoPlay ? 1 : 0;
  ApplyOptions();
}

void TSoundEditF::AdjustParentPageTimeCBoxClick() {
  TObj* part = Target.Get();
  if (!part) return;
  // Bit 0 of KindOption holds the adjust-parent-page-time flag; the other bits stay as they are.
  part->KindOption = static_cast<std::uint16_t>((part->KindOption & ~1u) | (AdjustParentPageTime ? 1u : 0u));
  ApplyOptions();
}

void TSoundEditF::ApplyOptions() {
  // Every option change marks the part with all change flags.
  if (TObj* part = Target.Get()) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
}
