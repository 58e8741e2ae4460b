#include "journal/RecSoundForRec.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/Clock.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "journal/RecTakeHost.h"
#include "media/sound/SoundObjData.h"
#include "media/sound/WaveM.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

TRecSoundForRecF* RecSoundForRecF = nullptr;

namespace {

// Where the sound parts of a record part stand: five to a row, 64 apart.
constexpr int kSoundsPerRow = 5;
constexpr int kSoundSpacing = 64;
constexpr std::uint8_t kSoundMouseModes = 3;
constexpr std::uint8_t kSoundMouseFlags = 4;
constexpr std::int32_t kSoundConnectorRadius = 10;
// A slot's stream stops growing where a sound stream could no longer hold it.
constexpr std::int64_t kMostSlotBytes = INT32_MAX - TSoundHeader::kSize - TAudioInput::kBufferBytes;

std::int64_t ByteRate(const TWaveFormat& format) { return std::int64_t{format.AvgBytesPerSec}; }

// The sound part that takes a slot's sound, under the record part.
TObj* MakeSoundPart(TObj& record) {
  auto* sound = new TObj(&record, "Sound", kKindSound, 0);
  sound->Source = "@a=(@@a<0)?@@a:0;";
  ProgramHost().CompilePart(sound, true);
  const int n = sound->GetNameNumber();
  // Into its state on page 0 itself: the record part may show another page
  // while it records, and its return to page 0 takes the state.
  sound->X = (n % kSoundsPerRow) * kSoundSpacing + kSoundSpacing;
  sound->Y = -(n / kSoundsPerRow) * kSoundSpacing;
  TakePlacement(StateOnParentPage(sound, 0), sound);
  sound->Local = 1;
  sound->MouseModes = kSoundMouseModes;
  sound->MouseFlags = kSoundMouseFlags;
  auto connector = std::make_unique<TConnector>();
  connector->Kind = kConnectorFixedInput;
  connector->Radius = kSoundConnectorRadius;
  connector->Owner = sound;
  sound->Connectors.push_back(std::move(connector));
  if (record.PageCount() > 1) sound->PlaceOnAllPages();
  return sound;
}

}  // namespace

TRecSoundForRecF::TRecSoundForRecF() { RecSoundForRecF = this; }

TRecSoundForRecF::~TRecSoundForRecF() {
  TimerEnabled = false;
  Device.reset();
  for (TSlot& slot : Slots) FreeSlot(slot);
  if (RecSoundForRecF == this) RecSoundForRecF = nullptr;
}

TWaveFormat TRecSoundForRecF::WantedFormat() {
  TWaveFormat format = TSoundObjData::MakeWaveFormat(RecTakeHost().CaptureFormatCode());
  format.FormatTag = 1;
  format.Channels = std::min<std::uint16_t>(format.Channels, 2);
  format.BlockAlign = static_cast<std::uint16_t>(format.Channels * format.BitsPerSample / 8);
  format.AvgBytesPerSec = format.BlockAlign * format.SamplesPerSec;
  return format;
}

void TRecSoundForRecF::OpenDevice() {
  if (Device) return;
  const TWaveFormat format = WantedFormat();
  const TAudioFormat wanted{static_cast<int>(format.SamplesPerSec), format.Channels, format.BitsPerSample};
  // A setting no device can take (a rate of 0 among them) leaves the
  // recordings silent rather than dividing by a byte rate of 0.
  if (!wanted.IsPlayable()) return;
  std::unique_ptr<TAudioInput> device = OpenAudioInput(wanted);
  if (!device || !(device->Format() == wanted)) return;
  Device = std::move(device);
  Format = format;
  TakenBytes = 0;
  Ignore = false;
  TimerEnabled = true;
}

void TRecSoundForRecF::CloseDevice() {
  TimerEnabled = false;
  if (!Device) return;
  ProcessPending(TAudioInput::kBuffers);
  Device.reset();
}

bool TRecSoundForRecF::AnySlotInUse() const {
  // A slot whose record part went is freed by the next buffer; it keeps no
  // sound wanted meanwhile.
  return std::any_of(Slots.begin(), Slots.end(), [](const TSlot& slot) { return slot.InUse && slot.RecordPart; });
}

void TRecSoundForRecF::Prepare() {
  OpenDevice();
  if (Device && !AnySlotInUse()) {
    // What came in while nothing recorded is measured and dropped.
    Pump();
    Ignore = false;
  }
}

bool TRecSoundForRecF::SoundWanted() const {
  if (AnySlotInUse() || ButtonPart) return true;
  // A record part still waiting for its first change records the moment it
  // comes, with no call to prepare the input again.
  return CommToBLinkF && std::any_of(CommToBLinkF->RecordingParts.begin(), CommToBLinkF->RecordingParts.end(),
                                     [](const TObjRef& part) { return static_cast<bool>(part); });
}

void TRecSoundForRecF::RecordingEnded() {
  if (!Device || SoundWanted()) return;
  Pump();
  Ignore = true;
}

void TRecSoundForRecF::BeginButtonRecording(TObj* boardRecord) {
  ButtonPart = boardRecord;
  if (Device) {
    const TWaveFormat wanted = WantedFormat();
    if (wanted.BitsPerSample != Format.BitsPerSample || wanted.AvgBytesPerSec != Format.AvgBytesPerSec) CloseDevice();
  }
  OpenDevice();
  if (Device && !AnySlotInUse()) {
    Pump();
    Ignore = false;
  }
}

void TRecSoundForRecF::WarnWithoutInput() const {
  if (Device || !RecTakeHost().RecordSound()) return;
  ShowWarningMessage(
      "録音デバイスが開けません。録音なしで動作します。\nﾃﾞｽｸﾄｯﾌﾟのｻｳﾝﾄﾞ設定で録音可能かどうかを確認下さい。");
}

void TRecSoundForRecF::EndButtonRecording() {
  ButtonPart = TObjRef();
  if (!Device || SoundWanted()) return;
  Pump();
  Ignore = true;
}

void TRecSoundForRecF::StartFor(TObj* recordPart) {
  if (!Device || !recordPart) return;
  for (const TSlot& slot : Slots)
    if (slot.InUse && slot.RecordPart.Get() == recordPart) return;
  auto free = std::find_if(Slots.begin(), Slots.end(), [](const TSlot& slot) { return !slot.InUse || !slot.RecordPart; });
  if (free == Slots.end()) free = Slots.insert(Slots.end(), TSlot{});
  TSlot& slot = *free;
  FreeSlot(slot);
  slot.InUse = true;
  slot.RecordPart = recordPart;
  slot.Sounds.clear();
  slot.Sound = TObjRef();
  // The recording began at the engine's last step; the sound captured since
  // then belongs to it. What the input holds and has not handed out yet was
  // captured before.
  std::int64_t sinceStep = 0;
  if (!Ignore && SimMainF) sinceStep = std::clamp<std::int64_t>(SteadyMilliseconds() - SimMainF->LastStepClock, 0, kStepMs);
  const std::uint64_t captured = Device->KeptBytes();
  const std::int64_t pending = static_cast<std::int64_t>(captured >= TakenBytes ? captured - TakenBytes : 0);
  slot.ByteCount = sinceStep * ByteRate(Format) / 1000 - pending;
}

std::vector<TSoundClip> TRecSoundForRecF::StopFor(TObj* recordPart) {
  std::vector<TSoundClip> clips;
  auto inUse = [recordPart](const TSlot& slot) { return slot.InUse && slot.RecordPart.Get() == recordPart; };
  if (!recordPart || std::none_of(Slots.begin(), Slots.end(), inUse)) return clips;
  // The sound up to this moment belongs to the recording.
  Pump();
  auto it = std::find_if(Slots.begin(), Slots.end(), inUse);
  if (it == Slots.end()) return clips;
  TSlot& slot = *it;
  if (TObj* sound = slot.Sound.Get(); sound && slot.Stream) {
    auto* data = sound->GetTypeData<TSoundObjData>();
    if (data && data->Stream()) {
      slot.Stream->Seek(0);
      TWaveM::StorePcm(Format, *slot.Stream, *data->Stream());
    }
  }
  for (const TSoundClip& clip : slot.Sounds)
    if (clip.Sound) clips.push_back(clip);
  FreeSlot(slot);
  if (!AnySlotInUse()) Slots.clear();
  std::stable_sort(clips.begin(), clips.end(),
                   [](const TSoundClip& a, const TSoundClip& b) { return a.StartMs < b.StartMs; });
  return clips;
}

void TRecSoundForRecF::FreeSlot(TSlot& slot) {
  if (slot.Stream) slot.Stream->Clear();
  slot.Stream.reset();
  slot.Sounds.clear();
  slot.Sound = TObjRef();
  slot.RecordPart = TObjRef();
  slot.InUse = false;
}

void TRecSoundForRecF::Pump() {
  if (!RunInProgress() || Pumping) return;
  Pumping = true;
  ProcessPending(TAudioInput::kBuffers);
  Pumping = false;
}

void TRecSoundForRecF::RecSoundForRecTimerTimer() {
  if (TimerEnabled) Pump();
}

bool TRecSoundForRecF::TimerNeeded() const { return TimerEnabled && RunInProgress(); }

void TRecSoundForRecF::ProcessPending(int limit) {
  TAudioInput* device = Device.get();
  if (!device) return;
  device->Poll();
  for (int n = 0; n < limit && Device.get() == device; ++n) {
    const std::span<const std::uint8_t> buffer = device->NextBuffer();
    if (buffer.empty()) break;
    ProcessBuffer(buffer);
    // Making a sound part runs statements; the input may be gone after it.
    if (Device.get() != device) break;
    device->ReleaseBuffer();
    TakenBytes += buffer.size();
  }
}

void TRecSoundForRecF::ProcessBuffer(std::span<const std::uint8_t> buffer) {
  const bool sixteen = Format.BitsPerSample == 16;
  int lowest = INT_MAX, highest = INT_MIN;
  if (sixteen) {
    for (std::size_t i = 0; i + 1 < buffer.size(); i += 2) {
      const int v = static_cast<std::int16_t>(buffer[i] | buffer[i + 1] << 8) / 256;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  } else {
    for (std::uint8_t b : buffer) {
      lowest = std::min<int>(lowest, b);
      highest = std::max<int>(highest, b);
    }
  }
  if (Ignore) return;
  for (std::size_t i = 0; i < Slots.size(); ++i)
    if (Slots[i].InUse) AppendToSlot(i, buffer, highest - lowest);
}

void TRecSoundForRecF::AppendToSlot(std::size_t index, std::span<const std::uint8_t> buffer, int level) {
  TSlot& slot = Slots[index];
  TObj* record = slot.RecordPart.Get();
  if (!record) {
    // The record part went while it recorded: its sound has no home.
    FreeSlot(slot);
    return;
  }
  const auto size = static_cast<std::int64_t>(buffer.size());
  slot.ByteCount += size;
  Peak = std::max(Peak, level);
  if (!FileM) return;
  if (!slot.Stream) {
    slot.Stream = std::make_unique<TVFile>(FileM->ScratchFile(), "*RecSoundForRecObj_" + std::to_string(index));
    slot.Stream->Clear();
  }
  if (!slot.Sound) {
    // A sound part deleted while it recorded took its sound with it.
    slot.Stream->Clear();
    const std::int64_t ms = (slot.ByteCount - size) * 1000 / std::max<std::int64_t>(1, ByteRate(Format));
    TObjRef sound = MakeSoundPart(*record);
    // The new part's statements ran: the slot may have been given up.
    if (index >= Slots.size() || !Slots[index].InUse || !sound) return;
    Slots[index].Sound = sound;
    Slots[index].Sounds.push_back({sound, static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, 1, INT32_MAX))});
  }
  TSlot& filled = Slots[index];
  if (!filled.Stream) return;
  const std::int32_t end = filled.Stream->Size();
  if (end + size > kMostSlotBytes) return;
  filled.Stream->Seek(end);
  filled.Stream->Write(buffer.data(), static_cast<std::int32_t>(size));
}
