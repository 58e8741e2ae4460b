#include "ui/editors/ChangeObjF.h"

#include <string>

#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "platform/ModalResult.h"

namespace {

std::string BoxText(const TRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

}  // namespace

TChangeObjF::TChangeObjF(TMode mode, TObj* part) : Mode(mode), Part(part) {
  if (part) Rect = part->GetBoxRect();
}

void ShowSizeDialog(TTmExeDM& engine, TObj* part) {
  if (!part) return;
  TChangeObjF dialog(TChangeObjF::TMode::Size, part);
  if (dialog.ShowModal() != kModalOk || !dialog.Part) return;
  engine.SizeDialogRect = dialog.Rect;
  SetProgressTitle("ｻｲｽﾞ変更 - " + part->Name, false);
  TObjRef self = part;
  const std::string old = BoxText(part->GetBoxRect());
  part->SetBoundsRect(dialog.Rect, nullptr);
  if (self && CommToBLinkF)
    CommToBLinkF->NotifyTextChange(part, TChangeCode::SendResize, BoxText(part->GetBoxRect()), nullptr, -1, old);
  SetProgressTitle("", false);
}
