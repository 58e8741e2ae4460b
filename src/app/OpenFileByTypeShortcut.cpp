// A file added as a shortcut: a launcher of the file showing a small picture
// of what the file holds.

#include <algorithm>

#include "app/OpenFileKinds.h"
#include "core/BackgroundRemoval.h"
#include "core/Img.h"
#include "core/Rect.h"
#include "model/Obj.h"
#include "parts/ExeLauncher.h"
#include "parts/ExeObjData.h"
#include "script/Prog.h"
#include "storage/ContainerFormat.h"

namespace {

// The picture's longer side, frame included.
constexpr int kShortcutSide = 256;
// One pixel of frame on each side.
constexpr int kFrame = 2;

}  // namespace

TObj* MakeShortcutLauncher(TObj* placed, const std::string& path, const std::string& label, int flags) {
  TObj* root = placed->Root;
  const int w = std::max(placed->Width, 1), h = std::max(placed->Height, 1);
  const double x = static_cast<int>(placed->X), y = static_cast<int>(placed->Y);
  int tw = 0, th = 0;
  if (w > h) {
    tw = std::min(w + kFrame, kShortcutSide);
    th = (tw - kFrame) * h / w;
  } else {
    th = std::min(h + kFrame, kShortcutSide);
    tw = (th - kFrame) * w / h;
  }
  tw = std::max(tw, 1), th = std::max(th, 1);
  // Drawing centres the part on the picture's origin.
  TImg picture(TRect{-tw / 2, -th / 2, tw - tw / 2, th - th / 2});
  picture.Fill(0);
  placed->Draw(placed, picture, -1.0, static_cast<double>(tw - kFrame) / w, static_cast<double>(th - kFrame) / h);
  placed->DeleteFromPage(-1, nullptr);
  if (!root) return nullptr;

  auto* launcher = new TObj(root, PartNameOf(path), kKindExe, root->CurPage);
  TObjRef self = launcher;
  auto* data = launcher->GetTypeData<TExeObjData>();
  if (!data) return launcher;
  CreateExePartForFile(*data, path, label);
  if (ProgF) ProgF->CompilePart(launcher, true);
  if (!self) return nullptr;
  launcher->SetSize(tw, th, nullptr);
  launcher->SetX(x);
  launcher->SetY(y);
  if (flags != 0) {
    MakeBackgroundTransparent(picture, flags, ContainerFormat::BoardColour(root->GetPFile()));
  }
  data->AddShortcutMark(&picture);
  // The label sits under the picture.
  for (TObj* child : launcher->Children)
    if (child->Kind == kKindText) child->SetY(-(launcher->Height / 2 + child->Height / 2));
  return launcher;
}
