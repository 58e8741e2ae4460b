// Bulk data of one part's picture (kind 10), its states on its parent's pages
// (kind 15) and its information (kind 16): builders and appliers. Each
// applier can first take the part's present state into the datum, so that
// the undo journal's entry goes back and forth between the two states.

#include <algorithm>
#include <memory>
#include <optional>

#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "journal/FieldReader.h"
#include "journal/PageListMarks.h"
#include "journal/PartSnapshot.h"
#include "journal/RecArrayData.h"
#include "model/ChangeHub.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/PartTreeEdits.h"
#include "model/PartTreeHosts.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "storage/FileM.h"
#include "storage/ImgStream.h"
#include "storage/VFile.h"

namespace {

// The scratch streams that carry a part's information into and out of it.
constexpr const char* kInfoIn = "SetChangeObjInfo1";
constexpr const char* kInfoOut = "SetChangeObjInfo2";
// Page id, index in the page's list, two 16-bit words and six doubles.
constexpr std::size_t kStateRecordSize = 60;

std::string PathOf(TObj& part) { return part.GetFolderPathFrom(part.Root); }

// The datum's kind, with the ints its kind needs.
bool Fits(const TRecArrayData& d, TRecArrayKind kind, std::size_t ints) {
  return d.Kind == kind && d.Ints.size() >= ints && d.Ints[0] >= 0 && d.Ints[1] >= 0 &&
         static_cast<std::size_t>(d.Ints[0]) == d.Data.size() && d.Ints[1] <= d.Ints[0];
}

bool HasPicture(const TObj& part) {
  return part.Kind == kKindImage || part.Kind == kKindImageCompressed || part.Kind == kKindExe;
}

// What the part shows on its page, over its box.
std::unique_ptr<TImg> PresentPicture(TObj& part, int page) {
  if (auto* image = part.GetTypeData<TImageObjData>()) return image->FramePicture(page);
  if (auto* exe = part.GetTypeData<TExeObjData>()) return exe->LoadImage({0, 0, part.Width, part.Height});
  return nullptr;
}

}  // namespace

// ---- Kind 10: the picture of one page ----

bool TRecArrayData::BuildPartImage(TObj& part, const TImg& picture, int page) {
  Reset();
  std::vector<std::uint8_t> payload;
  if (EncodeCompressed(picture, 100, payload) < 0) return false;
  SetPayload(TRecArrayKind::PartImage, payload, PathOf(part));
  Ints.push_back(page);
  return true;
}

bool TRecArrayData::ApplyPartImage(TObj* root, std::int32_t pageId, TObj* source, bool swap) {
  if (!Fits(*this, TRecArrayKind::PartImage, 3)) return false;
  TObj* part = FindPartByFolderPath(root, Path());
  if (!part || !HasPicture(*part) || part->Width < 1 || part->Height < 1) return false;
  const int page = part->FindPageById(pageId);
  if (page < 0 || page >= part->PageCount()) return false;
  TImg picture(part->Width, part->Height);
  const std::span<const std::uint8_t> payload = Payload();
  bool damaged = false;
  DecodeCompressed(picture, payload.data(), payload.size(), &damaged);
  if (damaged || !picture.HasPixels()) return false;
  std::unique_ptr<TImg> old = swap ? PresentPicture(*part, page) : nullptr;
  if (swap && !old) return false;
  if (auto* image = part->GetTypeData<TImageObjData>()) {
    image->SetFrameImage(page, &picture, source);
  } else if (auto* exe = part->GetTypeData<TExeObjData>()) {
    exe->SetImage(&picture);
  }
  part->SetChangeFlags(kChangedAll);
  if (CommToBLinkF) CommToBLinkF->NotifyPartImageChange(part, &picture, page, source, old.get());
  if (swap) BuildPartImage(*part, *old, page);
  return true;
}

// ---- Kind 15: the part's states on its parent's pages ----

bool TRecArrayData::BuildParentChild(TObj& part, bool shownLive) {
  Reset();
  TObj* parent = part.Parent;
  if (!parent) return false;
  std::vector<std::uint8_t> payload;
  for (int page = 0; page < parent->PageCount(); ++page) {
    const TStateList* list = parent->StatesOf(page);
    if (!list) continue;
    for (std::size_t i = 0; i < list->size(); ++i) {
      if ((*list)[i]->Child != &part) continue;
      TObjPageState s = *(*list)[i];
      if (shownLive && page == parent->CurPage) TakePlacement(s, &part);
      AppendLe32(payload, static_cast<std::uint32_t>(parent->GetPageId(page)));
      AppendLe32(payload, static_cast<std::uint32_t>(i));
      AppendLe16(payload, static_cast<std::uint16_t>(s.Alpha));
      AppendLe16(payload, static_cast<std::uint16_t>(s.TargetPage));
      for (double v : {s.X, s.Y, s.ScaleX, s.ScaleY, s.Angle, s.PagePos}) AppendDouble(payload, v);
      break;
    }
  }
  SetPayload(TRecArrayKind::ParentChild, payload, PathOf(part));
  return true;
}

bool TRecArrayData::ApplyParentChild(TObj* root, TObj* source, bool swap) {
  if (!Fits(*this, TRecArrayKind::ParentChild, 2)) return false;
  TObj* part = FindPartByFolderPath(root, Path());
  TObj* parent = part ? part->Parent : nullptr;
  const std::span<const std::uint8_t> payload = Payload();
  if (!parent || payload.size() % kStateRecordSize != 0) return false;
  // Every record is read and checked before the part changes: the state it
  // names for each of the parent's pages, none where it names no state.
  struct TRecord {
    std::size_t Index;
    TObjPageState State;
  };
  std::vector<std::optional<TRecord>> wanted(static_cast<std::size_t>(parent->PageCount()));
  for (std::size_t at = 0; at < payload.size(); at += kStateRecordSize) {
    const std::uint8_t* r = payload.data() + at;
    const int page = parent->FindPageById(static_cast<std::int32_t>(GetLe32(r)));
    const auto index = static_cast<std::int32_t>(GetLe32(r + 4));
    if (page < 0 || page >= parent->PageCount() || index < 0) return false;
    TObjPageState s;
    s.Child = part;
    s.Alpha = static_cast<std::int16_t>(GetLe16(r + 8));
    s.TargetPage = static_cast<std::int16_t>(GetLe16(r + 10));
    TFieldReader doubles(payload.subspan(at + 12, kStateRecordSize - 12));
    for (double* field : {&s.X, &s.Y, &s.ScaleX, &s.ScaleY, &s.Angle, &s.PagePos}) doubles.Double(*field);
    wanted[static_cast<std::size_t>(page)] = TRecord{static_cast<std::size_t>(index), s};
  }
  if (swap) BuildParentChild(*part);
  // The pages it shows on now: one it is taken off is drawn again in the
  // page list, as when the user takes it off.
  if (TPageListMarks* marks = PageListMarks()) marks->PartChanged(part, -1);
  NotePartTreeEdit();
  for (int page = 0; page < parent->PageCount(); ++page) {
    TPageEntry& entry = parent->Pages[static_cast<std::size_t>(page)];
    const std::optional<TRecord>& record = wanted[static_cast<std::size_t>(page)];
    if (!entry.States && !record) continue;
    if (!entry.States) entry.States = std::make_unique<TStateList>();
    TStateList& list = *entry.States;
    std::unique_ptr<TObjPageState> own;
    const auto it = std::find_if(list.begin(), list.end(), [part](const auto& s) { return s->Child == part; });
    if (it != list.end()) {
      own = std::move(*it);
      list.erase(it);
    }
    if (!record) {
      // A page where no child stands keeps no list.
      if (list.empty()) entry.States.reset();
      continue;
    }
    if (!own) own = std::make_unique<TObjPageState>();
    *own = record->State;
    const std::size_t index = std::min(record->Index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(own));
  }
  part->LoadPageState(source);
  part->SetChangeFlags(kChangedAll);
  ChangeBrackets().AfterParentChildChange(part, source);
  return true;
}

// ---- Kind 16: the part's information ----

bool TRecArrayData::BuildPartInfo(TObj& part) {
  Reset();
  if (!FileM || !FileM->ScratchFile()) return false;
  TVFile stream(FileM->ScratchFile(), kInfoOut);
  stream.Clear();
  part.WriteAttributes(stream);
  std::vector<std::uint8_t> payload(static_cast<std::size_t>(stream.Size()));
  stream.Seek(0);
  if (stream.Read(payload.data(), static_cast<std::int32_t>(payload.size())) < 0) return false;
  SetPayload(TRecArrayKind::PartInfo, payload, PathOf(part));
  return true;
}

bool TRecArrayData::ApplyPartInfo(TObj* root, TObj* source, bool swap) {
  if (!Fits(*this, TRecArrayKind::PartInfo, 2) || !FileM || !FileM->ScratchFile()) return false;
  TObj* part = FindPartByFolderPath(root, Path());
  if (!part) return false;
  TVFile stream(FileM->ScratchFile(), kInfoIn);
  stream.Clear();
  const std::span<const std::uint8_t> payload = Payload();
  stream.Write(payload.data(), static_cast<std::int32_t>(payload.size()));
  stream.Seek(0);
  // The present information is kept first; a block the part refuses leaves
  // the datum as it was.
  TRecArrayData present;
  if (swap && !present.BuildPartInfo(*part)) return false;
  if (!part->ReadAttributes(stream)) return false;
  if (swap) {
    Ints = std::move(present.Ints);
    Data = std::move(present.Data);
  }
  part->SetChangeFlags(kChangedAll);
  ChangeBrackets().AfterPartInfoChange(part, source);
  return true;
}
