#include "ui/panels/NewPartMakers.h"

#include "board/NewPartForms.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "platform/Desktop.h"
#include "ui/panels/MediaParts.h"
#include "ui/tables/AddTableObjF.h"

namespace {

class TPanelNewPartForms final : public TNewPartForms {
 public:
  void EditNewSound(TObj* part) override { RunSoundEditor(part, true); }

  TObj* MakeTable(TObj* parent) override { return RunAddTableDialog(parent); }

  // The whole work area of the board's monitor: the area form that lets the
  // user drag a rectangle first is the capture form's.
  TObj* CaptureScreen(TObj* parent) override {
    const TDesktopRect area = CurrentDesktop().WorkArea();
    TImg picture(1, 1);
    const TScreenGrab grab = CurrentDesktop().GrabScreen(area, picture);
    if (!grab.ok || !picture.HasPixels()) {
      ShowErrorMessage(grab.failure);
      return nullptr;
    }
    TObjRef made = new TObj(parent, "Image", kKindImage, parent->CurPage);
    if (!made) return nullptr;
    made->RunFlags |= kRunShown;
    made->SetSize(picture.Width, picture.Height, nullptr);
    if (made && made->TypeData) made->TypeData->SetFrameImage(0, &picture, nullptr);
    if (made) ProgramHost().CompilePart(made.Get(), true);
    if (made) made->SetX(0);
    if (made) made->SetY(0);
    return made.Get();
  }

};

TPanelNewPartForms Forms;

}  // namespace

void InstallNewPartForms() { SetNewPartForms(&Forms); }

void UninstallNewPartForms() { SetNewPartForms(nullptr); }
