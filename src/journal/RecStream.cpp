// The record part's two streams in its board: the record stream (path +
// "!0": text, journal, side tables, references and playing state) and the
// bulk stream (path + "!1": the bulk data in index order).

#include <algorithm>
#include <cstring>
#include <limits>

#include "journal/CommToBLink.h"
#include "journal/FieldReader.h"
#include "journal/RecObjData.h"
#include "model/ChangeCode.h"
#include "model/Obj.h"
#include "parts/PartRecordStream.h"
#include "platform/LittleEndian.h"

namespace {

constexpr const char* kRecordSuffix = "!0";
constexpr const char* kBulkSuffix = "!1";
// The version markers after which the references and then the playing state
// follow.
constexpr std::int32_t kReferencesMarker = 20111229;
constexpr std::int32_t kStateMarker = 20160406;
// Streams are read whole; no record comes near this.
constexpr std::size_t kStreamLimit = std::size_t{1} << 30;

}  // namespace

// Writes the fields in exactly the order ReadRecordStream reads them. A change here needs the same
// change there, or every later field is read from the wrong offset.
std::vector<std::uint8_t> TRecObjData::RecordStreamBytes() const {
  std::vector<std::uint8_t> out;
  AppendString(out, Script);
  // An absent pair list is written as 0xFFFFFFFF, which the reader takes as count -1, leaving
  // ExtraPairs unset. An empty list writes 0 and reads back as a present, empty list.
  AppendLe32(out, ExtraPairs ? static_cast<std::uint32_t>(ExtraPairs->size()) : 0xFFFFFFFFu);
  if (ExtraPairs) {
    for (const auto& [text, value] : *ExtraPairs) {
      AppendString(out, text);
      AppendLe32(out, static_cast<std::uint32_t>(value));
    }
  }
  AppendLe32(out, static_cast<std::uint32_t>(Journal.size()));
  for (std::int32_t v : Journal) AppendLe32(out, static_cast<std::uint32_t>(v));
  AppendLe32(out, static_cast<std::uint32_t>(Values.size()));
  for (double v : Values) AppendDouble(out, v);
  AppendLe32(out, static_cast<std::uint32_t>(Strings.size()));
  for (const std::string& s : Strings) AppendString(out, s);
  // Only the bulk count goes here; WriteBulkStream writes the data themselves to the bulk stream.
  AppendLe32(out, static_cast<std::uint32_t>(BulkData.size()));
  // Three zero integers and two doubles of 1.0 come next, 28 bytes that the reader skips unread.
  // The two doubles after DiffBounds are skipped the same way.
  AppendLe32(out, 0);
  AppendLe32(out, 0);
  AppendLe32(out, 0);
  AppendDouble(out, 1.0);
  AppendDouble(out, 1.0);
  for (std::int32_t v : {DiffBounds.left, DiffBounds.top, DiffBounds.right, DiffBounds.bottom})
    AppendLe32(out, static_cast<std::uint32_t>(v));
  AppendDouble(out, 1.0);
  AppendDouble(out, 1.0);
  AppendLe32(out, static_cast<std::uint32_t>(kReferencesMarker));
  AppendLe32(out, static_cast<std::uint32_t>(PartRefs.size()));
  for (const TRecReference& ref : PartRefs) AppendString(out, ref.Name);
  AppendLe32(out, static_cast<std::uint32_t>(VarRefs.size()));
  for (const TRecReference& ref : VarRefs) AppendString(out, ref.Name + "/" + ref.Variable);
  AppendLe32(out, static_cast<std::uint32_t>(kStateMarker));
  AppendLe32(out, static_cast<std::uint32_t>(State));
  AppendLe32(out, PlayRegistered ? 1 : 0);
  for (std::int32_t v : PlayCounters) AppendLe32(out, static_cast<std::uint32_t>(v));
  // A width of 0 stands for no snapshot, and the reader then reads no height, page or block.
  const bool snapshot = !Snapshot.Block.empty();
  AppendLe32(out, snapshot ? static_cast<std::uint32_t>(Snapshot.Width) : 0);
  if (snapshot) {
    AppendLe32(out, static_cast<std::uint32_t>(Snapshot.Height));
    AppendLe32(out, static_cast<std::uint32_t>(Snapshot.Page));
    out.insert(out.end(), Snapshot.Block.begin(), Snapshot.Block.end());
  }
  for (double v : StartView) AppendDouble(out, v);
  out.push_back(ViewRecorded ? 1 : 0);
  AppendLe32(out, static_cast<std::uint32_t>(PlayPage));
  return out;
}

// Writes only the record stream. A journal that is still empty is compiled from the text first, so
// the stored bounds match the compiled journal.
void TRecObjData::Save() {
  if (!Part) return;
  if (IsJournalEmpty()) {
    CompileText();
    ComputeDrawingBounds();
  }
  // A sound recorded into the part starts from its beginning when replayed.
  for (TObj* child : Part->Children)
    if (child->Kind == kKindSound) child->SetPagePosition(0);
  WritePartRecord(*Part, kRecordSuffix, RecordStreamBytes());
}

// Clears every field it fills before reading, so an empty stream gives a blank record in the Empty
// state and returns true. A false return keeps the fields read up to that point.
bool TRecObjData::ReadRecordStream(std::span<const std::uint8_t> bytes) {
  TFieldReader in(bytes);
  Script.clear();
  ExtraPairs.reset();
  Journal.clear();
  PartRefs.clear();
  VarRefs.clear();
  Values.clear();
  ValueCount = 0;
  Strings.clear();
  BulkData.clear();
  BulkLoaded = 0;
  State = TRecState::Empty;
  if (bytes.empty()) return true;

  std::int32_t count = 0;
  if (!in.String(Script) || !in.Int(count)) return false;
  // -1 is the writer's 0xFFFFFFFF for an absent list.
  if (count != -1) {
    if (!in.Fits(count, 8)) return false;
    ExtraPairs.emplace();
    for (std::int32_t k = 0; k < count; ++k) {
      std::string text;
      std::int32_t value = 0;
      if (!in.String(text) || !in.Int(value)) return false;
      ExtraPairs->push_back({std::move(text), value});
    }
  }
  if (!in.Int(count)) return false;
  // The writer always stores whole entries; another count stores nothing.
  if (count >= 1 && count % 3 == 0) {
    if (!in.Fits(count, 4)) return false;
    Journal.resize(static_cast<std::size_t>(count));
    for (std::int32_t& v : Journal) in.Int(v);
  }
  if (!in.Int(count) || !in.Fits(count, 8)) return false;
  Values.resize(static_cast<std::size_t>(count));
  for (double& v : Values) in.Double(v);
  // Every stored slot counts as used, so that new values go after them.
  ValueCount = count;
  if (!in.Int(count) || !in.Fits(count, 4)) return false;
  Strings.resize(static_cast<std::size_t>(count));
  for (std::string& s : Strings)
    if (!in.String(s)) return false;
  if (!in.Int(count) || count < 0) return false;
  // A datum no entry names is never read; more than one a entry is a lie.
  BulkData.resize(std::min<std::size_t>(static_cast<std::size_t>(count), Journal.size() / 3));
  if (!in.Skip(4 + 8 + 16)) return false;
  if (!in.Int(DiffBounds.left) || !in.Int(DiffBounds.top) || !in.Int(DiffBounds.right) || !in.Int(DiffBounds.bottom) ||
      !in.Skip(16))
    return false;
  // This state comes from the text alone and is provisional; a stored state after the state marker
  // replaces it at the end.
  State = Script.empty() ? TRecState::Empty : TRecState::Recorded;

  std::int32_t marker = 0;
  if (!in.Int(marker) || marker != kReferencesMarker) {
    // The oldest form keeps only the text: its references cannot be resolved.
    Journal.clear();
    BulkData.clear();
    return true;
  }
  // Both lists share one layout: a count, then strings. Variable references are stored as
  // "name/variable" and split at the last slash, so "a/b/x" gives Name "a/b" and Variable "x". A
  // string with no slash gives an empty Name.
  for (std::vector<TRecReference>* list : {&PartRefs, &VarRefs}) {
    if (!in.Int(count) || !in.Fits(count, 4)) return false;
    for (std::int32_t k = 0; k < count; ++k) {
      std::string name;
      if (!in.String(name)) return false;
      TRecReference ref;
      if (list == &VarRefs) {
        const std::size_t slash = name.rfind('/');
        ref.Name = slash == std::string::npos ? std::string() : name.substr(0, slash);
        ref.Variable = slash == std::string::npos ? name : name.substr(slash + 1);
      } else {
        ref.Name = std::move(name);
      }
      list->push_back(std::move(ref));
    }
  }
  // A stream without the state marker keeps the references already read and the provisional state.
  if (!in.Int(marker) || marker != kStateMarker) return true;
  std::int32_t state = 0, playing = 0;
  if (!in.Int(state) || !in.Int(playing)) return false;
  for (std::int32_t& v : PlayCounters)
    if (!in.Int(v)) return false;
  Snapshot = {};
  if (!in.Int(Snapshot.Width)) return false;
  if (Snapshot.Width != 0) {
    if (!in.Int(Snapshot.Height) || !in.Int(Snapshot.Page)) return false;
    if (Snapshot.Width > 0 && Snapshot.Height > 0) {
      // The size is two bytes for each cell of Height + 2 rows, plus 4: width 10 and height 5 give
      // 10 × 7 × 2 + 4 = 144. A size larger than the whole stream fails before any block read.
      const std::uint64_t size =
          static_cast<std::uint64_t>(Snapshot.Width) * (static_cast<std::uint64_t>(Snapshot.Height) + 2) * 2 + 4;
      if (size > bytes.size() || !in.Block(Snapshot.Block, static_cast<std::size_t>(size))) return false;
    }
  }
  std::uint8_t recorded = 0;
  for (double& v : StartView)
    if (!in.Double(v)) return false;
  if (!in.Byte(recorded) || !in.Int(PlayPage)) return false;
  ViewRecorded = recorded != 0;
  PlayRegistered = playing != 0;
  // A part stored while it played goes on from its stored position: the hub
  // must tick it again, or it stays playing for ever without moving.
  if (PlayRegistered && CommToBLinkF && Part) CommToBLinkF->AddPlayingPart(Part);
  // A stored state outside Empty..Paused is ignored, and the provisional state stays.
  if (state >= static_cast<std::int32_t>(TRecState::Empty) && state <= static_cast<std::int32_t>(TRecState::Paused))
    State = static_cast<TRecState>(state);
  return true;
}

// Reads the record stream whole, up to kStreamLimit bytes; a parse that stops part way keeps what
// it read.
void TRecObjData::Load() {
  if (!Part) return;
  bool longer = false;
  const std::vector<std::uint8_t> bytes = ReadWholePartStream(*Part, kRecordSuffix, kStreamLimit, &longer);
  ReadRecordStream(bytes);
}

// Loads the whole bulk stream at the first request for a missing datum. Once BulkLoaded equals the
// slot count, later calls return at once, even for slots that stayed empty.
void TRecObjData::EnsureBulkLoaded(std::size_t index) {
  if (index >= BulkData.size() || BulkData[index] || BulkLoaded >= BulkData.size() || !Part) return;
  bool longer = false;
  const std::vector<std::uint8_t> bytes = ReadWholePartStream(*Part, kBulkSuffix, kStreamLimit, &longer);
  std::size_t pos = 0;
  // The data follow one another in index order; one that does not read
  // leaves it and the later ones missing.
  for (std::size_t k = 0; k < BulkData.size(); ++k) {
    auto datum = std::make_unique<TRecArrayData>();
    if (!datum->ReadFrom(bytes, pos)) break;
    // A datum already in memory wins; the stored one is still read so that pos moves past it.
    if (!BulkData[k]) BulkData[k] = std::move(datum);
  }
  BulkLoaded = BulkData.size();
}

// The first load sets BulkLoaded, so the later calls return early and the stream is read at most
// once.
void TRecObjData::EnsureAllBulkLoaded() {
  for (std::size_t k = 0; k < BulkData.size(); ++k)
    if (!BulkData[k]) EnsureBulkLoaded(k);
}

// Keeps only the data that bulk journal entries name, numbered in the order they are first named,
// and rewrites those entries. For example, entries naming 5, 2, 5 become 0, 1, 0. Unnamed data are
// dropped, and the bulk stream is then written whole.
void TRecObjData::WriteBulkStream() {
  EnsureAllBulkLoaded();
  std::vector<std::int32_t> renumber(BulkData.size(), -1);
  std::vector<std::unique_ptr<TRecArrayData>> used;
  for (std::size_t i = 0; i + 2 < Journal.size(); i += 3) {
    if (Journal[i] == kWaitReference || IsErrorMarker(i)) continue;
    const auto word = static_cast<std::uint32_t>(Journal[i + 2]);
    if (word >= kPackedPointWord || KindOfWord(word) != TValueKind::Bulk) continue;
    const std::uint32_t index = IndexOfWord(word);
    // A datum moved into used leaves its slot null. The renumber value tells a second reference
    // apart from a datum that was never there, whose entry keeps its old word.
    if (index >= BulkData.size() || (!BulkData[index] && renumber[index] < 0)) continue;
    if (renumber[index] < 0) {
      renumber[index] = static_cast<std::int32_t>(used.size());
      used.push_back(std::move(BulkData[index]));
    }
    Journal[i + 2] = static_cast<std::int32_t>(ValueWord(TValueKind::Bulk, static_cast<std::uint32_t>(renumber[index])));
  }
  BulkData = std::move(used);
  BulkLoaded = BulkData.size();
  std::vector<std::uint8_t> bytes;
  for (const auto& datum : BulkData) datum->WriteTo(bytes);
  if (Part) WritePartRecord(*Part, kBulkSuffix, bytes);
}

// Computes bounds, centred on the picture, of every run changed by the journal's drawing-diff
// data. Each datum's Ints holds (start, end) pairs. A pair starting at 0 sets width and height
// from Data's first four bytes; later pairs are offsets counted from 4.
void TRecObjData::ComputeDrawingBounds() {
  if (IsJournalEmpty()) CompileText();
  DiffBounds = {0, 0, 0, 0};
  if (IsJournalEmpty()) return;
  std::int64_t left = std::numeric_limits<std::int64_t>::max(), top = left;
  std::int64_t right = std::numeric_limits<std::int64_t>::min(), bottom = right;
  for (std::size_t i = 0; i + 2 < Journal.size(); i += 3) {
    if (Journal[i] == kWaitReference || IsErrorMarker(i)) continue;
    if (CodeOfWord(static_cast<std::uint32_t>(Journal[i + 1])) != CodeNumber(TChangeCode::DrawingDiff)) continue;
    const auto word = static_cast<std::uint32_t>(Journal[i + 2]);
    if (word >= kPackedPointWord || KindOfWord(word) != TValueKind::Bulk) continue;
    EnsureBulkLoaded(IndexOfWord(word));
    const TRecArrayData* datum = BulkOf(word);
    if (!datum) continue;
    std::int64_t width = 0, height = 0;
    for (std::size_t k = 0; k + 1 < datum->Ints.size(); k += 2) {
      const std::int64_t start = datum->Ints[k], end = datum->Ints[k + 1];
      if (start == 0) {
        if (datum->Data.size() >= 4) {
          width = GetLe16(datum->Data.data());
          height = GetLe16(datum->Data.data() + 2);
        }
        continue;
      }
      if (width <= 0 || start < 4 || end <= start) continue;
      // Offsets into the plane, row after row; a run that crosses the end of
      // a row goes on at the next row's start.
      const std::int64_t first = start - 4, last = end - 5;
      const std::int64_t firstRow = first / width, lastRow = last / width;
      const std::int64_t fromColumn = firstRow == lastRow ? first % width : 0;
      const std::int64_t toColumn = firstRow == lastRow ? last % width + 1 : width;
      left = std::min(left, fromColumn - width / 2);
      right = std::max(right, toColumn - width / 2);
      top = std::min(top, firstRow - height / 2);
      bottom = std::max(bottom, lastRow - height / 2 + 1);
    }
  }
  // No run was found, so the bounds stay all zero.
  if (left > right) return;
  const auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
  };
  // Widens each side by one and clamps the result to the 32-bit range the stream stores.
  DiffBounds = {clamp(left - 1), clamp(top - 1), clamp(right + 1), clamp(bottom + 1)};
}
