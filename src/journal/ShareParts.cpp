// Sharing entries of the structural changes: a part made, deleted or
// replaced, its picture, information, connectors, places on its parent's
// pages and its page order. Each datum holds the state after the change, for
// the boards shared with to take on as it stands.

#include <memory>

#include "core/Img.h"
#include "journal/PartSnapshot.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"

void TRecObjData::AppendShareDatum(TObj* part, TChangeCode code, std::int32_t pageId,
                                   std::unique_ptr<TRecArrayData> datum) {
  const std::uint32_t word = AddBulk(std::move(datum));
  const std::int32_t entry[3] = {AddPartRef(part), static_cast<std::int32_t>(CodeWord(CodeNumber(code), pageId)),
                                 static_cast<std::int32_t>(word)};
  Journal.insert(Journal.end(), entry, entry + 3);
}

void TRecObjData::SharePartReplace(TObj* oldPart, TObj* newPart, int page) {
  TObj* part = newPart ? newPart : oldPart;
  if (!part || !part->Parent) return;
  // The peers take the new part as it is now; an empty snapshot deletes.
  std::vector<std::uint8_t> payload;
  if (newPart && !SavePartSnapshot(*newPart, payload)) return;
  // A part made or deleted stands on a page of its parent; a replaced one
  // keeps the places of the part it replaces.
  std::int32_t pageId = kNoPageId;
  if (!oldPart || !newPart) {
    TObj* parent = part->Parent;
    pageId = parent->GetPageId(page >= 0 && page < parent->PageCount() ? page : parent->CurPage);
  }
  auto datum = std::make_unique<TRecArrayData>();
  datum->SetPayload(TRecArrayKind::PartSnapshot, payload, part->GetFolderPathFrom(part->Root));
  AppendShareDatum(part->Root, TChangeCode::RecChangeObj, pageId, std::move(datum));
}

void TRecObjData::SharePartImage(TObj* part, const TImg& image, int page) {
  if (!part || page < 0 || page >= part->PageCount()) return;
  if (part->Kind != kKindImage && part->Kind != kKindImageCompressed && part->Kind != kKindExe) return;
  auto datum = std::make_unique<TRecArrayData>();
  if (!datum->BuildPartImage(*part, image, page)) return;
  AppendShareDatum(part, TChangeCode::RecChangeObjImg, part->GetPageId(page), std::move(datum));
}

void TRecObjData::SharePartInfo(TObj* part) {
  if (!part) return;
  auto datum = std::make_unique<TRecArrayData>();
  if (!datum->BuildPartInfo(*part)) return;
  AppendShareDatum(part, TChangeCode::RecChangeObjInfo, kNoPageId, std::move(datum));
}

void TRecObjData::ShareConnectors(TObj* part) {
  if (!part) return;
  auto datum = std::make_unique<TRecArrayData>();
  datum->BuildConnectors(*part);
  AppendShareDatum(part, TChangeCode::Connector, kNoPageId, std::move(datum));
}

void TRecObjData::ShareParentChild(TObj* part) {
  if (!part) return;
  auto datum = std::make_unique<TRecArrayData>();
  // The shown page's record may still hold the place from before the change.
  if (!datum->BuildParentChild(*part, true)) return;
  AppendShareDatum(part, TChangeCode::ParentChildData, kNoPageId, std::move(datum));
}

void TRecObjData::SharePageList(TObj* part, int firstId, int secondId) {
  if (!part) return;
  auto datum = std::make_unique<TRecArrayData>();
  if (!datum->BuildPageList(*part, firstId, secondId)) return;
  AppendShareDatum(part, TChangeCode::RecChangePageNoList, kNoPageId, std::move(datum));
}
