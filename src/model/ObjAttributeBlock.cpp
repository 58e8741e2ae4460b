// The attribute block of one part: what the change journal keeps of a part's
// own settings and applies again on undo, redo and playback.

#include <cmath>
#include <optional>

#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "platform/LittleEndian.h"
#include "storage/VFile.h"

namespace {

constexpr std::int32_t kFixedRecordSize = 112;
constexpr std::int32_t kSettingsBlockSize = 48;
constexpr std::int32_t kPageEntrySize = 12;

std::int64_t Left(TVFile& stream) { return static_cast<std::int64_t>(stream.Size()) - stream.Position; }

std::int32_t Int32At(const std::uint8_t* bytes) { return static_cast<std::int32_t>(GetLe32(bytes)); }

struct TPageEntryValues {
  std::int32_t Id;
  std::int32_t Time;
  std::uint32_t Effect;
};

}  // namespace

void TObj::WriteAttributes(TVFile& stream) {
  if (std::isnan(PagePos)) PagePos = 0;
  stream.WriteString(Name);
  stream.WriteString(Memo);
  WriteFixedRecord(stream);
  stream.WriteString(Text);
  stream.WriteString(Source);
  WriteSettingsBlock(stream);
  for (int page = 0; page < PageCount(); ++page) {
    const auto p = static_cast<std::size_t>(page);
    stream.WriteInt(GetPageId(page));
    stream.WriteInt(PageTimes && p < PageTimes->size() ? (*PageTimes)[p] : DefaultPageTime);
    stream.WriteInt(static_cast<std::int32_t>(PageEffects && p < PageEffects->size() ? (*PageEffects)[p]
                                                                                      : DefaultPageEffect));
  }
}

bool TObj::ReadAttributes(TVFile& stream) {
  if (stream.ReadString() != Name) return false;
  const std::string memo = stream.ReadString();
  std::uint8_t fixed[kFixedRecordSize] = {};
  stream.Read(fixed, kFixedRecordSize);
  const auto flags = static_cast<std::uint32_t>(Int32At(fixed + 4));
  const std::uint16_t kindOption = GetLe16(fixed + 34);
  const std::int32_t pages = Int32At(fixed + 72);
  stream.ReadString();  // the text attribute travels with its own change
  const std::string source = stream.ReadString();

  // Everything is read and checked before the part changes.
  const std::int32_t settingsAt = stream.Position;
  if (Left(stream) < kSettingsBlockSize) return false;
  stream.Seek(settingsAt + kSettingsBlockSize);
  if (pages < 0 || pages > Left(stream) / kPageEntrySize) return false;
  std::vector<TPageEntryValues> entries(static_cast<std::size_t>(pages));
  for (TPageEntryValues& entry : entries) {
    std::int32_t effect = 0;
    stream.ReadInt(entry.Id);
    stream.ReadInt(entry.Time);
    stream.ReadInt(effect);
    entry.Effect = static_cast<std::uint32_t>(effect);
  }
  const std::int32_t end = stream.Position;

  Memo = memo;
  Lock = flags & 1;
  Local = (flags >> 1) & 1;
  Clip = (flags >> 2) & 1;
  Tag16 = static_cast<std::uint16_t>(flags >> 16);
  KindOption = kindOption;
  if (source != Source) {
    Source = source;
    ProgramHost().CompilePart(this, false);
  }

  // The run state is the part's own, whatever the block says.
  const std::uint8_t runFlags = RunFlags;
  const std::int8_t animDirection = AnimDirection;
  const std::uint8_t animRunning = AnimRunning;
  const std::uint8_t pageMoveRunning = PageMoveRunning;
  const std::uint16_t animCountLeft = AnimCountLeft;
  const std::int32_t targetPage = TargetPage;
  const double moveStartPos = MoveStartPos;
  const double moveTargetPos = MoveTargetPos;
  stream.Seek(settingsAt);
  ReadSettingsBlock(stream);
  stream.Seek(end);
  RunFlags = runFlags;
  AnimDirection = animDirection;
  AnimRunning = animRunning;
  PageMoveRunning = pageMoveRunning;
  AnimCountLeft = animCountLeft;
  TargetPage = targetPage;
  MoveStartPos = moveStartPos;
  MoveTargetPos = moveTargetPos;
  AnimWaitLeft = 0;

  // Lists made here start from what the pages showed so far, so that a page
  // the block does not name keeps its time and effect.
  const std::size_t count = Pages.size();
  if (pages > 1) {
    if (!PageTimes) PageTimes.emplace(count, DefaultPageTime);
    if (!PageEffects) PageEffects.emplace(count, DefaultPageEffect);
  }
  for (const TPageEntryValues& entry : entries) {
    const int page = FindPageById(entry.Id);
    if (page < 0 || page >= PageCount()) continue;
    const auto p = static_cast<std::size_t>(page);
    // The default time stands for every page only while the part has no list.
    if (PageTimes) {
      if (PageTimes->size() <= p) PageTimes->resize(count, 1000);
      (*PageTimes)[p] = entry.Time;
    } else {
      DefaultPageTime = entry.Time;
    }
    if (PageEffects) {
      if (PageEffects->size() <= p) PageEffects->resize(count, 0);
      (*PageEffects)[p] = entry.Effect;
    }
  }
  SetChangeFlags(ChangeFlags | kChangedAll);
  return true;
}
