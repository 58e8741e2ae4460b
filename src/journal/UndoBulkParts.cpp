// Undo of a part's picture, connectors, page states and information: the
// entry's datum holds the state from before the change, and each undo or
// redo exchanges it with the part's present state.

#include <memory>

#include "core/Img.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"

void TRecObjData::InsertBulkEntry(TObj* part, TChangeCode code, std::int32_t pageId,
                                  std::unique_ptr<TRecArrayData> datum, std::int64_t step) {
  if (IsGoneInStep(part)) return;
  const std::uint32_t word = AddBulk(std::move(datum));
  InsertUndoEntry(UndoReference(part), CodeWord(CodeNumber(code), pageId), word, step);
}

void TRecObjData::UndoPartImage(TObj* part, const TImg& oldImage, int page, std::int64_t step) {
  if (!part || page < 0 || page >= part->PageCount()) return;
  if (part->Kind != kKindImage && part->Kind != kKindImageCompressed && part->Kind != kKindExe) return;
  auto datum = std::make_unique<TRecArrayData>();
  if (!datum->BuildPartImage(*part, oldImage, page)) return;
  InsertBulkEntry(part, TChangeCode::RecChangeObjImg, part->GetPageId(page), std::move(datum), step);
}

void TRecObjData::UndoConnectors(TObj* part, std::int64_t step) {
  if (!part) return;
  auto datum = std::make_unique<TRecArrayData>();
  datum->BuildConnectors(*part);
  InsertBulkEntry(part, TChangeCode::Connector, kNoPageId, std::move(datum), step);
}

void TRecObjData::UndoParentChild(TObj* part, std::int64_t step, bool shownLive) {
  if (!part) return;
  auto datum = std::make_unique<TRecArrayData>();
  if (!datum->BuildParentChild(*part, shownLive)) return;
  InsertBulkEntry(part, TChangeCode::ParentChildData, kNoPageId, std::move(datum), step);
}

void TRecObjData::UndoPartInfo(TObj* part, std::int64_t step) {
  if (!part) return;
  auto datum = std::make_unique<TRecArrayData>();
  if (!datum->BuildPartInfo(*part)) return;
  InsertBulkEntry(part, TChangeCode::RecChangeObjInfo, kNoPageId, std::move(datum), step);
}

void TRecObjData::UndoPageList(TObj* part, int firstId, int secondId, std::int64_t step) {
  if (!part) return;
  auto datum = std::make_unique<TRecArrayData>();
  // Undoing deletes what is inserted and puts back what is deleted.
  if (!datum->BuildPageList(*part, secondId, firstId)) return;
  InsertBulkEntry(part, TChangeCode::RecChangePageNoList, kNoPageId, std::move(datum), step);
}
