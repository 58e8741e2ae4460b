/*
 * Adds two clickable image parts, record and pause, above a camera part. Each is drawn as a
 * 64-pixel picture, sized, scaled against the camera's own scale, placed side by side and given a
 * statement that is then compiled.
 */
#include "board/CameraPartButtons.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/ObjRef.h"
#include "model/PartTreeHosts.h"

namespace {

constexpr int kButtonSize = 64;
constexpr std::uint32_t kButtonFace = 0x40808080;
constexpr std::uint32_t kButtonInner = 0x40E0E0E0;
constexpr std::uint32_t kRecordMark = 0x80FF0000;
constexpr std::uint32_t kPauseMark = 0x80008000;
constexpr int kMouseModeClick = 1;
constexpr const char* kRecordStatement =
    "if(@MouseClick){(@@P!=0.2)?@@P=0.2:@@P=0;}\r\n"
    "@R =(@@P == 0)?0:255\r\n";
constexpr const char* kPauseStatement = "if(@MouseClick){(@@P!=0.1)?@@P=0.1:@@P=0;}\r\n";

TImg ButtonPicture(bool record) {
  TImg picture(TRect{0, 0, kButtonSize, kButtonSize}, kButtonFace);
  // A picture without pixels is returned undrawn, and AddButton then skips setting its frame.
  if (!picture.HasPixels()) return picture;
  FillImageRect(picture, TRect{6, 6, kButtonSize - 6, kButtonSize - 6}, kButtonInner);
  if (record) {
    // The ellipse is inset by 12 pixels on each side, leaving a red mark inside the light inner
    // square.
    FillImageEllipse(picture, TRect{12, 12, kButtonSize - 13, kButtonSize - 13}, kRecordMark);
  } else {
    // Two bars 17 pixels wide with a 6-pixel gap fill the 40-pixel mark.
    FillImageRect(picture, TRect{12, 12, 29, kButtonSize - 12}, kPauseMark);
    FillImageRect(picture, TRect{35, 12, kButtonSize - 12, kButtonSize - 12}, kPauseMark);
  }
  return picture;
}

// slot 0 sits at the camera part's left edge, slot 1 beside it.
void AddButton(TObj* camera, const char* name, const char* statement, bool record, int slot) {
  // The reference is tested again after several calls, and the function stops as soon as it tests
  // false, so later steps never run on it.
  TObjRef button = new TObj(camera, name, kKindImage, camera->CurPage);
  if (!button) return;
  button->RunFlags |= kRunShown;
  button->InsertPage(1, "", -1);
  button->RebuildPageIds();
  TImg picture = ButtonPicture(record);
  button->SetSize(kButtonSize, kButtonSize, nullptr);
  if (button && button->TypeData && picture.HasPixels()) button->TypeData->SetFrameImage(0, &picture, nullptr);
  if (!button) return;
  // These are reciprocals of the camera's absolute local scales: a camera scaled by -2 gives the
  // button 0.5, and the sign is dropped so a flip is not copied.
  const double sx = 1.0 / std::abs(camera->GetLocalScaleX());
  const double sy = 1.0 / std::abs(camera->GetLocalScaleY());
  button->SetScaleX(sx);
  button->SetScaleY(sy);
  button->SetMouseDragMode(0, nullptr);
  if (button) button->SetMouseMode(kMouseModeClick, nullptr);
  if (!button) return;
  const int bw = button->Width, bh = button->Height;
  const int halfW = camera->Width / 2, halfH = camera->Height / 2;
  // Slot centres are laid out from the camera's left edge. With bw 64, sx 1 and camera width 200,
  // slot 0 gets x = 32 - 100 = -68 and slot 1 gets 96 - 100 = -4. With camera height 100 and sy 1,
  // y = -50 - 32 - 2 = -84, which puts the button above the top edge. std::trunc rounds toward
  // zero.
  button->SetX(std::trunc(sx * bw * (2 * slot + 1) / 2 - halfW));
  if (button) button->SetY(std::trunc(-halfH - sy * bh / 2 - 2));
  if (!button) return;
  button->Source = statement;
  ProgramHost().CompilePart(button.Get(), true);
}

}  // namespace

void AddCameraPartButtons(TObj* camera) {
  if (!camera) return;
  // The second button is added only if this reference still tests true after the first AddButton.
  TObjRef alive = camera;
  AddButton(camera, "$Rec", kRecordStatement, true, 0);
  if (alive) AddButton(camera, "$Pause", kPauseStatement, false, 1);
}
