/*
 * Gives the engine one file-wide forms object through SetNewPartForms. Its overrides open the
 * sound editor, the table dialog or one of two screen-capture forms, and return the part each
 * produced. Install hands that object over; Uninstall clears it with null.
 */
#include "ui/panels/NewPartMakers.h"

#include "board/NewPartForms.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "ui/capture/RecScreenByCutterF.h"
#include "ui/capture/RecScreenF.h"
#include "ui/panels/MediaParts.h"
#include "ui/tables/AddTableObjF.h"

namespace {

class TPanelNewPartForms final : public TNewPartForms {
 public:
  void EditNewSound(TObj* part) override { RunSoundEditor(part, true); }

  TObj* MakeTable(TObj* parent) override { return RunAddTableDialog(parent); }

  // The capture form: the user picks an area of the desktop and takes it.
  TObj* CaptureScreen(TObj* parent) override {
    TRecScreenF form;
    form.ParentPart = parent;
    form.Area = TCaptureArea::Selected;
    // When the grab fails, the form is never shown and no part comes back.
    if (!form.GrabScreen()) return nullptr;
    form.ShowModal();
    // The result is read only after the modal form has closed.
    return form.ResultPart.Get();
  }

  TObj* CutScreen(TObj* parent) override {
    TRecScreenByCutterF cutter;
    cutter.ParentPart = parent;
    cutter.ShowModal();
    return cutter.ResultPart.Get();
  }

};

TPanelNewPartForms Forms;

}  // namespace

void InstallNewPartForms() { SetNewPartForms(&Forms); }

void UninstallNewPartForms() { SetNewPartForms(nullptr); }
