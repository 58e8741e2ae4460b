// The page controls of a multi-page part: the play button "$Play" and the
// page slider "$PageSlider", two generated image parts below the part that
// the run engine turns into page animation and page choice.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"

namespace {

constexpr const char* kSliderName = "$PageSlider";
constexpr const char* kPlayName = "$Play";
constexpr const char* kPlaySymbolName = "BtnImage";
constexpr const char* kPlaySource = "BtnImage@P=@@e;";
constexpr const char* kSliderMemo =
    "ﾍﾟｰｼﾞｽﾗｲﾀﾞｰはﾄﾞﾗｯｸﾞで親のﾍﾟｰｼﾞを変更します。\n\n選択してﾄﾞﾗｯｸﾞでﾍﾟｰｼﾞごとに位置やサイズを設定可能です。";
constexpr int kPictureSize = 64;

// Parent mouse modes of children that turn their parent's pages.
bool TurnsParentPages(const TObj* child) {
  const int mode = child->GetParentMouseMode();
  return mode == 5 || mode == 6;
}

TObj* ChildNamed(const TObj* part, const std::string& name) {
  for (TObj* child : part->Children)
    if (child->Name == name) return child;
  return nullptr;
}

// Rows y0..y1-1 of the picture, columns x0..x1-1 (from its top-left corner).
void FillPixels(TImg& image, int x0, int y0, int x1, int y1, std::uint32_t value) {
  if (!image.HasPixels()) return;
  for (int y = std::max(y0, 0); y < std::min(y1, image.Height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, image.Width); ++x)
      image.Pixels[static_cast<std::size_t>(y) * image.Width + x] = value;
}

// The pictures; k = 64 / 10 = 6 and 64 / 7 = 9 are the margins.
TImg PlayButtonPicture() {
  TImg image(kPictureSize, kPictureSize);
  image.Fill(0x40808080);
  FillPixels(image, 6, 6, 58, 58, 0x40E0E0E0);
  return image;
}

TImg PlaySymbolPicture() {
  TImg image(kPictureSize, kPictureSize);
  image.Fill(0);
  for (int y = 9; y < 55; ++y) {
    const int length = 46 - 2 * std::abs(y - 32);
    FillPixels(image, 9, y, 9 + length, y + 1, 0x4000C000);
  }
  return image;
}

TImg PauseSymbolPicture() {
  TImg image(kPictureSize, kPictureSize);
  image.Fill(0);
  const int top = static_cast<int>(kPictureSize * 0.2);
  const int width = static_cast<int>(kPictureSize * 0.2);
  const int height = static_cast<int>(kPictureSize * 0.6);
  for (const double at : {0.25, 0.55}) {
    const int left = static_cast<int>(kPictureSize * at);
    FillPixels(image, left, top, left + width, top + height, 0x4000C000);
  }
  return image;
}

TImg SliderPicture() {
  TImg image(kPictureSize, kPictureSize);
  image.Fill(0xFF808080);
  FillPixels(image, 6, 6, 58, 58, 0xFFE0E0E0);
  for (int y = 9; y < 55; ++y) {
    const int d = std::abs(y - 32);
    FillPixels(image, 9 + d, y, 55 - d, y + 1, 0xFF00C000);
  }
  if (image.HasPixels())
    for (int i = 0; i < kPictureSize * kPictureSize; ++i) image.Pixels[i] = (image.Pixels[i] & 0x00FFFFFF) | 0x40000000;
  return image;
}

// A generated image part on the part's current page, its box the size of
// its pictures.
TObj* NewControlPart(TObj* parent, const char* name) {
  TObj* part = new TObj(parent, name, kKindImage, -1);
  part->Width = part->Height = kPictureSize;
  part->MouseFlags = 0;
  return part;
}

void StorePicture(TObj* part, int frame, TImg picture, TObj* source) {
  if (part->TypeData) part->TypeData->SetFrameImage(frame, &picture, source);
}

// A control keeps its size on the screen whatever the part's scale.
void PlaceUpright(TObj* control, const TObj* part) {
  TObjRef alive = control;
  control->SetScaleX(1 / std::fabs(part->GetLocalScaleX()));
  if (alive) control->SetScaleY(1 / std::fabs(part->GetLocalScaleY()));
  if (alive) control->SetAngle(0);
  if (alive) control->SetAlpha(255);
}

}  // namespace

void TObj::UpdatePageControls(bool show, bool hide, TObj* source) {
  TObjRef self = this;
  const auto turningChildren = [this] {
    std::vector<TObjRef> found;
    for (TObj* child : Children)
      if (TurnsParentPages(child)) found.emplace_back(child);
    return found;
  };
  if (PageCount() == 1) {
    SetMouseMode(0, source);
    for (const TObjRef& child : turningChildren())
      if (child && self) child->SetMouseParentMode(0, source);
    if (self) BuildPageControls(false, true, source);
    return;
  }
  if (Parent) {
    if (show) {
      SetMouseMode(1, source);
      if (self) BuildPageControls(true, false, source);
    } else if (hide) {
      SetMouseMode(0, source);
      if (self) BuildPageControls(false, true, source);
    } else {
      BuildPageControls(false, false, source);
    }
    if (!self) return;
  }
  // A page-turning child is of use only when it stands on other pages too.
  for (const TObjRef& child : turningChildren())
    if (child && self && !child->IsOnOtherPage(CurPage)) child->SetMouseParentMode(0, source);
}

void TObj::BuildPageControls(bool create, bool remove, TObj* source) {
  TObjRef slider = ChildNamed(this, kSliderName);
  TObjRef play = ChildNamed(this, kPlayName);
  if (remove) {
    if (slider) slider->DeleteFromPage(-1, source);
    if (play) play->DeleteFromPage(-1, source);
    return;
  }
  if (!create && !slider) return;

  TObjRef self = this;
  if (PagePos != CurPage) SetPagePositionFrom(source, -1, CurPage);
  if (self) ChangeBrackets().BeforePartInfoChange(this, source);
  if (!self) return;
  std::vector<TObjRef> created;
  const int halfWidth = -Width / 2;
  const int halfHeight = -Height / 2;

  if (create && !play) {
    TObj* button = NewControlPart(this, kPlayName);
    play = button;
    created.push_back(play);
    StorePicture(button, 0, PlayButtonPicture(), source);
    button->MouseModes = 0x30;
    TObj* symbol = NewControlPart(button, kPlaySymbolName);
    symbol->MouseModes = 0;
    symbol->InsertPage(0, "", symbol->NewPageId());
    StorePicture(symbol, 0, PlaySymbolPicture(), source);
    StorePicture(symbol, 1, PauseSymbolPicture(), source);
    button->Source = kPlaySource;
    ProgramHost().CompilePart(button, false);
    if (play) PlaceUpright(button, this);
    if (play) {
      const double sx = button->GetLocalScaleX(), sy = button->GetLocalScaleY();
      button->SetX(std::trunc(sx * button->Width * 0.5 + halfWidth));
      if (play) button->SetY(std::trunc(halfHeight - sy * button->Height * 0.5 - 2));
    }
    if (!self) return;
  }
  if (play) {
    for (int p = 0; p < PageCount(); ++p) TakePlacement(StateOnParentPage(play.Get(), p), play.Get());
  }

  if (create && !slider) {
    TObj* made = NewControlPart(this, kSliderName);
    slider = made;
    created.push_back(slider);
    StorePicture(made, 0, SliderPicture(), source);
    made->Memo = kSliderMemo;
    made->MouseModes = 0x50;
    made->JumpPage = -5;
    PlaceUpright(made, this);
    if (!self) return;
  }
  if (slider) {
    TObj* s = slider.Get();
    // The track runs from one control width right of the left edge (room for
    // the play button) to the right edge; each page stands at the time it
    // starts.
    std::int64_t total = 0;
    for (int p = 0; p + 1 < PageCount(); ++p) total += GetPageTime(p);
    if (total < 1) total = 1;
    const double sx = s->GetLocalScaleX(), sy = s->GetLocalScaleY();
    double x0 = std::trunc(sx * s->Width * 0.5 + halfWidth);
    x0 = std::trunc(sx * s->Width + x0);
    const double x1 = std::trunc(Width / 2.0 - sx * s->Width * 0.5);
    const double y = std::trunc(halfHeight - sy * s->Height * 0.5 - 2);
    s->SetX(x0);
    if (slider) s->SetY(y);
    if (!slider || !self) return;
    const auto from = static_cast<std::int64_t>(x0), span = static_cast<std::int64_t>(x1) - from;
    std::int64_t elapsed = 0;
    for (int p = 0; p < PageCount(); ++p) {
      TObjPageState& state = StateOnParentPage(s, p);
      TakePlacement(state, s);
      // 128 bits: a huge scale or page time must not wrap the product.
      state.X = static_cast<double>(from + static_cast<std::int64_t>(static_cast<__int128>(span) * elapsed / total));
      state.Y = y;
      elapsed += GetPageTime(p);
    }
    if (const TObjPageState* shown = s->GetPageState(CurPage)) {
      const double shownX = shown->X, shownY = shown->Y;
      s->SetX(shownX);
      if (slider) s->SetY(shownY);
    }
  }

  for (const TObjRef& control : created)
    if (control && self) PartChangeReports().NotifyPartReplace(nullptr, control.Get(), CurPage, source);
  if (self) ChangeBrackets().AfterPartInfoChange(this, source);
}
