/*
 * Lets one colour be edited in two modes: Mode 1 edits a caller's colour variable, and Mode 2
 * edits the colour targets of a board part. The part targets are text colours and frame records,
 * recoloured picture pages, opacity, figure pens and buckets, and table roles. The RGB and HSB
 * sheets are drawn as pixel pictures with a ring marker and a depth triangle. Mouse picks, sample
 * cells, numeric edits and the eyedropper all go through SetTargetColor and then read the result
 * back with GetTargetColor. EditPartColors snapshots the part so that FormHide can put it back
 * without OK, while OKBtnClick finishes pending work and reports one replacement.
 */
#include "ui/editors/ColorEditDialogF.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/BackgroundRemoval.h"
#include "core/Colors.h"
#include "core/Img.h"
#include "core/Recolour.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/ImageObjData.h"
#include "parts/WMFObjData.h"
#include "parts/TextObjData.h"
#include "parts/table/TableObjData.h"
#include "platform/Desktop.h"
#include "storage/ContainerFormat.h"
#include "ui/editors/ImageRecolour.h"

namespace {

// Set through SetColourSamples, this table takes the place of the built-in one in ColourSamples;
// the pointer is only stored, never owned or freed here.
std::array<std::uint32_t, 256>* registeredSamples = nullptr;

std::array<std::uint32_t, 256>& OwnSamples() {
  // Built once, on the first call, from the 256 palette indices.
  static std::array<std::uint32_t, 256> samples = [] {
    std::array<std::uint32_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = PaletteIndexToRgb(i);
    return table;
  }();
  return samples;
}

// Colours here are packed as red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; Rgb does
// no masking, so callers pass values from 0 to 255.
int Red(std::int32_t c) { return (c >> 16) & 255; }
int Green(std::int32_t c) { return (c >> 8) & 255; }
int Blue(std::int32_t c) { return c & 255; }
std::int32_t Rgb(int r, int g, int b) { return (r << 16) | (g << 8) | b; }

// HSB values are packed with the hue from bit 16 up, held as tenths of a degree (0 to 3600), and
// saturation and brightness as bytes below it.
std::uint32_t Hue(std::uint32_t hsb) { return hsb >> 16; }
std::uint32_t Sat(std::uint32_t hsb) { return (hsb >> 8) & 255; }
std::uint32_t Bri(std::uint32_t hsb) { return hsb & 255; }
std::uint32_t Hsb(std::uint32_t h, std::uint32_t s, std::uint32_t b) { return (h << 16) | (s << 8) | b; }

// The HSB of a colour; a pure grey keeps the hue and saturation shown last,
// so that moving through grey on the HSB sheet loses neither.
std::uint32_t HsbOf(std::int32_t colour, std::uint32_t previous) {
  // Only the RGB bits count. The previous HSB is handed to RgbToHsv, and a previous value of 0
  // means nothing has been shown yet.
  const auto rgb = static_cast<std::uint32_t>(colour) & 0xFFFFFF;
  const std::uint32_t hsb = RgbToHsv(rgb, previous);
  const bool grey = ((rgb >> 16) & 255) == ((rgb >> 8) & 255) && ((rgb >> 8) & 255) == (rgb & 255);
  if (!grey || previous == 0) return hsb;
  // For a grey, the shown hue and saturation stay and only the brightness byte is new. For
  // example, previous hue 1200 and saturation 200 with colour 0x808080 keep 1200 and 200.
  return (previous & 0xFFFFFF00u) | (hsb & 255);
}

// A channel's value from a picture coordinate: 0 at the start, 255 at the end.
int Scale255(int p, int extent) { return (p * 255 + extent / 2) / extent; }

std::string ThreeDigits(int value) {
  char text[16];
  // Right-aligned in three columns, so 7 becomes "  7"; longer numbers are not cut.
  std::snprintf(text, sizeof text, "%3d", value);
  return text;
}

// The number typed into an edit; 0 when it is not a number.
long TypedNumber(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  // strtol skips leading spaces itself; only trailing spaces are allowed after the digits, so " 12
  // " gives 12 while "12a" and "" give 0.
  const long value = std::strtol(start, &end, 10);
  if (end == start) return 0;
  while (*end == ' ') ++end;
  return *end ? 0 : value;
}

// Draws a circle outline of the radius around (cx, cy).
void Circle(TSheetPicture& picture, int cx, int cy, int radius, std::uint32_t colour) {
  for (int y = -radius; y <= radius; ++y)
    for (int x = -radius; x <= radius; ++x) {
      const int d = x * x + y * y;
      // Keeps only points with (radius-1)² < d <= radius², a ring one pixel thick, clipped to the
      // picture. Rings of 8 in black and 7 in white make the two-tone marker.
      if (d > radius * radius || d <= (radius - 1) * (radius - 1)) continue;
      const int px = cx + x, py = cy + y;
      if (px < 0 || py < 0 || px >= picture.Width || py >= picture.Height) continue;
      picture.Pixels[static_cast<std::size_t>(py * picture.Width + px)] = colour;
    }
}

// The depth mark: a triangle pointing at the strip at row t.
void Triangle(TSheetPicture& picture, int left, int t) {
  // Nine columns whose half height shrinks from 4 to 0, so the mark is widest at left and comes to
  // a point 8 columns to the right; its edge is black and its inside white, clipped to the
  // picture.
  for (int dx = 0; dx <= 8; ++dx) {
    const int half = 4 - dx / 2;
    for (int dy = -half; dy <= half; ++dy) {
      const int px = left + dx, py = t + dy;
      if (px < 0 || py < 0 || px >= picture.Width || py >= picture.Height) continue;
      const bool edge = dy == -half || dy == half || dx == 0 || dx == 8;
      picture.Pixels[static_cast<std::size_t>(py * picture.Width + px)] = edge ? 0x000000 : 0xFFFFFF;
    }
  }
}

// Fills the three separator columns between the slice and the strip.
constexpr std::uint32_t kButtonFace = 0xF0F0F0;

}  // namespace

// The registered table when there is one, otherwise the built-in one; edits through this reference
// change whichever table that is.
std::array<std::uint32_t, 256>& ColourSamples() { return registeredSamples ? *registeredSamples : OwnSamples(); }
void SetColourSamples(std::array<std::uint32_t, 256>* samples) { registeredSamples = samples; }

// Shared by every dialog: FormShow opens on it and FormHide stores the sheet last shown.
TColourSheet TColorEditDialogF::RememberedSheet = TColourSheet::Hsb;
// The floor handed to ApplyAlphaOffset when the slider moves a picture's opacity.
int TColorEditDialogF::MinVisibleAlpha = 2;

TColorEditDialogF::TColorEditDialogF() = default;
TColorEditDialogF::~TColorEditDialogF() = default;

// ---- Set-up ----

void TColorEditDialogF::EditTargetColor(std::int32_t* colour, const std::string& caption) {
  // Mode 1 has no targets. A null variable starts the colour at 0 and is not written by
  // OKBtnClick.
  Mode = 1;
  Caption = caption.empty() ? "色設定" : caption;
  TargetVariable = colour;
  CurrentColour = OldColour = colour ? *colour : 0;
  TargetCode = TColorTarget::None;
  targets_.clear();
  RefreshTarget();
}

void TColorEditDialogF::EditPartColors(TObj* part) {
  Mode = 2;
  Part = part;
  Caption = "色設定";
  // -1 means no text colour picked yet, so GetTargetColor reads the text's own colour.
  TextColour = -1;
  TargetCode = TColorTarget::None;
  targets_.clear();
  if (!part) return;
  // The before state of the one replacement OK reports, taken before the
  // dialog adds anything to the part.
  partBefore_.reset(TObj::CreateCopy(nullptr, part, false, -1));
  // Part is checked again after each call that may act on the part, and set-up stops once the
  // reference has become empty.
  if (!Part) return;
  if (part->Kind == kKindTable) SetUpTable(part);
  if (part->Kind == kKindFigure) SetUpFigure(part);
  if (!Part) return;
  if (TTextObjData* data = TextData()) {
    // Saved first so that RtfBytes holds the current text before it and both decoration records
    // are copied for RestorePart.
    data->Save(nullptr);
    if (!Part) return;
    rtfBefore_ = data->RtfBytes;
    if (data->Page0Decoration) page0Before_ = *data->Page0Decoration;
    if (data->OtherPagesDecoration) otherBefore_ = *data->OtherPagesDecoration;
    // The frame targets edit a record of their own when the part has none.
    if (!Frame()) {
      data->Page0Decoration = std::make_unique<TTextBkColorData>();
      TTextObjData::InitDecoration(*data->Page0Decoration);
      // OKBtnClick drops this record again if it still draws no frame, background or shadow.
      frameCreated_ = true;
    }
    targets_ = {TColorTarget::Text, TColorTarget::Frame1, TColorTarget::Frame2, TColorTarget::TextBackground,
                TColorTarget::Shadow};
  }
  imagePage_ = part->CurPage;
  // Only the current page is snapshotted. Without any visible pixels the average is replaced by
  // the first pixel's colour, and the picture and Part targets both start from that colour.
  imageBefore_ = PartPicture(imagePage_);
  if (imageBefore_ && imageBefore_->HasPixels()) {
    bool visible = false;
    imageColourBefore_ = AverageColour(*imageBefore_, visible);
    if (!visible) imageColourBefore_ = imageBefore_->Pixels[0] & 0xFFFFFF;
    imageColour_ = imageColourBefore_;
    meanAlphaBefore_ = meanAlpha_ = MeanAlpha(*imageBefore_);
    partColourBefore_ = partColour_ = imageColourBefore_;
    const TColorTarget own = part->Kind == kKindIllustration ? TColorTarget::Illustration : TColorTarget::Page;
    // The Part and own-picture targets are offered only when the part has a parent; for a
    // parentless picture part the list stays as it was.
    if (part->Parent) targets_ = {TColorTarget::Part, own};
  } else {
    // An empty snapshot turns RecolourPage, the alpha slider and the picture restore into no-ops.
    imageBefore_.reset();
  }
  // The first target offered is selected, and RefreshTarget then loads its colour.
  if (!targets_.empty()) {
    TargetIndex = 0;
    TargetCode = targets_.front();
  }
  RefreshTarget();
}

const char* TColorEditDialogF::TargetName(TColorTarget target) {
  switch (target) {
    case TColorTarget::Text: return "文字";
    case TColorTarget::Frame1: return "文字枠";
    case TColorTarget::Frame2: return "文字枠(2)";
    case TColorTarget::TextBackground: return "文字背景";
    case TColorTarget::Shadow: return "文字枠影";
    case TColorTarget::Part: return "部品";
    case TColorTarget::Page: return "ページ";
    case TColorTarget::Illustration: return "ｲﾗｽﾄ画像";
    case TColorTarget::Pen: return "ﾍﾟﾝ";
    case TColorTarget::Pen2: return "ﾍﾟﾝ(2)";
    case TColorTarget::Bucket: return "ﾊﾞｹﾂ";
    case TColorTarget::Bucket2: return "ﾊﾞｹﾂ(2)";
    case TColorTarget::Wall: return "背面";
    case TColorTarget::Scale: return "目盛り";
    case TColorTarget::GraphLine: return "ｸﾞﾗﾌ線";
    case TColorTarget::GraphLine2: return "ｸﾞﾗﾌ線(2)";
    case TColorTarget::GraphFace: return "ｸﾞﾗﾌ面";
    case TColorTarget::GraphFace2: return "ｸﾞﾗﾌ面(2)";
    case TColorTarget::None: break;
  }
  return "";
}

void TColorEditDialogF::SelectTarget(int index) {
  // Only Mode 2 has targets. Choosing the target already shown keeps the colour on screen.
  if (Mode != 2 || index < 0 || index >= static_cast<int>(targets_.size())) return;
  TargetIndex = index;
  if (targets_[static_cast<std::size_t>(index)] == TargetCode) return;
  TargetCode = targets_[static_cast<std::size_t>(index)];
  // This sentinel makes RefreshTarget's comparison see a change unless the new target holds
  // exactly this value, so CurrentColour and OldColour both take the new target's colour.
  CurrentColour = static_cast<std::int32_t>(0x80FFFFFF);
  RefreshTarget();
}

TTextObjData* TColorEditDialogF::TextData() const {
  TObj* part = Part.Get();
  if (!part || part->Kind != kKindText) return nullptr;
  return part->GetTypeData<TTextObjData>();
}

TTextBkColorData* TColorEditDialogF::Frame() const {
  TTextObjData* data = TextData();
  if (!data) return nullptr;
  // On a page other than 0, the other-pages record is used when present; otherwise the page-0
  // record is used, which may be null.
  if (Part->CurPage != 0 && data->OtherPagesDecoration) return data->OtherPagesDecoration.get();
  return data->Page0Decoration.get();
}

void TColorEditDialogF::MarkPartChanged() {
  // ORs these bits into the part's existing change flags; no flag is cleared.
  if (TObj* part = Part.Get()) part->SetChangeFlags(part->ChangeFlags | 0x73);
}

// ---- The colour model ----

std::int32_t TColorEditDialogF::GetTargetColor() {
  // The checks run in a fixed order: Mode 1 returns the working colour; then come picture targets,
  // Part, tools and tables; the text targets are last.
  if (Mode != 2) return CurrentColour;
  if (IsPictureTarget()) return static_cast<std::int32_t>(imageColour_);
  if (TargetCode == TColorTarget::Part) return static_cast<std::int32_t>(partColour_);
  if (IsToolTarget()) return ToolColour();
  if (TableData()) return TableColour();
  TTextObjData* data = TextData();
  TTextBkColorData* frame = Frame();
  switch (TargetCode) {
    case TColorTarget::Text:
      if (!data) return 0;
      // A colour picked in the dialog wins over the text's stored one, so a repeated set is not
      // read back from the RTF.
      return TextColour >= 0 ? static_cast<std::int32_t>(TextColour) : data->GetTextColor();
    // Frame colours are returned without their opacity byte.
    case TColorTarget::Frame1: return frame ? static_cast<std::int32_t>(frame->FrameColor1 & 0xFFFFFF) : 0;
    case TColorTarget::Frame2: return frame ? static_cast<std::int32_t>(frame->FrameColor2 & 0xFFFFFF) : 0;
    case TColorTarget::TextBackground: return frame ? static_cast<std::int32_t>(frame->BackgroundColor & 0xFFFFFF) : 0;
    case TColorTarget::Shadow: return frame ? static_cast<std::int32_t>(frame->ShadowColor & 0xFFFFFF) : 0;
    default: break;
  }
  return 0;
}

namespace {
// A colour keeping the opacity byte of the old one; an opacity of 0 becomes opaque.
std::uint32_t WithOpacity(std::uint32_t old, std::int32_t colour) {
  // For example, old 0x80112233 with colour 0x445566 gives 0x80445566, and old 0x00112233 gives
  // 0xFF445566.
  std::uint32_t alpha = old & 0xFF000000u;
  if (alpha == 0) alpha = 0xFF000000u;
  return alpha | (static_cast<std::uint32_t>(colour) & 0xFFFFFF);
}
}  // namespace

void TColorEditDialogF::SetTargetColor(std::int32_t colour) {
  if (Mode == 0) return;
  // CurrentColour follows every set in Modes 1 and 2; Mode 1 stops here because the caller's
  // variable is written only by OKBtnClick.
  CurrentColour = colour;
  if (Mode != 2) return;
  const std::uint32_t c = static_cast<std::uint32_t>(colour) & 0xFFFFFF;
  if (IsPictureTarget()) {
    imageColour_ = c;
    // Picture and Part targets recolour from the colour found at set-up, not from the last pick,
    // so going back to that colour restores the picture.
    RecolourPage(imageColourBefore_, c);
    return;
  }
  if (TargetCode == TColorTarget::Part) {
    partColour_ = c;
    RecolourPage(partColourBefore_, c);
    return;
  }
  if (IsToolTarget()) {
    SetToolColour(colour);
    return;
  }
  if (TableData()) {
    SetTableColour(colour);
    return;
  }
  TTextObjData* data = TextData();
  TTextBkColorData* frame = Frame();
  if (!data) return;
  switch (TargetCode) {
    case TColorTarget::Text:
      // TextColour starts at -1, so the first pick always reaches the text data.
      if (colour != TextColour) {
        TextColour = colour;
        data->SetTextColor(colour, nullptr);
      }
      return;
    case TColorTarget::Frame1:
      if (!frame) return;
      frame->FrameColor1 = WithOpacity(frame->FrameColor1, colour);
      // Choosing a frame, background or shadow colour also switches the feature on, with defaults
      // of frame type 1 (2 for the second colour), width 3, background kind 1 or shadow length 5.
      if (frame->FrameType == 0) frame->FrameType = 1;
      if (frame->FrameWidth == 0) frame->FrameWidth = 3;
      break;
    case TColorTarget::Frame2:
      if (!frame) return;
      frame->FrameColor2 = WithOpacity(frame->FrameColor2, colour);
      if (frame->FrameType <= 1) frame->FrameType = 2;
      if (frame->FrameWidth == 0) frame->FrameWidth = 3;
      break;
    case TColorTarget::TextBackground:
      if (!frame) return;
      frame->BackgroundColor = WithOpacity(frame->BackgroundColor, colour);
      // Only the low 16 bits of Background are set to kind 1; the high bits are kept.
      frame->Background = (frame->Background & 0xFFFF0000u) | 1u;
      break;
    case TColorTarget::Shadow:
      if (!frame) return;
      frame->ShadowColor = WithOpacity(frame->ShadowColor, colour);
      if (frame->ShadowLength == 0) frame->ShadowLength = 5;
      break;
    default: return;
  }
  TObjRef self = Part;
  // self is copied first so that a part gone after MarkChanged is not flagged.
  data->MarkChanged(nullptr);
  if (self) MarkPartChanged();
}

std::unique_ptr<TImg> TColorEditDialogF::PartPicture(int page) const {
  TObj* part = Part.Get();
  if (!part) return nullptr;
  // An illustration yields its rendered image whatever the page; raster image parts yield the
  // frame of that page, and other kinds yield nothing.
  if (part->Kind == kKindIllustration) {
    auto* illustration = part->GetTypeData<TWMFObjData>();
    return illustration ? illustration->GetImage() : nullptr;
  }
  if (part->Kind != kKindImage && part->Kind != kKindImageCompressed) return nullptr;
  auto* image = part->GetTypeData<TImageObjData>();
  return image ? image->FramePicture(page) : nullptr;
}

void TColorEditDialogF::StorePartPicture(int page, TImg& picture) {
  TObj* part = Part.Get();
  if (!part) return;
  TObjRef self = part;
  if (part->Kind == kKindIllustration) {
    // An illustration stores the pixels without a page number.
    if (auto* illustration = part->GetTypeData<TWMFObjData>()) illustration->StorePixels(picture);
  } else if (auto* image = part->GetTypeData<TImageObjData>()) {
    image->SetFrameImage(page, &picture, nullptr);
  }
  if (self) MarkPartChanged();
}

TImageObjData* TColorEditDialogF::PreviewTarget() const {
  TObj* part = Part.Get();
  // Only raster image parts can preview; for an illustration every drag step is stored.
  if (!part || (part->Kind != kKindImage && part->Kind != kKindImageCompressed)) return nullptr;
  return part->GetTypeData<TImageObjData>();
}

void TColorEditDialogF::RecolourPage(std::uint32_t from, std::uint32_t colour) {
  if (!imageBefore_) return;
  // While a sheet is being dragged on an image part, the recolour is only previewed; EndPickerDrag
  // later stores it through this method with Dragging cleared.
  if (TImageObjData* image = Dragging ? PreviewTarget() : nullptr) {
    image->PreviewRecolour(imageBefore_, TRecolour{from, colour, OneHue});
    MarkPartChanged();
    return;
  }
  // The colours always come from the picture at set-up, never from an
  // earlier pick.
  TImg recoloured(*imageBefore_);
  RecolourPixels(*imageBefore_, recoloured, from, colour, OneHue);
  StorePartPicture(imagePage_, recoloured);
}

// Runs on OK only. The picture is fetched before the part is turned into an image part, then put
// on the new current page, and every other frame is dropped.
void TColorEditDialogF::ConvertIllustration() {
  TObj* part = Part.Get();
  if (!part || part->Kind != kKindIllustration) return;
  std::unique_ptr<TImg> picture = PartPicture(imagePage_);
  TObjRef self = part;
  // The part itself as the source: the dialog reports the one replacement.
  part->ConvertToType(kKindImage, part);
  if (!self) return;
  auto* image = part->GetTypeData<TImageObjData>();
  if (!image || !picture) return;
  image->SetFrameImage(part->CurPage, picture.get(), nullptr);
  if (self) image->KeepCurrentFrameOnly();
  if (self) MarkPartChanged();
}

void TColorEditDialogF::RecolourOtherPages() {
  TObj* part = Part.Get();
  auto* image = part ? part->GetTypeData<TImageObjData>() : nullptr;
  // Only when the Part target's colour moved; every other page that has pixels gets the same
  // from-to shift the shown page got, and the shown page is skipped because it already holds its
  // result.
  if (!image || partColour_ == partColourBefore_) return;
  TObjRef self = part;
  for (int page = 0; self && page < part->PageCount(); ++page) {
    if (page == imagePage_) continue;
    const std::unique_ptr<TImg> frame = image->FramePicture(page);
    if (!frame || !frame->HasPixels()) continue;
    TImg recoloured(*frame);
    RecolourPixels(*frame, recoloured, partColourBefore_, partColour_, OneHue);
    image->SetFrameImage(page, &recoloured, nullptr);
  }
  if (self) MarkPartChanged();
}

int TColorEditDialogF::TrValue() const {
  // Picture targets show their mean pixel opacity; any other target shows the part's Alpha, or 255
  // with no part.
  if (IsPictureTarget()) return meanAlpha_;
  return Part ? Part->Alpha : 255;
}

void TColorEditDialogF::TrTrackBarChange(int value) {
  TObj* part = Part.Get();
  if (Mode != 2 || !part) return;
  value = std::clamp(value, 0, 255);
  // Non-picture targets set the whole part's opacity.
  if (!IsPictureTarget()) {
    part->SetAlpha(value);
    RefreshBoard();
    return;
  }
  if (!imageBefore_ || value == meanAlpha_) return;
  // The pixel count is figured in 64 bits, so width times height cannot overflow an int.
  const std::int64_t n = static_cast<std::int64_t>(imageBefore_->Width) * imageBefore_->Height;
  std::vector<int> alphas(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) alphas[static_cast<std::size_t>(i)] = static_cast<int>(imageBefore_->Pixels[i] >> 24);
  // The offset is fitted against the set-up picture's alphas and mean, and then applied to the
  // current picture, so repeated slider moves do not add up.
  const int offset = FitOffset(alphas, value, meanAlphaBefore_);
  const std::unique_ptr<TImg> current = PartPicture(imagePage_);
  // A picture that changed its size meanwhile is left alone.
  if (!current || !ApplyAlphaOffset(*imageBefore_, *current, offset, MinVisibleAlpha)) return;
  TObjRef self = part;
  StorePartPicture(imagePage_, *current);
  if (!self) return;
  meanAlpha_ = value;
  // An opacity of 0 makes Tr0Ticked report the box as ticked until another action resets
  // fadedOut_.
  fadedOut_ = meanAlpha_ == 0;
  RefreshBoard();
}

bool TColorEditDialogF::BackColourButtonEnabled() const {
  return Mode == 2 && Part && TargetCode == TColorTarget::Page;
}

void TColorEditDialogF::BackColotToTrColorBtnClick() {
  // Offered only for the Page target of a part.
  if (!BackColourButtonEnabled()) return;
  TObj* part = Part.Get();
  const std::unique_ptr<TImg> picture = PartPicture(imagePage_);
  if (!picture || !picture->HasPixels()) return;
  // The board colour read from the part's container file is the colour made transparent.
  MakeBackgroundTransparent(*picture, kBackgroundColorToAlpha, ContainerFormat::BoardColour(part->GetPFile()));
  TObjRef self = part;
  StorePartPicture(imagePage_, *picture);
  if (!self) return;
  // The slider starts again from the cleared picture; Cancel still puts
  // back the picture of the set-up.
  meanAlphaBefore_ = meanAlpha_ = MeanAlpha(*picture);
  fadedOut_.reset();
  RefreshBoard();
}

void TColorEditDialogF::OneColorCBoxClick(bool ticked) {
  // One box with three meanings: for tools it sets inheritance, for tables it sets changecolor1
  // (ticked is 0), and for pictures and Part it sets OneHue and reapplies the colour from the
  // set-up picture.
  if (Mode != 2 || !OptionEnabled()) return;
  if (IsToolTarget()) {
    SetToolInherits(ticked);
  } else if (IsTableTarget()) {
    TTableObjData* table = TableData();
    if (!table || table->DispItems.empty()) return;
    TObjRef self = Part;
    table->DispItems[0].changecolor1 = ticked ? 0 : 1;
    table->OnDataChanged(nullptr, 0);
    if (self) MarkPartChanged();
  } else {
    OneHue = ticked;
    SetTargetColor(CurrentColour);
  }
  RefreshBoard();
}

const char* TColorEditDialogF::OptionCaption() const { return IsToolTarget() ? "継承" : "一色"; }

bool TColorEditDialogF::OptionEnabled() const {
  // Text targets never enable the box. Tables enable it except for Table, Pie and Bubble display
  // kinds.
  if (Mode != 2) return false;
  if (IsToolTarget()) return true;
  if (IsTableTarget()) {
    TTableObjData* table = TableData();
    if (!table || table->DispItems.empty()) return false;
    const TDisplayKind kind = table->DispItems[0].Kind();
    return kind != TDisplayKind::Table && kind != TDisplayKind::Pie && kind != TDisplayKind::Bubble;
  }
  return IsPictureTarget() || TargetCode == TColorTarget::Part;
}

bool TColorEditDialogF::OptionTicked() const {
  if (IsToolTarget()) {
    // The TargetCode <= Pen2 test relies on Pen and Pen2 being declared before the bucket targets;
    // a tool that inherits (Local 0) shows ticked.
    const TObj* tool = TargetCode <= TColorTarget::Pen2 ? pen_.Get() : bucket_.Get();
    return tool && tool->Local == 0;
  }
  if (IsTableTarget()) {
    TTableObjData* table = TableData();
    return table && !table->DispItems.empty() && table->DispItems[0].changecolor1 == 0;
  }
  // Text targets report ticked even though OptionEnabled disables the box for them.
  return IsPictureTarget() || TargetCode == TColorTarget::Part ? OneHue : true;
}

bool TColorEditDialogF::Tr0Ticked() {
  // A text feature counts as transparent unless it is switched on, has a non-zero size where one
  // applies, and has a non-zero opacity byte; Frame2 also needs a frame type above 1.
  TTextBkColorData* frame = Frame();
  if (Mode != 2) return false;
  if (IsToolTarget()) return ToolTransparent();
  if (IsTableTarget()) return TableTransparent();
  switch (TargetCode) {
    case TColorTarget::Frame1:
      return !(frame && frame->FrameType != 0 && frame->FrameWidth != 0 && (frame->FrameColor1 >> 24) != 0);
    case TColorTarget::Frame2:
      return !(frame && frame->FrameType > 1 && frame->FrameWidth != 0 && (frame->FrameColor2 >> 24) != 0);
    case TColorTarget::TextBackground:
      return !(frame && frame->BackgroundKind() == 1 && (frame->BackgroundColor >> 24) != 0);
    case TColorTarget::Shadow: return !(frame && frame->ShadowLength != 0 && (frame->ShadowColor >> 24) != 0);
    default:
      // A picture faded to 0 by the slider reports ticked; otherwise Part and page targets show
      // the part's Local flag.
      if (IsPictureTarget() && fadedOut_) return *fadedOut_;
      return Part && Part->Local != 0;
  }
}

void TColorEditDialogF::Tr0CheckBoxClick(bool ticked) {
  if (Mode != 2 || !Part) return;
  // Any click drops the slider's faded-out state, so the box again reads from the part.
  fadedOut_.reset();
  if (IsToolTarget() || IsTableTarget()) {
    if (IsToolTarget())
      SetToolTransparent(ticked);
    else
      SetTableTransparent(ticked);
    // Tool and table transparency can change the shown colour (an unticked tool copies the found
    // part's colours), so the target is reloaded first.
    RefreshTarget();
    RefreshBoard();
    return;
  }
  TTextBkColorData* frame = Frame();
  // opaque keeps the RGB bits and sets the opacity byte to 0xFF; clear zeroes only the opacity
  // byte, so the colour comes back on untick.
  auto opaque = [](std::uint32_t& c) { c = 0xFF000000u | (c & 0xFFFFFF); };
  auto clear = [](std::uint32_t& c) { c &= 0xFFFFFF; };
  switch (TargetCode) {
    case TColorTarget::Frame1:
      if (!frame) return;
      if (ticked) {
        clear(frame->FrameColor1);
        frame->FrameType = 0;
      } else {
        if (frame->FrameType == 0) frame->FrameType = 1;
        opaque(frame->FrameColor1);
        if (frame->FrameWidth == 0) frame->FrameWidth = 3;
      }
      break;
    case TColorTarget::Frame2:
      if (!frame) return;
      if (ticked) {
        clear(frame->FrameColor2);
        // Ticking the second frame colour falls back to frame type 1 rather than switching the
        // frame off.
        frame->FrameType = 1;
      } else {
        if (frame->FrameType <= 1) frame->FrameType = 2;
        opaque(frame->FrameColor2);
        if (frame->FrameWidth == 0) frame->FrameWidth = 3;
      }
      break;
    case TColorTarget::TextBackground:
      if (!frame) return;
      clear(frame->BackgroundColor);
      // The background is cleared, and made opaque again only on untick; its kind in the low 16
      // bits follows the box.
      if (!ticked) opaque(frame->BackgroundColor);
      frame->Background = (frame->Background & 0xFFFF0000u) | (ticked ? 0u : 1u);
      break;
    case TColorTarget::Shadow:
      if (!frame) return;
      if (ticked) {
        clear(frame->ShadowColor);
        frame->ShadowLength = 0;
      } else {
        if (frame->ShadowLength == 0) frame->ShadowLength = 5;
        opaque(frame->ShadowColor);
      }
      break;
    default:
      Part->Local = ticked ? 1 : 0;
      break;
  }
  TObjRef self = Part;
  if (TTextObjData* data = TextData()) data->MarkChanged(nullptr);
  if (self) MarkPartChanged();
  RefreshBoard();
}

void TColorEditDialogF::RefreshTarget() {
  // A new target drops the slider's faded-out state.
  fadedOut_.reset();
  if (Mode == 2) {
    Caption = "色 - ";
    // The part's name is added only for a part with a parent, and the target's name only for a
    // valid TargetIndex.
    if (Part && Part->Parent) Caption += Part->Name;
    if (TargetIndex >= 0 && TargetIndex < static_cast<int>(targets_.size()))
      Caption += std::string(" ") + TargetName(targets_[static_cast<std::size_t>(TargetIndex)]);
  }
  const std::int32_t c = GetTargetColor();
  // Both colours are reloaded only when the target's colour differs from the working one; that is
  // why SelectTarget sets its sentinel first.
  if (c != CurrentColour) CurrentColour = OldColour = c;
}

// A caller's colour variable changes nothing on the board until the caller
// uses it. A part changes on the board while the modal dialog holds the
// command that opened it, and the tick with it: the board repaints now.
void TColorEditDialogF::RefreshBoard() {
  if (Mode == 2)
    BoardPresenter().RepaintNow();
  else
    BoardPresenter().SetPending();
}

// ---- Sheets ----

std::array<std::string, 3> TColorEditDialogF::SheetEdits(TColourSheet sheet) {
  if (sheet != TColourSheet::Hsb)
    return {ThreeDigits(Red(CurrentColour)), ThreeDigits(Green(CurrentColour)), ThreeDigits(Blue(CurrentColour))};
  // The HSB sheet also stores the HSB it shows, keeping the hue of greys. The hue is shown in
  // rounded degrees and the other two as percentages, e.g. brightness 128 gives (12800 + 128) /
  // 255 = 50.
  CurrentHsb = HsbOf(CurrentColour, CurrentHsb);
  return {ThreeDigits(static_cast<int>((Hue(CurrentHsb) + 5) / 10)),
          ThreeDigits(static_cast<int>((Sat(CurrentHsb) * 100 + 128) / 255)),
          ThreeDigits(static_cast<int>((Bri(CurrentHsb) * 100 + 128) / 255))};
}

namespace {

// The RGB sheet's axes for a depth channel: which channel runs horizontally
// and which vertically (0 red, 1 green, 2 blue).
struct TAxes {
  int depth, horizontal, vertical;
};
TAxes RgbAxes(TDepthChannel depth) {
  switch (depth) {
    // Channels are numbered 0 red, 1 green, 2 blue; e.g. First puts red on the strip, blue across
    // and green up; an unknown value falls back to First's axes.
    case TDepthChannel::First: return {0, 2, 1};
    case TDepthChannel::Second: return {1, 2, 0};
    case TDepthChannel::Third: return {2, 0, 1};
  }
  return {0, 2, 1};
}

int Channel(std::int32_t c, int channel) { return channel == 0 ? Red(c) : channel == 1 ? Green(c) : Blue(c); }
std::int32_t WithChannel(std::int32_t c, int channel, int value) {
  int rgb[3] = {Red(c), Green(c), Blue(c)};
  // channel must be 0, 1 or 2.
  rgb[channel] = value;
  return Rgb(rgb[0], rgb[1], rgb[2]);
}

// The picture is the slice (W = width - 16 columns), a separator of 3 and the strip.
bool PictureFits(int width, int height) { return width > 16 + 3 && height > 0; }

}  // namespace

std::optional<TSheetPicture> TColorEditDialogF::DrawRgbPicture(int width, int height) const {
  if (!PictureFits(width, height)) return std::nullopt;
  // W columns hold the slice, the three columns from W are the separator, and the last 13 columns
  // hold the strip.
  const int W = width - 16, H = height;
  const TAxes axes = RgbAxes(RgbDepth);
  TSheetPicture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < H; ++y) {
    // Rows run from 255 at the top down to 0 at the bottom, for both the slice and the strip.
    const int v = 255 - Scale255(y, H);
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel = kButtonFace;
      if (x < W) {
        // In the slice, the horizontal channel follows x and the vertical channel follows the row,
        // while the depth channel keeps the current colour's value.
        std::int32_t c = WithChannel(CurrentColour, axes.horizontal, Scale255(x, W));
        pixel = static_cast<std::uint32_t>(WithChannel(c, axes.vertical, v));
      } else if (x >= W + 3) {
        // In the strip, only the depth channel follows the row.
        pixel = static_cast<std::uint32_t>(WithChannel(CurrentColour, axes.depth, v));
      }
      picture.Pixels[static_cast<std::size_t>(y * width + x)] = pixel;
    }
  }
  const int hx = Channel(CurrentColour, axes.horizontal), vy = Channel(CurrentColour, axes.vertical);
  // The marker is at the current channel values, e.g. W 240 and a horizontal value of 255 give
  // (61200 + 127) / 255 = 240, the slice's right edge.
  const int cx = (hx * W + 127) / 255, cy = H - (vy * H + 127) / 255;
  Circle(picture, cx, cy, 8, 0x000000);
  Circle(picture, cx, cy, 7, 0xFFFFFF);
  Triangle(picture, W + 1, H - (Channel(CurrentColour, axes.depth) * H + 127) / 255);
  return picture;
}

// Not const, because drawing refreshes CurrentHsb from the working colour.
std::optional<TSheetPicture> TColorEditDialogF::DrawHsbPicture(int width, int height) {
  if (!PictureFits(width, height)) return std::nullopt;
  const int W = width - 16, H = height;
  CurrentHsb = HsbOf(CurrentColour, CurrentHsb);
  const std::uint32_t hue = Hue(CurrentHsb), sat = Sat(CurrentHsb), bri = Bri(CurrentHsb);
  TSheetPicture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < H; ++y) {
    const auto v = static_cast<std::uint32_t>(255 - Scale255(y, H));
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel = kButtonFace;
      if (x < W) {
        const auto u = static_cast<std::uint32_t>(Scale255(x, W));
        const auto h = static_cast<std::uint32_t>((x * 3600 + W / 2) / W);
        switch (HsbDepth) {
          // Per depth channel the slice shows: for First, saturation across and brightness up at
          // the current hue; for Second, hue across and brightness up; for Third, hue across and
          // saturation up.
          case TDepthChannel::First: pixel = HsvToRgb(Hsb(hue, u, v)); break;
          case TDepthChannel::Second: pixel = HsvToRgb(Hsb(h, sat, v)); break;
          case TDepthChannel::Third: pixel = HsvToRgb(Hsb(h, v, bri)); break;
        }
      } else if (x >= W + 3) {
        switch (HsbDepth) {
          case TDepthChannel::First:
            // The hue strip runs from 3600 at the top row down to near 0 at full saturation and
            // brightness; the other strips vary saturation or brightness at the current hue.
            pixel = HsvToRgb(Hsb(static_cast<std::uint32_t>(3600 - (y * 3600 + H / 2) / H), 255, 255));
            break;
          case TDepthChannel::Second: pixel = HsvToRgb(Hsb(hue, v, bri)); break;
          case TDepthChannel::Third: pixel = HsvToRgb(Hsb(hue, sat, v)); break;
        }
      }
      picture.Pixels[static_cast<std::size_t>(y * width + x)] = pixel & 0xFFFFFF;
    }
  }
  int cx = 0, cy = 0, t = 0;
  const int h = static_cast<int>(hue), s = static_cast<int>(sat), b = static_cast<int>(bri);
  switch (HsbDepth) {
    case TDepthChannel::First:
      cx = (s * W + 127) / 255, cy = H - (b * H + 127) / 255;
      // The depth row follows the same scales as the strip, e.g. H 200 and hue 1800 give 200 -
      // 361800 / 3600 = 100, the middle row.
      t = H - (H * h + 1800) / 3600;
      break;
    case TDepthChannel::Second:
      cx = (h * W + 1800) / 3600, cy = ((255 - b) * H + 127) / 255;
      t = H - (H * s + 127) / 255;
      break;
    case TDepthChannel::Third:
      cx = (h * W + 1800) / 3600, cy = ((255 - s) * H + 127) / 255;
      t = H - (H * b + 127) / 255;
      break;
  }
  Circle(picture, cx, cy, 8, 0x000000);
  Circle(picture, cx, cy, 7, 0xFFFFFF);
  Triangle(picture, W + 1, t);
  return picture;
}

void TColorEditDialogF::RgbImageMouseDown(int x, int y, int width, int height) {
  PickerMouseDown(&TColorEditDialogF::ApplyRgbPick, x, y, width, height);
}

void TColorEditDialogF::RgbImageMouseMove(int x, int y, bool left, int width, int height) {
  PickerMouseMove(&TColorEditDialogF::ApplyRgbPick, x, y, left, width, height);
}

void TColorEditDialogF::HsbImageMouseDown(int x, int y, int width, int height) {
  PickerMouseDown(&TColorEditDialogF::ApplyHsbPick, x, y, width, height);
}

void TColorEditDialogF::HsbImageMouseMove(int x, int y, bool left, int width, int height) {
  PickerMouseMove(&TColorEditDialogF::ApplyHsbPick, x, y, left, width, height);
}

// Dragging is set before the first pick, so RecolourPage previews on image parts from the press
// on.
void TColorEditDialogF::PickerMouseDown(TPick pick, int x, int y, int width, int height) {
  Dragging = true;
  (this->*pick)(x, y, width, height, true);
}

void TColorEditDialogF::PickerMouseMove(TPick pick, int x, int y, bool left, int width, int height) {
  // A move without the left button ends the drag, which covers a release that was never delivered
  // as a mouse-up.
  if (!left) {
    EndPickerDrag();
    return;
  }
  if (Dragging) (this->*pick)(x, y, width, height, false);
}

void TColorEditDialogF::ImageMouseUp() {
  EndPickerDrag();
  RefreshBoard();
}

void TColorEditDialogF::EndPickerDrag() {
  // Dragging is cleared first, so that the RecolourPage call below stores the recolour instead of
  // previewing it again.
  Dragging = false;
  TImageObjData* image = PreviewTarget();
  const std::optional<TRecolour> shift = image ? image->PreviewedRecolour() : std::nullopt;
  // Without a pending preview nothing is stored, as for non-image targets whose picks were stored
  // at once.
  if (!shift) return;
  image->ClearRecolourPreview();
  RecolourPage(shift->From, shift->To);
}

void TColorEditDialogF::ApplyRgbPick(int x, int y, int width, int height, bool press) {
  if (!PictureFits(width, height)) return;
  const int W = width - 16, H = height;
  // y is clamped to the picture, and y equal to H gives 0.
  y = std::clamp(y, 0, H);
  const int v = 255 - Scale255(y, H);
  // The press decides slice or strip for the whole drag, so moving across the separator does not
  // switch; any x beyond W, separator included, counts as the strip.
  if (press) rgbOnStrip_ = x > W;
  const TAxes axes = RgbAxes(RgbDepth);
  std::int32_t c = CurrentColour & 0xFFFFFF;
  if (rgbOnStrip_) {
    c = WithChannel(c, axes.depth, v);
  } else {
    x = std::clamp(x, 0, W);
    c = WithChannel(WithChannel(c, axes.horizontal, Scale255(x, W)), axes.vertical, v);
  }
  SetTargetColor(c);
  // Read back from the target, so a target that stores the colour differently shows what it holds.
  CurrentColour = GetTargetColor();
}

void TColorEditDialogF::ApplyHsbPick(int x, int y, int width, int height, bool press) {
  if (!PictureFits(width, height)) return;
  const int W = width - 16, H = height;
  y = std::clamp(y, 0, H);
  const auto v = static_cast<std::uint32_t>(255 - Scale255(y, H));
  if (press) hsbOnStrip_ = x > W;
  // Starting from HsbOf keeps the shown hue and saturation when the working colour is grey.
  std::uint32_t d = HsbOf(CurrentColour, CurrentHsb);
  std::uint32_t h = Hue(d), s = Sat(d), b = Bri(d);
  if (hsbOnStrip_) {
    switch (HsbDepth) {
      case TDepthChannel::First: h = static_cast<std::uint32_t>(3600 - (y * 3600 + H / 2) / H); break;
      case TDepthChannel::Second: s = v; break;
      case TDepthChannel::Third: b = v; break;
    }
  } else {
    x = std::clamp(x, 0, W);
    const auto u = static_cast<std::uint32_t>(Scale255(x, W));
    const auto hx = static_cast<std::uint32_t>((x * 3600 + W / 2) / W);
    switch (HsbDepth) {
      case TDepthChannel::First: s = u, b = v; break;
      case TDepthChannel::Second: h = hx, b = v; break;
      case TDepthChannel::Third: h = hx, s = v; break;
    }
  }
  d = Hsb(h, s, b);
  SetTargetColor(static_cast<std::int32_t>(HsvToRgb(d) & 0xFFFFFF));
  // The picked HSB is kept instead of being worked out again from RGB, so a grey pick keeps its
  // hue and saturation for the next move.
  CurrentHsb = d;
  CurrentColour = GetTargetColor();
}

// ---- Sample grid ----

void TColorEditDialogF::LayOutGrid(int clientWidth) {
  // Each cell takes 11 pixels; rows are 256 / columns rounded up, e.g. a width of 120 gives 10
  // columns and (10 + 255) / 10 = 26 rows.
  const int columns = clientWidth / 11;
  if (columns <= 0) return;  // nothing fits: the last layout stays
  const int rows = (columns + 255) / columns;
  if (columns == gridColumns_ && rows == gridRows_) return;
  gridColumns_ = columns;
  gridRows_ = rows;
}

std::uint32_t TColorEditDialogF::CellColour(int index) const {
  // Out-of-range cells read as 0xFFFFFF.
  if (index < 0 || index >= 256) return 0xFFFFFF;
  return ColourSamples()[static_cast<std::size_t>(index)];
}

void TColorEditDialogF::SelectSampleCell(int index) {
  // Only negative indices are refused; an index of 256 or more still applies 0xFFFFFF and is
  // stored as SampleIndex.
  if (index < 0) return;
  SetTargetColor(static_cast<std::int32_t>(CellColour(index)));
  SampleIndex = index;
  CurrentColour = GetTargetColor();
  RefreshBoard();
}

void TColorEditDialogF::ResetColorSamples() {
  // Writes into the registered table when one is set, not only the built-in one.
  for (int i = 0; i < 256; ++i) ColourSamples()[static_cast<std::size_t>(i)] = PaletteIndexToRgb(i);
}

// ---- Numeric edits ----

std::string TColorEditDialogF::PalEditExit(TColourSheet sheet, int edit, const std::string& text) {
  // Edits 0 to 2 are red, green and blue on the RGB sheet, or hue, saturation and brightness on
  // the HSB sheet; any other edit returns the text unchanged.
  if (edit < 0 || edit > 2) return text;
  long value = TypedNumber(text);
  if (sheet != TColourSheet::Hsb) {
    value = std::clamp(value, 0L, 255L);
    SetTargetColor(WithChannel(CurrentColour & 0xFFFFFF, edit, static_cast<int>(value)));
  } else {
    // Hue is clamped to 0 to 360 degrees and stored in tenths; percentages become bytes rounded
    // down, e.g. 50 gives 50 * 255 / 100 = 127.
    value = std::clamp(value, 0L, edit == 0 ? 360L : 100L);
    CurrentHsb = HsbOf(CurrentColour, CurrentHsb);
    std::uint32_t h = Hue(CurrentHsb), s = Sat(CurrentHsb), b = Bri(CurrentHsb);
    if (edit == 0) h = static_cast<std::uint32_t>(value * 10);
    if (edit == 1) s = static_cast<std::uint32_t>(value * 255 / 100);
    if (edit == 2) b = static_cast<std::uint32_t>(value * 255 / 100);
    CurrentHsb = Hsb(h, s, b);
    SetTargetColor(static_cast<std::int32_t>(HsvToRgb(CurrentHsb) & 0xFFFFFF));
  }
  CurrentColour = GetTargetColor();
  RefreshBoard();
  // The edit gets back the clamped number typed, not the value read back from the target.
  return ThreeDigits(static_cast<int>(value));
}

std::string TColorEditDialogF::PalEditStep(TColourSheet sheet, int edit, const std::string& text, int step) {
  // Text that is not a number counts as 0, so stepping "abc" by 1 gives 1.
  return PalEditExit(sheet, edit, std::to_string(TypedNumber(text) + step));
}

// ---- Eyedropper ----

bool TColorEditDialogF::GetColorBtnClick(std::string& reason) {
  // A 1 by 1 grab is only a probe of whether the screen can be read; on failure the reason is
  // handed back and the eyedropper stays off.
  TImg probe(1, 1);
  const TScreenGrab grab = CurrentDesktop().GrabScreen({0, 0, 1, 1}, probe);
  if (!grab.ok) {
    reason = grab.failure;
    return false;
  }
  SpoidActive = true;
  spoidStartColour_ = CurrentColour;
  return true;
}

void TColorEditDialogF::SpoidMove(std::uint32_t screenColour) {
  if (!SpoidActive) return;
  const auto colour = static_cast<std::int32_t>(screenColour & 0xFFFFFF);
  // Only the working colour follows the pointer; the target stays untouched until the button is
  // released.
  if (colour != CurrentColour) CurrentColour = colour;
}

void TColorEditDialogF::SpoidMouseUp(bool leftButton) {
  if (!SpoidActive) return;
  SpoidActive = false;
  if (leftButton) {
    SetTargetColor(CurrentColour);
    // On the Samples sheet, a left-button pick also overwrites the selected cell.
    if (ActiveSheet == TColourSheet::Samples && SampleIndex >= 0 && SampleIndex < 256)
      ColourSamples()[static_cast<std::size_t>(SampleIndex)] = static_cast<std::uint32_t>(CurrentColour) & 0xFFFFFF;
  } else {
    // The picked colour is dropped: what the target held before comes back.
    CurrentColour = spoidStartColour_;
  }
  CurrentColour = GetTargetColor();
  RefreshBoard();
}

// ---- Closing ----

void TColorEditDialogF::FormShow() {
  ActiveSheet = RememberedSheet;
  OkPressed = false;
}

void TColorEditDialogF::OKBtnClick() {
  // The caller's variable is written in either mode; only Mode 2 with a live part goes on.
  if (TargetVariable) *TargetVariable = CurrentColour;
  OkPressed = true;
  if (Mode != 2 || !Part) return;
  // The steps run in order, with Part checked after each: the pending preview is stored, an
  // illustration is converted, the empty frame record is dropped, the text and table are saved,
  // other pages are recoloured, the replacement is reported and an undo step is set.
  EndPickerDrag();
  if (!Part) return;
  ConvertIllustration();
  if (!Part) return;
  TObj* part = Part.Get();
  if (TTextObjData* data = TextData()) {
    // A record this dialog made that draws nothing is not kept.
    TTextBkColorData* frame = data->Page0Decoration.get();
    if (frameCreated_ && frame && frame->FrameType == 0 && frame->BackgroundKind() == 0 && frame->ShadowLength == 0) {
      data->Page0Decoration.reset();
      data->MarkChanged(nullptr);
    }
    if (Part) data->Save(nullptr);
  }
  if (TTableObjData* table = TableData()) table->Save(false);
  if (TargetCode == TColorTarget::Part) RecolourOtherPages();
  // partBefore_ is the copy taken before set-up, so the report covers every change the dialog
  // made, parts added for figures included.
  if (Part && partBefore_) PartChangeReports().NotifyPartReplace(partBefore_.get(), part, -1, nullptr);
  if (Part && CommToBLinkF) CommToBLinkF->MarkUndoStep();
}

void TColorEditDialogF::FormHide() {
  RememberedSheet = ActiveSheet;
  // Without OK, the part is put back only in Mode 2; a Mode 1 variable was never written.
  if (Mode == 2 && !OkPressed) RestorePart();
  // A preview nobody stores must not outlive the dialog.
  if (TImageObjData* image = PreviewTarget()) image->ClearRecolourPreview();
  // The before copy is released here, so a later RestorePart has no copy for Local or Alpha.
  partBefore_.reset();
}

void TColorEditDialogF::RestorePart() {
  // Runs at most once per dialog.
  if (restored_) return;
  restored_ = true;
  if (TImageObjData* image = PreviewTarget()) image->ClearRecolourPreview();
  if (imageBefore_ && Part) {
    TObjRef self = Part;
    // An illustration has its metafile rendered again rather than being given the set-up picture;
    // an image part gets the set-up picture back on its page.
    if (auto* illustration = Part->GetTypeData<TWMFObjData>()) {
      // Whatever was stored goes: the metafile is played again.
      illustration->RenderRaster();
      if (self) MarkPartChanged();
    } else {
      TImg before(*imageBefore_);
      StorePartPicture(imagePage_, before);
    }
    if (self) Part->Local = partBefore_ ? partBefore_->Local : Part->Local;
  }
  // Opacity set through the slider on non-picture targets is put back from the before copy.
  if (partBefore_ && Part && Part->Alpha != partBefore_->Alpha) Part->SetAlpha(partBefore_->Alpha);
  RestoreTools();
  TTextObjData* data = TextData();
  if (!data) return;
  data->RtfBytes = rtfBefore_;
  // A record that did not exist at set-up is removed, so a frame record the dialog made goes too.
  data->Page0Decoration = page0Before_ ? std::make_unique<TTextBkColorData>(*page0Before_) : nullptr;
  data->OtherPagesDecoration = otherBefore_ ? std::make_unique<TTextBkColorData>(*otherBefore_) : nullptr;
  if (partBefore_) Part->Local = partBefore_->Local;
  TObjRef self = Part;
  data->MarkChanged(nullptr);
  if (!self) return;
  MarkPartChanged();
  data->Save(nullptr);
  RefreshBoard();
}

void ShowColorDialog(TTmExeDM& engine) {
  TObj* part = engine.MenuTargetPart();
  // Opens only for a part that ColourEditable accepts in the current editor mode.
  if (!TTmExeDM::ColourEditable(part, engine.BoardPart, WindowState().EditorMode())) return;
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.ShowModal();
  // The view hides the dialog; without one (no desktop view) nothing was kept.
  if (!dialog.OkPressed) dialog.FormHide();
}
