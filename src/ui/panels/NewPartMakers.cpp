#include "ui/panels/NewPartMakers.h"

#include "board/NewPartForms.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/table/TableObjData.h"
#include "ui/capture/RecScreenByCutterF.h"
#include "ui/capture/RecScreenF.h"
#include "ui/panels/MediaParts.h"

namespace {

// The table a new table part starts with, until the table dialog lets the
// user choose: a few empty columns and rows.
constexpr int kTableColumns = 4;
constexpr int kTableRows = 5;
constexpr int kCellWidth = 64;
constexpr int kCellHeight = 28;

class TPanelNewPartForms final : public TNewPartForms {
 public:
  void EditNewSound(TObj* part) override { RunSoundEditor(part, true); }

  TObj* MakeTable(TObj* parent) override {
    TObjRef made = new TObj(parent, "Table", kKindTable, parent->CurPage);
    if (!made) return nullptr;
    made->RunFlags |= kRunShown;
    made->SetSize(kTableColumns * kCellWidth, kTableRows * kCellHeight, nullptr);
    if (auto* table = made ? made->GetTypeData<TTableObjData>() : nullptr) table->SetTableSize(kTableColumns, kTableRows, false);
    if (made) ProgramHost().CompilePart(made.Get(), true);
    if (made) made->SetMouseDragMode(kDragMovable, nullptr);
    return made.Get();
  }

  // The capture form: the user picks an area of the desktop and takes it.
  TObj* CaptureScreen(TObj* parent) override {
    TRecScreenF form;
    form.ParentPart = parent;
    form.Area = TCaptureArea::Selected;
    if (!form.GrabScreen()) return nullptr;
    form.ShowModal();
    return form.ResultPart.Get();
  }

  TObj* CutScreen(TObj* parent) override {
    TRecScreenByCutterF cutter;
    cutter.ParentPart = parent;
    cutter.ShowModal();
    return cutter.ResultPart.Get();
  }

 private:
  static constexpr int kDragMovable = 4;
};

TPanelNewPartForms Forms;

}  // namespace

void InstallNewPartForms() { SetNewPartForms(&Forms); }

void UninstallNewPartForms() { SetNewPartForms(nullptr); }
