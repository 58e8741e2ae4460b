// The faces and hints of the quick pop-up buttons, and painting them over the
// board.
#include <algorithm>

#include "board/ToolButtonFace.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "script/RunSelection.h"

namespace {

using enum TQuickKind;

// The low four bits of the mouse flags, modes 1 to 5, count as movable: flags 0x23 give mode 3,
// movable, and 0x26 give 6, fixed.
bool Movable(const TObj* part) {
  const int mode = part->MouseFlags & 0x0F;
  return mode >= 1 && mode <= 5;
}

// The button images of the faces.
enum TImage : int {
  kScissors = 0,
  kEraser = 6,
  kCut = 8,
  kDrawToFront = 14,
  kHidden = 15,
  kMove = 16,
  kChildren = 17,
  kFigure = 18,
  kOperationOff = 19,
  kOperationOn = 20,
  kDelete = 22,
  kLink = 23,
  kFoldedFigure = 24,
  kNewPage = 27,
  kSamePage = 28,
  kLinkDrag = 29,
  kTransparent = 34,
  kPartDialog = 38,
  kToFront = 39,
};
// Face atlas cells (the pressed face is 9 cells on).
constexpr int kAtlasDialog = 0;
constexpr int kAtlasArrow = 2;
constexpr int kAtlasPen = 5;
constexpr int kAtlasPressed = 9;

// The button's background and the pixels cut off its corners.
constexpr std::uint32_t kQuickBackground = 0xC0FFFFFF;

// The operation state of a part as its operation face reads it: its mouse
// byte, or 1 for a table that takes input at run time.
int OperationState(const TObj* part) {
  // A table with no mouse mode but input enabled reads as 1, so faces and hints treat it as
  // operable.
  int a = part->MouseModes;
  if (a == 0 && part->Kind == kKindTable && part->TypeData && part->TypeData->IsInputEnabled()) a = 1;
  return a;
}

// Image 14 upside down, with the pixels of the colour at a quarter of its
// width and height turned green: the face of drawing a fixed part into what
// lies behind it.
void DrawIntoBehindFace(const TImg& image, TImg& face) {
  // The source must match the face in size; on a mismatch or an empty image the face keeps only
  // what it already holds.
  if (!image.HasPixels() || image.Width != face.Width || image.Height != face.Height) return;
  TImg turned(image.Width, image.Height);
  if (!turned.HasPixels()) return;
  const std::int64_t w = image.Width, h = image.Height;
  // The key comes from the unflipped image: for 32 by 32 it is pixel 8*32+8 = 264, and each pixel
  // equal to it, read from source row h-1-y, turns green but keeps its alpha byte.
  const std::uint32_t key = image.Pixels[(h / 4) * w + w / 4];
  for (std::int64_t y = 0; y < h; ++y)
    for (std::int64_t x = 0; x < w; ++x) {
      std::uint32_t p = image.Pixels[(h - 1 - y) * w + x];
      if (p == key) p = (p & 0xFF000000) | 0x00FF00;
      turned.Pixels[y * w + x] = p;
    }
  turned.DrawTo(face, face.Bounds, 255);
}

}  // namespace

// Chooses the face from the kind and the button index; tool faces come from the bar's shown slots
// when present, with atlas cells as the fallback.
void TTmExeDM::DrawQuickButtonFace(TImg& face, int index, bool pressed) const {
  if (!face.HasPixels()) return;
  const int count = QuickButtons.Count;
  const auto atlas = [&](int cell) {
    TImg cellFace(face.Width, face.Height);
    // The pressed arrow face, for example, is cell 2 + 9 = 11.
    RenderAtlasFace(cell + (pressed ? kAtlasPressed : 0), cellFace);
    cellFace.DrawTo(face, face.Bounds, 255);
  };
  // The face of the bar's slot holding the code; false when none does.
  const auto slotFace = [&](ToolButtonCode code) {
    // A negative index means the code has no slot on the bar, so nothing is drawn and false comes
    // back.
    const int at = SlotFaceIndex(code, pressed);
    const TImg* slot = at >= 0 ? ToolBarShown.ButtonFaces[static_cast<std::size_t>(at)].get() : nullptr;
    if (!slot || !slot->HasPixels()) return false;
    slot->DrawTo(face, face.Bounds, 255);
    return true;
  };
  const auto penFace = [&](ToolButtonCode code) {
    // Falls back from the code's slot to the first pen slot, then to the atlas pen cell.
    if (!slotFace(code) && !slotFace(ToolButtonCode::Pen0)) atlas(kAtlasPen);
  };
  const auto arrowFace = [&] {
    if (!slotFace(ToolButtonCode::Arrow)) atlas(kAtlasArrow);
  };
  const auto image = [&](int n) { DrawButtonImage(face, n, pressed); };
  // Only the left button of a two-button row differs; a one-button row shows the second face, so
  // ArrowTap with count 1 shows the pen.
  const bool first = count == 2 && index == 0;
  switch (QuickButtons.Kind) {
    case ArrowTap:
      if (first) image(kScissors); else penFace(LastPenSlot);
      break;
    case ToolTap:
      if (first) arrowFace(); else penFace(LastPenSlot);
      break;
    case PenTap:
      if (first) arrowFace(); else image(kEraser);
      break;
    case Cut: image(kCut); break;
    case FoldedLine: image(index == 0 ? kFigure : kFoldedFigure); break;
    case Page: image(index == 0 ? kNewPage : index == 1 ? kSamePage : kDelete); break;
    case NextPen: penFace(NextPenCode); break;
    case Dialog: atlas(kAtlasDialog); break;
    case Part: {
      const TObj* part = SelectedPart();
      if (!part) break;
      // With six buttons the children button takes index 3 and pushes the layer button to 4;
      // delete is always index count-1, so five buttons run move, operation, dialog, layer,
      // delete.
      const int layerButton = count == 6 ? 4 : 3;
      if (index == 0) {
        image(Movable(part) ? kMove : part->Local ? kHidden : kTransparent);
      } else if (index == 1) {
        const int a = OperationState(part);
        // On a part on several pages the face follows the state's high nibble, not just zero or
        // nonzero.
        if (part->IsOnOtherPage(-1))
          image(a == 0 ? kLink : (a >> 4) == 7 ? kLinkDrag : (a >> 4) == 9 ? kOperationOff : kOperationOn);
        else
          image(a != 0 ? kOperationOn : kOperationOff);
      } else if (index == 2) {
        image(kPartDialog);
      } else if (index == 3 && count == 6) {
        image(kChildren);
      } else if (index == layerButton) {
        if (!Movable(part)) {
          // Without the bar's image 14 the face stays bare background.
          const TImg* arrow = ToolBarShown.ButtonImages[kDrawToFront].get();
          if (arrow) DrawIntoBehindFace(*arrow, face);
        } else {
          image(part->IsTopmost() ? kDrawToFront : kToFront);
        }
      } else if (index == count - 1) {
        image(kDelete);
      }
      break;
    }
    case None: break;
  }
}

// Follows the face logic; empty for Dialog, None, no selected part or an index with no button.
std::string TTmExeDM::QuickButtonHint(int index) const {
  const int count = QuickButtons.Count;
  const bool two = count == 2;
  switch (QuickButtons.Kind) {
    case ArrowTap: return two && index == 0 ? "はさみに切り替えます。" : "ﾍﾟﾝに切り替えます。";
    case ToolTap: return two && index == 0 ? "矢印に切り替えます。" : "ﾍﾟﾝに切り替えます。";
    case PenTap: return two && index == 0 ? "矢印に切り替えます。" : "消しｺﾞﾑに切り替えます。";
    case Cut: return "範囲を切り取り部品にします。描画があれば描画のみを切り取ります。囲んだ部品も切り取ります。";
    case FoldedLine: return "開始と終了の位置が近い折り返しの直線を図形にします。";
    case Page:
      return index == 0 ? "新しいページを追加します。" : index == 1 ? "同じページを追加します。" : "ページを削除します。";
    case NextPen: return "次のペンに切り替えます。";
    case Dialog:
    case None: return {};
    case Part: break;
  }
  const TObj* part = SelectedPart();
  if (!part) return {};
  const int layerButton = count == 6 ? 4 : 3;
  const bool movable = Movable(part);
  if (index == 0)
    return movable ? "移動なしにします。" : part->Local ? "移動ありにします。" : "移動なしのままで透明にします。";
  if (index == 1) {
    const int a = OperationState(part);
    if (part->IsOnOtherPage(-1)) {
      if (a == 0) return "別ページにある同じ部品へのリンクありにします。クリックで同じ部品のある親ページに移動します。";
      // The checks run in order, so a nonzero state below 112 and outside 80 to 95 gets the last
      // hint.
      if (a >= 112) return "別ページにある同じ部品へのドラッグありにします。ドラッグで同じ部品のある親ページに移動します。";
      if (a >= 80 && a <= 95) return "操作ありにします。";
      return "操作なしにします。";
    }
    return a != 0 ? "操作なしにします。" : "操作ありにします。";
  }
  if (index == 2) return "部品ダイアログを表示します。ページ追加や色の変更等が出来ます。";
  if (index == 3 && count == 6) return "子部品を配置します。親部品から独立して動かせるようになります。";
  if (index == layerButton) {
    if (!movable) return "部品を背景または親部品に描画して削除します。";
    return part->IsTopmost() ? "部品を前面に描画して削除します。描画後は消しゴムで消せます。" : "部品を前面に移動します";
  }
  if (index == count - 1) return "選択中の部品を削除します。";
  return {};
}

// One face image is made on first need and reused for every button; buttons outside the painted
// area are skipped.
void TTmExeDM::PaintQuickButtons(TImg& t, const TRect& area) const {
  if (QuickButtons.Kind == None) return;
  // Clamping keeps the index into Rects in bounds whatever Count holds.
  const int count = std::clamp(QuickButtons.Count, 0, kMaxQuickButtons);
  const double s = ToolBarShown.SlotTransforms[0].Scale;
  // A zero or negative scale would make 1/s meaningless, so nothing is painted.
  if (s <= 0) return;
  std::unique_ptr<TImg> face;
  for (int i = 0; i < count; ++i) {
    const TRect& r = QuickButtons.Rects[static_cast<std::size_t>(i)];
    const TRect clip = IntersectRects(area, r);
    if (clip.IsEmpty()) continue;
    if (!face) face = std::make_unique<TImg>(kButtonImageSide, kButtonImageSide);
    // A face with no pixels ends painting for all buttons.
    if (!face->HasPixels()) return;
    face->Fill(kQuickBackground);
    DrawQuickButtonFace(*face, i, i == QuickButtons.PressedIndex);
    // Rounded corners: six pixels cleared in each.
    const std::int32_t w = face->Width, h = face->Height;
    // The six offsets mirrored into four corners clear 24 pixels; a 50 by 50 face loses (0,0),
    // (49,0), (0,49) and (49,49) among them.
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}})
      for (const auto& [x, y] : {std::pair{dx, dy}, {w - 1 - dx, dy}, {dx, h - 1 - dy}, {w - 1 - dx, h - 1 - dy}})
        face->Pixels[static_cast<std::int64_t>(y) * w + x] = 0;
    const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Scales by 1/s and subtracts the centre, so with s = 2 a board point 20 pixels right of the
    // centre gives face coordinate 10.
    const std::array<double, 6> toFace{1 / s, 0, -cx / s, 0, 1 / s, -cy / s};
    face->DrawTransformedTo(t, clip, toFace, ToolTransparency, 0, 0);
  }
}
