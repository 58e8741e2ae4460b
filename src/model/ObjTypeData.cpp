// Type data of a part by kind, and the services that walk a tree of parts and
// hand each part's request to its kind.

#include <variant>

#include "core/Messages.h"
#include "journal/RecObjData.h"
#include "media/MidiObjData.h"
#include "media/SoundObjData.h"
#include "model/Obj.h"
#include "parts/DrawObjData.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "parts/PaintObjData.h"
#include "parts/PenObjData.h"
#include "parts/ShapeObjData.h"
#include "parts/TextObjData.h"
#include "parts/ToolObjData.h"
#include "parts/WMFObjData.h"
#include "parts/table/TableObjData.h"
#include "model/EquationData.h"
#include "model/PartTreeHosts.h"
#include "model/ValData.h"

void TObj::CreateTypeData() {
  DeleteTypeData();
  switch (Kind) {
    case kKindImage:
    case kKindImageCompressed: TypeData = std::make_unique<TImageObjData>(this); break;
    case kKindPen: TypeData = std::make_unique<TPenObjData>(this); break;
    case kKindPaint: TypeData = std::make_unique<TPaintObjData>(this); break;
    case kKindFigure: TypeData = std::make_unique<TDrawObjData>(this); break;
    case kKindRecord: TypeData = std::make_unique<TRecObjData>(this); break;
    case kKindText: TypeData = std::make_unique<TTextObjData>(this); break;
    case kKindSound: TypeData = std::make_unique<TSoundObjData>(this); break;
    case kKindMidi: TypeData = std::make_unique<TMidiObjData>(this); break;
    case kKindTable: TypeData = std::make_unique<TTableObjData>(this); break;
    case kKindExe: TypeData = std::make_unique<TExeObjData>(this); break;
    case kKindIllustration: TypeData = std::make_unique<TWMFObjData>(this); break;
    case kKindTool: TypeData = std::make_unique<TToolObjData>(this); break;
    case kKindShape: TypeData = std::make_unique<TShapeObjData>(this); break;
    default: break;
  }
}

void TObj::DeleteTypeData() { TypeData = std::monostate{}; }

std::string TObj::GetKindName() const {
  if (std::holds_alternative<std::monostate>(TypeData)) return {};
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
  const TExeObjData* exe = GetTypeData<TExeObjData>();
  return Kind == kKindExe && exe && exe->DisplayMode == 0;
}

void TObj::StoreTypeData(int quality, std::vector<std::string>& streamNames) {
  if (auto* image = GetTypeData<TImageObjData>()) image->StoreContent(quality, streamNames);
  if (auto* text = GetTypeData<TTextObjData>()) text->StoreContent();
  if (auto* table = GetTypeData<TTableObjData>()) table->StoreContent();
  if (auto* exe = GetTypeData<TExeObjData>()) exe->StoreContent(quality, streamNames);
  if (auto* illustration = GetTypeData<TWMFObjData>()) illustration->StoreContent();
  if (auto* tool = GetTypeData<TToolObjData>()) tool->StoreContent(quality, streamNames);
  if (auto* shape = GetTypeData<TShapeObjData>()) shape->StoreContent(quality, streamNames);
  for (std::size_t i = 0; i < Children.size(); ++i) Children[i]->StoreTypeData(quality, streamNames);
}

void TObj::CompressImages(int quality) {
  SetChangeFlags(ChangeFlags | kChangedContent);
  if (auto* image = GetTypeData<TImageObjData>()) {
    image->CollapseRepeatedFrames(-1);
    image->CompressImages(quality);
  }
  if (auto* text = GetTypeData<TTextObjData>()) text->CompressImages(quality);
  if (auto* exe = GetTypeData<TExeObjData>()) exe->CompressImages(quality);
  if (auto* illustration = GetTypeData<TWMFObjData>()) illustration->CompressImages(quality);
  if (auto* tool = GetTypeData<TToolObjData>()) tool->CompressImages(quality);
  if (auto* shape = GetTypeData<TShapeObjData>()) shape->CompressImages(quality);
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
  if (auto* image = GetTypeData<TImageObjData>()) image->CollapseRepeatedFrames(-1);
  for (TObj* child : Children) child->PackImageFrames();
}

void TObj::ReopenStreams() {
  // Pen, paint and figure parts keep no stream handles.
  if (auto* image = GetTypeData<TImageObjData>()) image->ReopenStreams();
  if (auto* record = GetTypeData<TRecObjData>()) record->ReopenStreams();
  if (auto* text = GetTypeData<TTextObjData>()) text->ReopenStreams();
  if (auto* sound = GetTypeData<TSoundObjData>()) sound->ReopenStreams();
  if (auto* midi = GetTypeData<TMidiObjData>()) midi->ReopenStreams();
  if (auto* table = GetTypeData<TTableObjData>()) table->ReopenStreams();
  if (auto* exe = GetTypeData<TExeObjData>()) exe->ReopenStreams();
  if (auto* illustration = GetTypeData<TWMFObjData>()) illustration->ReopenStreams();
  if (auto* tool = GetTypeData<TToolObjData>()) tool->ReopenStreams();
  if (auto* shape = GetTypeData<TShapeObjData>()) shape->ReopenStreams();
  for (TObj* child : Children) child->ReopenStreams();
}

void TObj::CommitImageEdits() {
  if (auto* image = GetTypeData<TImageObjData>()) image->FlushFrameCache(-1);
  for (TObj* child : Children) child->CommitImageEdits();
}

void TObj::ClearCopyLinks() {
  CopyLink = TObjRef();
  for (TObj* child : Children) child->ClearCopyLinks();
}

void TObj::ClearContents() {
  ChangeHub().StopAllRecordParts();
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
  PageIds.reset();
  StateIndexCache.clear();
  RunEngineHost().SetRunRoot(this);
}
