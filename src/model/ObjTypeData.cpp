// Type data of a part by kind, and the services that walk a tree of parts and
// hand each part's request to its kind.

#include "core/Messages.h"
#include "model/EquationData.h"
#include "model/Obj.h"
#include "model/PartTreeEdits.h"
#include "model/PartTreeHosts.h"
#include "model/ValData.h"

void TObj::CreateTypeData() {
  DeleteTypeData();
  TypeData = MakeTypeData(Kind, this);
}

void TObj::DeleteTypeData() { TypeData.reset(); }

std::string TObj::GetKindName() const {
  if (!TypeData) return {};
  switch (Kind) {
    case kKindImage:
    case kKindImageCompressed: return "画像";
    case kKindPen: return "ペン";
    case kKindPaint: return "ﾊﾞｹﾂ";
    case kKindFigure: return "図形";
    case kKindRecord: return "記録";
    case kKindText: return "ﾃｷｽﾄ";
    case kKindSound: return "ｻｳﾝﾄﾞ";
    case kKindMidi: return "MIDI";
    case kKindTable: return "表ｸﾞﾗﾌ";
    case kKindExe: return "実行";
    case kKindIllustration: return "ｲﾗｽﾄ";
    case kKindTool: return "道具";
    case kKindShape: return "形";
    default: return {};
  }
}

bool TObj::IsBitmapPart() const {
  if (Kind == kKindImage || Kind == kKindImageCompressed) return true;
  return Kind == kKindExe && TypeData && TypeData->IsBitmapPart();
}

void TObj::StoreTypeData(int quality, std::vector<std::string>& streamNames) {
  if (TypeData) TypeData->StoreContent(quality, streamNames);
  for (std::size_t i = 0; i < Children.size(); ++i) Children[i]->StoreTypeData(quality, streamNames);
}

void TObj::PrepareSave() {
  const TObjRef self = this;
  if (TypeData) TypeData->PrepareSave();
  if (!self) return;
  // The statements that run may delete parts: the children are held by reference.
  const std::vector<TObjRef> children(Children.begin(), Children.end());
  for (const TObjRef& child : children)
    if (child) child->PrepareSave();
}

void TObj::CompressImages(int quality) {
  SetChangeFlags(ChangeFlags | kChangedContent);
  if (TypeData) {
    TypeData->CollapseRepeatedFrames(-1);
    TypeData->CompressImages(quality);
  }
  // The progress window pumps messages, and what runs meanwhile may delete
  // parts: the children are held by reference.
  std::vector<TObjRef> children(Children.begin(), Children.end());
  const std::size_t count = children.size();
  for (std::size_t i = 0; i < count; ++i) {
    UpdateProgress("画像ﾃﾞｰﾀ圧縮中", static_cast<int>(i * 100 / count));
    if (TObj* child = children[i].Get()) child->CompressImages(quality);
  }
}

void TObj::PackImageFrames() {
  if (TypeData) TypeData->CollapseRepeatedFrames(-1);
  for (TObj* child : Children) child->PackImageFrames();
}

void TObj::ReopenStreams() {
  if (TypeData) TypeData->ReopenStreams();
  for (TObj* child : Children) child->ReopenStreams();
}

void TObj::CommitImageEdits() {
  if (TypeData) TypeData->FlushFrameCache(-1);
  for (TObj* child : Children) child->CommitImageEdits();
}

void TObj::MergeIntoPage(TObj* target) {
  if (Kind == kKindRecord || !target || target->CurPage < 0 || target->CurPage >= target->PageCount()) return;
  // A camera part shows what the camera sees now: it is copied afresh.
  TObj* linked = TypeData && TypeData->IsCameraDevice() ? nullptr : CopyLink.Get();
  if (!linked || linked->CopyLink.Get() != this || linked->Parent != target) {
    TObj* copy = CreateCopy(target, this, true, -1);
    if (!copy) return;
    CopyLink = copy;
    copy->CopyLink = this;
    return;
  }
  // A copy already on this page keeps its record; a new one starts where the
  // part stands.
  if (!linked->GetPageState(target->CurPage)) TakePlacement(StateOnParentPage(linked, target->CurPage), this);
  const double scaleX = GetLocalScaleX();
  const double scaleY = GetLocalScaleY();
  // The setters start statements, which may delete either part.
  const TObjRef self = this;
  const TObjRef copy = linked;
  linked->SetAlpha(Alpha);
  if (self && copy) linked->SetX(X);
  if (self && copy) linked->SetY(Y);
  if (self && copy) linked->SetScaleX(scaleX);
  if (self && copy) linked->SetScaleY(scaleY);
  if (self && copy) linked->SetAngle(Angle);
  if (self && copy) linked->SetPagePosition(PagePos);
  if (!copy) return;
  linked->ApplyX(false, linked);
  linked->ApplyY(false, linked);
  linked->ApplyScaleX(false, linked);
  linked->ApplyScaleY(false, linked);
}

void TObj::ClearCopyLinks() {
  CopyLink = TObjRef();
  for (TObj* child : Children) child->ClearCopyLinks();
}

void TObj::ClearContents() {
  RecordPartControl().StopAllRecordParts();
  RunEngineHost().SetRunRoot(nullptr);
  FreePageStates();
  DestroyChildren();
  if (!Source.empty()) {
    Source.clear();
    ProgramHost().CompilePart(this, false);
  }
  Variables.clear();
  for (std::size_t i = 0; i < Connectors.size(); ++i) {
    Connectors[i]->BindVariableIndex(-1);
    Connectors[i]->UnlinkAll(nullptr);
  }
  Connectors.clear();
  PageTimes.reset();
  PageEffects.reset();
  CompileErrors.clear();
  EventTable.clear();
  Equations.clear();
  DeleteTypeData();
  Pages.clear();
  NotePartTreeEdit();
  PageIds.reset();
  StateIndexCache.clear();
  RunEngineHost().SetRunRoot(this);
}
