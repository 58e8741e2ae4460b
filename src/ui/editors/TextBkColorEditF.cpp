/*
 * Edits the frame, background and shadow decoration of a text part on a detached copy, and writes
 * it into the part only on OK. FormShow builds the work copy with both decoration records, and
 * Record() picks the one the controls show. ShowDecoration moves that record into the controls,
 * and DataChange moves the controls back into it; DataChange returns while Busy is set, so filling
 * the controls writes nothing back. DrawPreview paints the work copy. OkBtnClick copies the
 * records, any background parts and the mouse mode into the target, and FormHide then drops the
 * copy.
 */
#include "ui/editors/TextBkColorEditF.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartTransform.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "parts/TextObjData.h"

namespace {

std::unique_ptr<TTextBkColorEditF> Shared;

// The leading integer of a box's text; 0 when there is none.
long LeadingInteger(const std::string& text) {
  const char* start = text.c_str();
  while (*start == ' ') ++start;
  char* end = nullptr;
  const long value = std::strtol(start, &end, 10);
  return end == start ? 0 : value;
}

std::uint32_t Opacity(const std::string& rate) {
  // Opacity sits in a colour's top byte, so it is held to 0..255 before the shift by 24.
  return static_cast<std::uint32_t>(std::clamp(LeadingInteger(rate), 0L, 255L));
}

// Whether a record draws anything.
bool HoldsSomething(const TTextBkColorData& r) {
  // On OK, page 0 keeps a record only if this holds: a visible shadow, frame or background, any
  // margin, or text drawn below full opacity.
  if (r.ShadowLength != 0 && (r.ShadowColor >> 24) != 0) return true;
  if (r.FrameType != 0 && r.FrameWidth != 0 && ((r.FrameColor1 >> 24) != 0 || (r.FrameColor2 >> 24) != 0)) return true;
  if (r.BackgroundKind() == 1 && (r.BackgroundColor >> 24) != 0) return true;
  if (r.BackgroundKind() >= 2 && !r.BackgroundPartName.empty()) return true;
  if (r.MarginLeft != 0 || r.MarginRight != 0 || r.MarginTop != 0 || r.MarginBottom != 0) return true;
  return r.TextOpacity() < 255;
}

TObj* ChildNamed(TObj* part, const std::string& name) {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  for (TObj* child : part->Children)
    if (lower(child->Name) == lower(name)) return child;
  return nullptr;
}

}  // namespace

TTextBkColorEditF::TTextBkColorEditF() = default;
TTextBkColorEditF::~TTextBkColorEditF() = default;

TTextBkColorData* TTextBkColorEditF::Record() const {
  // The other-pages record is edited only while that option is on and page 1 is selected;
  // otherwise page 0's record is used.
  return UseOtherPages && PageSelect == 1 ? OtherPagesRecord : Page0Record;
}

void TTextBkColorEditF::AddSecondPage(TObj* part) {
  if (!part || part->PageCount() != 1) return;
  part->InsertPage(1, "", -1);
}

bool TTextBkColorEditF::FormShow() {
  OkPressed = false;
  TObj* target = TargetPart.Get();
  if (!target || target->Kind != kKindText) return false;
  Busy = true;
  // A detached text part with the target's text, settings and records: all
  // the preview needs, made without touching the target.
  auto* source = target->GetTypeData<TTextObjData>();
  WorkCopy = std::make_unique<TObj>(nullptr, target->Name, kKindText, 0);
  auto* data = WorkCopy->GetTypeData<TTextObjData>();
  if (!source || !data) {
    WorkCopy.reset();
    Busy = false;
    return false;
  }
  WorkCopy->Width = target->Width;
  WorkCopy->Height = target->Height;
  WorkCopy->Text = target->Text;
  data->PlainText = source->PlainText;
  data->RtfBytes = source->RtfBytes;
  data->Vertical = source->Vertical;
  data->LineSpacing = source->LineSpacing;
  data->CharSpacing = source->CharSpacing;
  data->AutoSize = source->AutoSize;
  data->FontSize = source->FontSize;
  data->TextColor = source->TextColor;
  if (source->Page0Decoration) data->Page0Decoration = std::make_unique<TTextBkColorData>(*source->Page0Decoration);
  if (source->OtherPagesDecoration)
    data->OtherPagesDecoration = std::make_unique<TTextBkColorData>(*source->OtherPagesDecoration);
  data->MarkChanged(nullptr);
  if (WorkCopy->Text.find_first_not_of(" \t\r\n") == std::string::npos) {
    // A blank text previews as "ABC".
    WorkCopy->Text = "ABC";
    data->RtfBytes.clear();
    data->PlainText = "ABC";
  }
  // This is read before missing records are filled in, because afterwards both records always
  // exist.
  UseOtherPages = data->OtherPagesDecoration != nullptr;
  NextPageMouseAction = target->GetMouseMode() == 1;
  if (!data->Page0Decoration) data->Page0Decoration = std::make_unique<TTextBkColorData>();
  if (!data->OtherPagesDecoration) data->OtherPagesDecoration = std::make_unique<TTextBkColorData>();
  Page0Record = data->Page0Decoration.get();
  OtherPagesRecord = data->OtherPagesDecoration.get();
  Caption = "ﾃｷｽﾄ枠・背景 - " + target->Name;
  // Items 0 and 1 are fixed. Each later item names a child that can serve as a background part;
  // children are offered unless a run is on whose root does not contain the target.
  BkTypeItems = {"なし", "指定色で塗る"};
  if (!RunInProgress() || !RunEngineHost().RunRoot() || RunEngineHost().RunRoot()->Contains(target))
    for (TObj* child : target->Children) BkTypeItems.push_back(child->Name);
  PageSelect = 0;
  const TTextBkColorData& r = *Page0Record;
  NotSameLRTBSize = !(r.MarginLeft == r.MarginRight && r.MarginLeft == r.MarginTop && r.MarginLeft == r.MarginBottom);
  Busy = false;
  ShowDecoration();
  return true;
}

void TTextBkColorEditF::FormHide() {
  WorkCopy.reset();
  Page0Record = OtherPagesRecord = nullptr;
}

void TTextBkColorEditF::ShowDecoration() {
  if (Busy || !Page0Record) return;
  Busy = true;
  if (!UseOtherPages) PageSelect = 0;
  const TTextBkColorData& r = *Record();
  FrameType = std::clamp(r.FrameType, 0, 11);
  FrameWidth = std::to_string(r.FrameWidth);
  CornerRadius = std::to_string(r.CornerRadius);
  // Each colour splits into its low 24 bits and its top byte. For example, 0x80FF0000 shows colour
  // 0xFF0000 and rate "128".
  FrameColors = {r.FrameColor1 & 0xFFFFFF, r.FrameColor2 & 0xFFFFFF};
  FrameRates = {std::to_string(r.FrameColor1 >> 24), std::to_string(r.FrameColor2 >> 24)};
  Margins = {MarginText(r.MarginLeft), MarginText(r.MarginRight), MarginText(r.MarginTop), MarginText(r.MarginBottom)};
  BkType = 0;
  // A background part is looked up by name from item 2 on. A name no longer among the items shows
  // as item 0.
  if (r.BackgroundKind() > 1) {
    for (std::size_t i = 2; i < BkTypeItems.size(); ++i)
      if (BkTypeItems[i] == r.BackgroundPartName) BkType = static_cast<int>(i);
  } else {
    BkType = r.BackgroundKind();
  }
  BkTile = (r.Background & TTextBkColorData::kBackgroundPartDisplay) != 0;
  BkColor = r.BackgroundColor & 0xFFFFFF;
  BkRate = std::to_string(r.BackgroundColor >> 24);
  // The text opacity shares the Background word's top byte, with the kind and the tile flag in the
  // bits below it.
  TextRate = std::to_string(r.Background >> 24);
  ShadowLength = r.ShadowLength == 0 ? "なし" : std::to_string(r.ShadowLength);
  ShadowColor = r.ShadowColor & 0xFFFFFF;
  ShadowRate = std::to_string(r.ShadowColor >> 24);
  Busy = false;
}

void TTextBkColorEditF::DataChange(TDecorationControl changed) {
  if (Busy || !Page0Record) return;
  // Touching a frame, background or shadow control while that element is off turns it on: frame
  // type 1, the fill colour, or shadow length 5.
  if (changed == TDecorationControl::FrameLook && FrameType == 0) FrameType = 1;
  if (changed == TDecorationControl::Background && BkType == 0) BkType = 1;
  if (changed == TDecorationControl::Shadow && LeadingInteger(ShadowLength) == 0) ShadowLength = "5";
  TTextBkColorData& r = *Record();
  r.FrameType = std::clamp(FrameType, 0, 11);
  r.FrameWidth = static_cast<std::int32_t>(std::clamp(LeadingInteger(FrameWidth), 0L, 10000L));
  r.CornerRadius = static_cast<std::int32_t>(std::clamp(LeadingInteger(CornerRadius), 0L, 10000L));
  r.FrameColor1 = Opacity(FrameRates[0]) << 24 | (FrameColors[0] & 0xFFFFFF);
  r.FrameColor2 = Opacity(FrameRates[1]) << 24 | (FrameColors[1] & 0xFFFFFF);
  // While the margins are linked, the left box drives all four.
  if (!NotSameLRTBSize) Margins[1] = Margins[2] = Margins[3] = Margins[0];
  r.MarginLeft = MarginValue(Margins[0]);
  r.MarginRight = MarginValue(Margins[1]);
  r.MarginTop = MarginValue(Margins[2]);
  r.MarginBottom = MarginValue(Margins[3]);
  // The kind is held to an existing item, so BkTypeItems[kind] below stays in range.
  const int kind = std::clamp(BkType, 0, std::max(0, static_cast<int>(BkTypeItems.size()) - 1));
  r.Background = static_cast<std::uint32_t>(kind) | (BkTile ? TTextBkColorData::kBackgroundPartDisplay : 0u) |
                 Opacity(TextRate) << 24;
  r.BackgroundPartName = kind >= 2 ? BkTypeItems[static_cast<std::size_t>(kind)] : std::string();
  r.BackgroundColor = Opacity(BkRate) << 24 | (BkColor & 0xFFFFFF);
  r.ShadowLength = static_cast<std::int32_t>(std::clamp(LeadingInteger(ShadowLength), 0L, 10000L));
  r.ShadowColor = Opacity(ShadowRate) << 24 | (ShadowColor & 0xFFFFFF);
  if (auto* data = WorkCopy ? WorkCopy->GetTypeData<TTextObjData>() : nullptr) data->MarkChanged(nullptr);
}

std::string TTextBkColorEditF::RateText(const std::string& text) {
  const long value = LeadingInteger(text);
  // For example, "300" becomes "255" and "-4" becomes "0", while text already in range comes back
  // unchanged.
  if (value >= 0 && value <= 255) return text;
  return std::to_string(std::clamp(value, 0L, 255L));
}

std::string TTextBkColorEditF::SizeText(const std::string& text) {
  const long value = LeadingInteger(text);
  // For example, "20000%" becomes "20000" and loses its per cent sign, while "50%" stays as it is.
  if (text.find('%') != std::string::npos && (value < 0 || value > 10000)) return std::to_string(value);
  return text;
}

std::int32_t TTextBkColorEditF::MarginValue(const std::string& text) {
  const long value = std::clamp(LeadingInteger(text), 0L, 0xFFFFFFL);
  // For example, "50%" stores kMarginPercent + 50 and "50" stores 50. A per cent above 10000 is
  // stored as the plain number.
  if (value <= 10000 && text.find('%') != std::string::npos)
    return static_cast<std::int32_t>(TTextBkColorData::kMarginPercent + value);
  return static_cast<std::int32_t>(value);
}

std::string TTextBkColorEditF::MarginText(std::int32_t value) {
  // Any value above 0xFFFFFF is read as kMarginPercent plus a per cent, the way MarginValue stores
  // it.
  if (value > 0xFFFFFF) return std::to_string(value - TTextBkColorData::kMarginPercent) + "%";
  return std::to_string(value);
}

void TTextBkColorEditF::UseOtherPagesClick() {
  if (Busy || !Page0Record) return;
  // UseOtherPages already holds the new state here. Switching it on starts the other pages from
  // page 0's look. Switching it off while page 1 shows moves that look onto page 0.
  if (UseOtherPages) {
    *OtherPagesRecord = *Page0Record;
  } else if (PageSelect == 1) {
    *Page0Record = *OtherPagesRecord;
  }
  NextPageMouseAction = UseOtherPages;
  ShowDecoration();
}

void TTextBkColorEditF::SelectPage(int item) {
  if (!WorkCopy) return;
  PageSelect = UseOtherPages && item == 1 ? 1 : 0;
  ShowDecoration();
}

void TTextBkColorEditF::SetDefaultBtnClick() {
  if (!Page0Record) return;
  NotSameLRTBSize = false;
  UseOtherPages = false;
  TTextObjData::InitDecoration(*Page0Record);
  TTextObjData::InitDecoration(*OtherPagesRecord);
  PageSelect = 0;
  ShowDecoration();
  // The reset controls are written back so the records match what the form now shows.
  DataChange(TDecorationControl::Other);
}

void TTextBkColorEditF::OkBtnClick() {
  OkPressed = true;
  TObj* target = TargetPart.Get();
  auto* data = target ? target->GetTypeData<TTextObjData>() : nullptr;
  if (!data || !Page0Record || !WorkCopy) return;
  // The part as it was, for undo and sharing.
  std::unique_ptr<TObj> before(TObj::CreateCopy(nullptr, target, false, -1));
  TObjRef self = target;
  // With keep false the part's record is dropped. Otherwise the record is copied into the existing
  // one, or into a new one if there is none.
  auto take = [](std::unique_ptr<TTextBkColorData>& slot, const TTextBkColorData& record, bool keep) {
    if (!keep) {
      slot.reset();
    } else if (slot) {
      *slot = record;
    } else {
      slot = std::make_unique<TTextBkColorData>(record);
    }
  };
  take(data->Page0Decoration, *Page0Record, HoldsSomething(*Page0Record));
  // The other pages keep their record only while that option is on.
  take(data->OtherPagesDecoration, *OtherPagesRecord, UseOtherPages);
  // Background parts the form loaded come with their records.
  for (TTextBkColorData* record : {data->Page0Decoration.get(), data->OtherPagesDecoration.get()}) {
    if (!record || record->BackgroundKind() < 2 || record->BackgroundPartName.empty()) continue;
    if (ChildNamed(target, record->BackgroundPartName)) continue;
    // A background part missing from the target is copied from the work copy's child of the same
    // name.
    if (TObj* child = ChildNamed(WorkCopy.get(), record->BackgroundPartName)) TObj::CreateCopy(target, child, true, -1);
    // Each check of self stops the method once self no longer refers to a part, before target is
    // used again.
    if (!self) return;
  }
  // An other-pages record on a one-page part needs a second page to apply to.
  if (data->OtherPagesDecoration && target->PageCount() == 1) AddSecondPage(target);
  if (NextPageMouseAction) {
    target->SetMouseMode(1, nullptr);
  } else if (target->GetMouseMode() == 1) {
    target->SetMouseMode(0, nullptr);
  }
  if (!self) return;
  data->MarkChanged(nullptr);
  if (!self) return;
  target->SetChangeFlags(target->ChangeFlags | kChangedAll);
  data->Save(nullptr);
  if (self) PartChangeReports().NotifyPartReplace(before.get(), target, -1, nullptr);
}

bool TTextBkColorEditF::PreviewScale(int width, int height, double& scale, int& imageWidth, int& imageHeight) {
  if (width <= 0 || height <= 0) return false;
  if (height < width) {
    // For example, 400x100 gives scale 0.5 and a 200x50 picture, and 100x300 gives 66x200. The
    // 64-bit product keeps a side times 200 from overflowing an int.
    scale = 200.0 / width;
    imageWidth = 200;
    imageHeight = static_cast<int>(static_cast<std::int64_t>(height) * 200 / width);
  } else {
    scale = 200.0 / height;
    imageWidth = static_cast<int>(static_cast<std::int64_t>(width) * 200 / height);
    imageHeight = 200;
  }
  return true;
}

std::unique_ptr<TImg> TTextBkColorEditF::DrawPreview() {
  auto* data = WorkCopy ? WorkCopy->GetTypeData<TTextObjData>() : nullptr;
  if (!data) return nullptr;
  // The other pages' look is drawn by putting their record in the place of
  // page 0's for the drawing.
  const bool other = PageSelect == 1 && WorkCopy->CurPage == 0;
  if (other) std::swap(data->Page0Decoration, data->OtherPagesDecoration);
  // The destructor swaps the records back on every return below, including the early ones.
  struct TSwapBack {
    TTextObjData* Data;
    bool Other;
    ~TSwapBack() {
      if (Other) std::swap(Data->Page0Decoration, Data->OtherPagesDecoration);
    }
  } swapBack{data, other};
  // Without a decorated rect, the part's own box is used, centred on the origin. For example,
  // width 101 spans -50 to 51.
  const TRect box = data->GetDecoratedRect().value_or(
      TRect{-(WorkCopy->Width / 2), -(WorkCopy->Height / 2), WorkCopy->Width - WorkCopy->Width / 2,
            WorkCopy->Height - WorkCopy->Height / 2});
  double scale = 1;
  int w = 0, h = 0;
  if (!PreviewScale(box.Width(), box.Height(), scale, w, h)) return nullptr;
  // floor and ceil round outward, so the scaled box covers every pixel the part partly touches.
  const TRect scaled{static_cast<std::int32_t>(std::floor(box.left * scale)),
                     static_cast<std::int32_t>(std::floor(box.top * scale)),
                     static_cast<std::int32_t>(std::ceil(box.right * scale)),
                     static_cast<std::int32_t>(std::ceil(box.bottom * scale))};
  if (scaled.Width() <= 0 || scaled.Height() <= 0) return nullptr;
  auto image = std::make_unique<TImg>(scaled);
  if (!image->HasPixels()) return nullptr;
  image->Fill(0xFFFFFFFF);
  // The part alone, drawn by its own painter at the preview's scale.
  TPartTransform transform;
  transform.fa = scale;
  transform.fe = scale;
  transform.InvertForward();
  data->Paint(*image, image->Bounds, transform, 255);
  return image;
}

TTextBkColorEditF& TextBkColorEditF() {
  if (!Shared) Shared = std::make_unique<TTextBkColorEditF>();
  return *Shared;
}

void ShowTextBackgroundEditor(TObj* part) {
  if (!part || part->Kind != kKindText) return;
  TTextBkColorEditF& form = TextBkColorEditF();
  form.TargetPart = part;
  if (!form.FormShow()) return;
  form.ShowModal();
  // Once the modal form closes, FormHide releases the work copy and the record pointers.
  form.FormHide();
}
