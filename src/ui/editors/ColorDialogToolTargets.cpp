// The colour dialog on a table or graph (its colour roles) and on a figure
// (its pen and bucket parts, made for the dialog when the figure has none).
#include <string>

#include "model/Obj.h"
#include "parts/DrawObjData.h"
#include "parts/PaintObjData.h"
#include "parts/PenObjData.h"
#include "parts/table/TableObjData.h"
#include "ui/editors/ColorEditDialogF.h"

namespace {

constexpr double kNewPenScale = 0.09375;
constexpr std::uint32_t kNewPenColour = 0xFF000000u;

// The first part of the kind among the figure's parts on its current page.
TObj* FirstOnPage(TObj* figure, int kind) {
  const TStateList* states = figure->StatesOf(figure->CurPage);
  if (!states) return nullptr;
  for (const auto& state : *states)
    if (state->Child && state->Child->Kind == kind) return state->Child;
  return nullptr;
}

void MarkChanged(TObj* part) {
  if (part) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
}

// The pen or bucket and, when it sits in a figure, the figure.
void MarkToolChanged(TObj* tool) {
  if (!tool) return;
  TObjRef parent = tool->Parent;
  MarkChanged(tool);
  if (parent && parent->Kind == kKindFigure) MarkChanged(parent.Get());
}

std::string Decimal(std::int32_t colour) { return std::to_string(colour); }

// A pen or bucket made transparent, or solid again; a solid one takes the
// mode and colours of the one the figure drew with (found), when that is
// another part. False when nothing changed.
template <class TData>
bool SetTransparent(TData* data, std::uint8_t TData::*mode, std::uint32_t TData::*second, bool ticked, TObj* found,
                    const TObj* own) {
  if (!data || (data->*mode == TData::kTransparentMode) == ticked) return false;
  data->*mode = ticked ? TData::kTransparentMode : 0;
  if (auto* other = !ticked && found && found != own ? found->GetTypeData<TData>() : nullptr) {
    data->*mode = other->*mode;
    data->Color = other->Color;
    data->*second = other->*second;
  }
  data->Save();
  return true;
}

}  // namespace

bool TColorEditDialogF::IsTableTarget() const {
  return TargetCode >= TColorTarget::Wall && TargetCode <= TColorTarget::GraphFace2;
}

bool TColorEditDialogF::IsToolTarget() const {
  return TargetCode >= TColorTarget::Pen && TargetCode <= TColorTarget::Bucket2;
}

// ---- Tables and graphs ----

TTableObjData* TColorEditDialogF::TableData() const {
  TObj* part = Part.Get();
  if (!part || part->Kind != kKindTable) return nullptr;
  return part->GetTypeData<TTableObjData>();
}

void TColorEditDialogF::SetUpTable(TObj* part) {
  TTableObjData* table = TableData();
  if (!table || table->DispItems.empty() || part != Part.Get()) return;
  tableSettingsBefore_ = std::make_unique<TTableSettings>(table->Settings);
  tableItemBefore_ = std::make_unique<TTableDispItem>(table->DispItems[0]);
  using T = TColorTarget;
  switch (table->DispItems[0].Kind()) {
    case TDisplayKind::Table: targets_ = {T::Text, T::Wall, T::Scale, T::GraphFace, T::GraphFace2}; break;
    case TDisplayKind::Pie: targets_ = {T::Wall, T::GraphLine, T::GraphLine2, T::GraphFace, T::GraphFace2}; break;
    case TDisplayKind::CheckBox:
    case TDisplayKind::PushButton: targets_ = {T::Wall, T::GraphFace, T::GraphFace2}; break;
    default: targets_ = {T::Wall, T::Scale, T::GraphLine, T::GraphLine2, T::GraphFace, T::GraphFace2}; break;
  }
}

std::int32_t TColorEditDialogF::TableColour() const {
  TTableObjData* table = TableData();
  if (!table || table->DispItems.empty()) return 0;
  const TTableDispItem& item = table->DispItems[0];
  std::uint32_t colour = 0;
  switch (TargetCode) {
    case TColorTarget::Text: colour = table->Settings.fontcolor; break;
    case TColorTarget::Wall: colour = item.wallcolor1; break;
    case TColorTarget::Scale: colour = table->Settings.hlinecolor; break;
    case TColorTarget::GraphLine: colour = item.linecolors; break;
    case TColorTarget::GraphLine2: colour = item.linecolore; break;
    case TColorTarget::GraphFace: colour = item.imgcolors; break;
    case TColorTarget::GraphFace2: colour = item.imgcolore; break;
    default: break;
  }
  return static_cast<std::int32_t>(colour);
}

void TColorEditDialogF::SetTableColour(std::int32_t colour) {
  TTableObjData* table = TableData();
  if (!table || table->DispItems.empty()) return;
  TObjRef self = Part;
  const std::string value = Decimal(colour);
  switch (TargetCode) {
    case TColorTarget::Text:
      if (static_cast<std::uint32_t>(colour) == table->Settings.fontcolor) return;
      table->Settings.fontcolor = static_cast<std::uint32_t>(colour);
      break;
    case TColorTarget::Wall: table->SetAttribute("WallColor1", 0, value, false); break;
    case TColorTarget::Scale:
      for (const char* name : {"HLineColor", "VLineColor", "FrameLineColor"}) table->SetAttribute(name, 0, value, false);
      return;
    case TColorTarget::GraphLine: table->SetAttribute("LineColorS", 0, value, false); break;
    case TColorTarget::GraphLine2: table->SetAttribute("LineColorE", 0, value, false); break;
    case TColorTarget::GraphFace: table->SetAttribute("ImgColorS", 0, value, false); break;
    case TColorTarget::GraphFace2: table->SetAttribute("ImgColorE", 0, value, false); break;
    default: return;
  }
  if (!self) return;
  table->OnDataChanged(nullptr, 0);
  if (self) MarkChanged(Part.Get());
}

bool TColorEditDialogF::TableTransparent() const {
  TTableObjData* table = TableData();
  if (!table || table->DispItems.empty()) return false;
  const TTableDispItem& item = table->DispItems[0];
  switch (TargetCode) {
    case TColorTarget::Wall: return item.walltype == 0;
    case TColorTarget::Scale: return table->Settings.hlinetype == 0;
    case TColorTarget::GraphLine:
    case TColorTarget::GraphLine2: return item.linetype == 0;
    case TColorTarget::GraphFace:
    case TColorTarget::GraphFace2: return item.imgtype == 0;
    default: return false;
  }
}

void TColorEditDialogF::SetTableTransparent(bool ticked) {
  TTableObjData* table = TableData();
  if (!table) return;
  const std::string value = ticked ? "0" : "1";
  switch (TargetCode) {
    case TColorTarget::Wall: table->SetAttribute("WallType", 0, value, false); break;
    case TColorTarget::Scale:
      for (const char* name : {"HLineType", "VLineType", "FrameLineType"}) table->SetAttribute(name, 0, value, false);
      break;
    case TColorTarget::GraphLine:
    case TColorTarget::GraphLine2: table->SetAttribute("LineType", 0, value, false); break;
    case TColorTarget::GraphFace:
    case TColorTarget::GraphFace2: table->SetAttribute("ImgType", 0, value, false); break;
    default: break;
  }
}

// ---- Pens and buckets of figures ----

TPenObjData* TColorEditDialogF::PenData() const { return pen_ ? pen_->GetTypeData<TPenObjData>() : nullptr; }

TPaintObjData* TColorEditDialogF::BucketData() const {
  return bucket_ ? bucket_->GetTypeData<TPaintObjData>() : nullptr;
}

void TColorEditDialogF::SetUpFigure(TObj* figure) {
  auto* draw = figure->GetTypeData<TDrawObjData>();
  if (!draw) return;
  TObjRef self = figure;
  // What the figure draws with now, looked up before a part is made for it.
  TObjRef foundPen = draw->FindPen();
  TObjRef foundPaint = self ? draw->FindPaint() : nullptr;
  if (!self) return;

  pen_ = FirstOnPage(figure, kKindPen);
  if (!pen_) {
    pen_ = new TObj(figure, "Pen", kKindPen, figure->CurPage);
    penCreated_ = true;
    pen_->Local = 1;
    pen_->SetScaleX(kNewPenScale);
    pen_->SetScaleY(kNewPenScale);
    if (TPenObjData* data = PenData()) {
      data->Color = kNewPenColour;
      data->Mode = TPenObjData::kTransparentMode;
      if (auto* found = foundPen ? foundPen->GetTypeData<TPenObjData>() : nullptr) {
        pen_->SetScaleX(foundPen->GetLocalScaleX());
        pen_->SetScaleY(foundPen->GetLocalScaleY());
        data->Style = found->Style;
        data->Color = found->Color;
        data->BackColor = found->BackColor;
      }
    }
  }
  bucket_ = FirstOnPage(figure, kKindPaint);
  if (!bucket_) {
    bucket_ = new TObj(figure, "Paint", kKindPaint, figure->CurPage);
    bucketCreated_ = true;
    bucket_->Local = 1;
    if (TPaintObjData* data = BucketData()) data->BlendMode = TPaintObjData::kTransparentMode;
  }
  TPenObjData* pen = PenData();
  TPaintObjData* bucket = BucketData();
  if (!pen || !bucket) return;
  penBefore_ = pen->Record();
  bucketBefore_ = bucket->Record();
  penLocalBefore_ = pen_->Local;
  bucketLocalBefore_ = bucket_->Local;
  // The chosen parts start from what the figure draws with.
  if (foundPen && foundPen != pen_)
    if (auto* found = foundPen->GetTypeData<TPenObjData>()) {
      pen->Mode = found->Mode;
      pen->Color = found->Color;
      pen->BackColor = found->BackColor;
    }
  if (foundPaint && foundPaint != bucket_)
    if (auto* found = foundPaint->GetTypeData<TPaintObjData>()) {
      bucket->BlendMode = found->BlendMode;
      bucket->Color = found->Color;
      bucket->SecondColor = found->SecondColor;
    }
  pen->Save();
  bucket->Save();
  targets_ = {TColorTarget::Pen};
  if (pen->BrushOnBackground) targets_.push_back(TColorTarget::Pen2);
  targets_.push_back(TColorTarget::Bucket);
  if (bucket->TwoColors) targets_.push_back(TColorTarget::Bucket2);
}

std::int32_t TColorEditDialogF::ToolColour() const {
  TPenObjData* pen = PenData();
  TPaintObjData* bucket = BucketData();
  switch (TargetCode) {
    case TColorTarget::Pen: return pen ? static_cast<std::int32_t>(pen->Color) : 0;
    case TColorTarget::Pen2: return pen ? static_cast<std::int32_t>(pen->BackColor) : 0;
    case TColorTarget::Bucket: return bucket ? static_cast<std::int32_t>(bucket->Color) : 0;
    case TColorTarget::Bucket2: return bucket ? static_cast<std::int32_t>(bucket->SecondColor) : 0;
    default: return 0;
  }
}

void TColorEditDialogF::SetToolColour(std::int32_t colour) {
  const auto c = static_cast<std::uint32_t>(colour);
  const bool penTarget = TargetCode == TColorTarget::Pen || TargetCode == TColorTarget::Pen2;
  TObj* tool = penTarget ? pen_.Get() : bucket_.Get();
  if (!tool) return;
  if (penTarget) {
    TPenObjData* pen = PenData();
    if (!pen) return;
    (TargetCode == TColorTarget::Pen ? pen->Color : pen->BackColor) = c;
    pen->Save();
  } else {
    TPaintObjData* bucket = BucketData();
    if (!bucket) return;
    (TargetCode == TColorTarget::Bucket ? bucket->Color : bucket->SecondColor) = c;
    bucket->Save();
  }
  // A colour picked for the first colour shows: the part is the figure's
  // own and no longer transparent.
  if (TargetCode == TColorTarget::Pen || TargetCode == TColorTarget::Bucket) {
    tool->Local = 1;
    SetToolTransparent(false);
  }
  MarkToolChanged(tool);
}

bool TColorEditDialogF::ToolTransparent() const {
  if (TargetCode == TColorTarget::Pen || TargetCode == TColorTarget::Pen2)
    return PenData() && PenData()->Mode == TPenObjData::kTransparentMode;
  return BucketData() && BucketData()->BlendMode == TPaintObjData::kTransparentMode;
}

void TColorEditDialogF::SetToolTransparent(bool ticked) {
  const bool penTarget = TargetCode == TColorTarget::Pen || TargetCode == TColorTarget::Pen2;
  TObj* tool = penTarget ? pen_.Get() : bucket_.Get();
  if (!tool) return;
  TObjRef figure = tool->Parent;
  auto* draw = figure && figure->Kind == kKindFigure ? figure->GetTypeData<TDrawObjData>() : nullptr;
  const bool changed = penTarget
                           ? SetTransparent(PenData(), &TPenObjData::Mode, &TPenObjData::BackColor, ticked,
                                            draw ? draw->FindPen() : nullptr, tool)
                           : SetTransparent(BucketData(), &TPaintObjData::BlendMode, &TPaintObjData::SecondColor,
                                            ticked, draw ? draw->FindPaint() : nullptr, tool);
  if (changed) MarkToolChanged(tool);
}

void TColorEditDialogF::SetToolInherits(bool inherits) {
  const bool penTarget = TargetCode == TColorTarget::Pen || TargetCode == TColorTarget::Pen2;
  TObj* tool = penTarget ? pen_.Get() : bucket_.Get();
  if (!tool) return;
  tool->Local = inherits ? 0 : 1;
  MarkToolChanged(tool);
}

void TColorEditDialogF::RestoreTools() {
  if (TTableObjData* table = TableData(); table && tableSettingsBefore_ && tableItemBefore_) {
    table->Settings = *tableSettingsBefore_;
    if (!table->DispItems.empty()) table->DispItems[0] = *tableItemBefore_;
    TObjRef self = Part;
    table->Save(false);
    if (self) table->OnDataChanged(nullptr, 0);
    if (self) MarkChanged(Part.Get());
  }
  // The parts this dialog made go without a trace; the others get their
  // records and flags back.
  const auto restore = [](TObjRef& tool, bool created, const std::vector<std::uint8_t>& record, std::uint8_t local,
                          auto save) {
    if (!tool) return;
    if (created) {
      TObj* part = tool.Get();
      tool = TObjRef();
      MarkToolChanged(part);
      part->DeleteFromPage(-3, nullptr);
      return;
    }
    tool->Local = local;
    save(tool.Get(), record);
    MarkToolChanged(tool.Get());
  };
  restore(pen_, penCreated_, penBefore_, penLocalBefore_, [](TObj* part, const std::vector<std::uint8_t>& record) {
    if (auto* data = part->GetTypeData<TPenObjData>(); data && !record.empty()) {
      data->SetRecord(record);
      data->Save();
    }
  });
  restore(bucket_, bucketCreated_, bucketBefore_, bucketLocalBefore_,
          [](TObj* part, const std::vector<std::uint8_t>& record) {
            if (auto* data = part->GetTypeData<TPaintObjData>(); data && !record.empty()) {
              data->SetRecord(record);
              data->Save();
            }
          });
}
